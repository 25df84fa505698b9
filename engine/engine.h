#pragma once
// Everything that runs behind a front-end, on any chat network: the settings
// of the run, the work thread with its requests, the job processor and its
// queues, the talk robot, the speech player, the offline translator, the
// update check and the mass message. It is given a chat network and a
// front-end, reports through the one FrontEnd, is commanded through the calls
// below (each returns at once: nothing here waits for the network or a busy
// worker), starts with Start and ends with Close.
//
// A message's path: the network hands a chat message to QueueChatMessage,
// which shows it in the log and appends a job to the queues the settings
// route it to; the job processor runs one job at a time, and a translation
// writes its result back into the chat through the network (an edit of the
// sent message, or the release of a held one). A held message goes as typed
// when its deadline passes before its translation is written.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat_network.h"
#include "engine/front_end.h"
#include "engine/held_messages.h"
#include "engine/job_processor.h"
#include "engine/status_countdown.h"
#include "engine/work_thread.h"
#include "net/service_hosts.h"
#include "offline/apertium.h"
#include "robot/talk_robot.h"
#include "settings/settings.h"
#include "speech/audio_player.h"
#include "speech/offline_voice.h"
#include "speech/speaker.h"
#include "speech/speech_folder.h"
#include "tools/mass_message.h"
#include "translate/job_flow.h"
#include "translate/translator_selection.h"

namespace engine {

class Engine {
 public:
  using Clock = std::chrono::steady_clock;
  using Consumers = std::array<JobProcessor::Consumer, kJobQueueCount>;

  struct Options {
    // The job routines; the features' routines when not given (tests record).
    std::optional<Consumers> consumers;
    // How many received messages, and how much of their text, may wait for
    // translation; the log says how many of the oldest were skipped.
    IncomingBound waitingIncoming;
    // On a network that holds the user's messages: how long one may take from
    // the moment it was reported, its wait in the queue and its translation
    // together, before it goes as typed.
    std::chrono::milliseconds heldMessageDeadline{10'000};
    // The automatic update check's pause after start-up.
    std::chrono::milliseconds updatePause{2000};
    // The status line's resting text, shown again `statusHold` after any
    // other status line. Empty: the status line stays as it was last set.
    std::wstring title;
    std::chrono::milliseconds statusHold{5000};
    // Where speech keeps its audio files (or a private folder beside it;
    // left-over files are removed). Empty: no speech.
    std::filesystem::path speechFolder;
    // Called on a worker thread after the engine changed a setting itself
    // (the robot, the date of the last update check): the owner keeps the
    // settings, and may store them. May be empty.
    std::function<void()> settingsChanged;
  };

  // `frontEnd` and `network` must outlive the engine. `settings` are the
  // owner's: the engine keeps them for the run and hands them back through
  // CurrentSettings.
  Engine(FrontEnd& frontEnd, ChatNetwork& network, settings::Settings settings, Options options);
  // Closes with no bound.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- Settings. The front-end's thread changes them; the workers read a
  // consistent copy at each job.
  settings::Settings CurrentSettings() const { return settings_.Get(); }
  void ChangeSettings(const std::function<void(settings::Settings&)>& change) { settings_.Update(change); }

  // Starts everything, once: the status line's return to the title, the web
  // clients with the proxy of the settings, speech, the work thread and the
  // update check, the job processor and the robot, and the network (said to
  // the front-end as LinkState::kConnecting), whose messages become jobs. A
  // thread the system refuses is reported on the status line ("Can't create
  // the thread!"); the engine runs on without that feature.
  void Start();

  // --- Commands.

  // A status line of the front-end's own; the title comes back after the hold.
  void ShowStatus(const std::wstring& text);
  // The front-end has just shown a status line itself: the title comes back
  // after the hold.
  void StatusShown();
  // The proxy settings changed: every web client uses them from its next
  // request. A failure is said on the status line.
  void ApplyProxySettings();
  // Opens the chat with `handle` and writes `text` into it (greetings,
  // pictures).
  void SendToContact(const std::wstring& handle, const std::wstring& text);
  // False when the broadcast was not queued (one already waiting or running,
  // or stopping). `message` holds what the front-end showed when asked.
  bool Broadcast(tools::MassMessage message);
  bool CheckForUpdateNow();
  // "Random ID": the robot's new bot is chosen on the work thread, stored in
  // the settings, and announced with RobotSettingsChanged.
  bool ChooseRandomRobotId();
  // "Stop Active Speech", and speech switched off: ends the message being
  // fetched or read aloud, and no message that arrived before it is spoken.
  void StopSpeech();
  // The flag code of the chosen target language, which outgoing jobs use.
  void SetFlagCode(std::wstring code) { flagCode_.Set(std::move(code)); }
  std::wstring FlagCode() const { return flagCode_.Get(); }

  // --- What the front-end shows (copies; the tables change under it).
  std::vector<Contact> Contacts() const { return network_.Contacts(); }
  std::vector<Group> Groups() const { return network_.Groups(); }
  // The offline translator's pairs, installed when the program started.
  std::span<const offline::ApertiumPair> OfflinePairs() const { return offline_.Pairs(); }

  // --- Closing.

  // Asks everything to stop: queued jobs and requests are dropped, running
  // ones end their waits, web exchanges and child processes. Returns at once.
  void RequestClose();
  // RequestClose, then stops the network and joins every thread until
  // `deadline`. False when one of them had not ended by then; it still runs,
  // and nothing it uses may be destroyed (the owner keeps the engine alive,
  // or leaves the process).
  bool Close(Clock::time_point deadline = Clock::time_point::max());
  static constexpr std::chrono::milliseconds kCloseBound{600};

  // Why a held message went as typed when its translation failed.
  static constexpr std::wstring_view kNoTranslation =
      L"the web service gave no translation (no answer, an error page or a time-out)";
  static constexpr std::wstring_view kNoOfflineTranslation =
      L"Apertium gave no translation (no pair for these languages, the message is too long, or it failed)";
  // Why it went as typed when its deadline passed first.
  static std::wstring TookLongerThan(std::chrono::milliseconds deadline);

  // --- For tests.
  JobProcessor& Jobs() { return jobs_; }
  robot::TalkRobot* Robot() { return robot_.get(); }
  net::ServiceClients* WebClients() { return webClients_.get(); }

 private:
  class Reports;
  class OfflineStatus;
  class NetworkEvents;

  // Runs `start`, which starts a thread; when the system cannot create one,
  // says so on the status line.
  void StartThread(const std::function<void()>& start);
  bool JoinThreads(Clock::time_point deadline);
  void SettingsChangedByEngine();
  void CreateWebClients();
  void StartSpeech();
  Consumers FeatureConsumers();
  void RunIncomingTranslation(MessageJob&& job, std::stop_token stop);
  void RunOutgoingTranslation(MessageJob&& job, std::stop_token stop);
  void RunSpeech(MessageJob&& job, std::stop_token stop);
  void RunRequest(WorkRequest request, std::stop_token stop);
  void QueueChatMessage(const ChatMessage& message);
  // The language `author`'s messages are spoken in by the offline voice.
  std::wstring SpokenLanguageOf(const std::wstring& author, const settings::Settings& s);

  FrontEnd& frontEnd_;
  ChatNetwork& network_;
  const Options options_;
  settings::SettingsStore settings_;
  std::atomic<bool> started_{false};
  std::atomic<bool> stopping_{false};
  translate::CurrentFlagCode flagCode_;
  // Before the threads that use them, so that they outlive them.
  std::unique_ptr<Reports> reports_;
  std::unique_ptr<OfflineStatus> offlineReports_;
  std::unique_ptr<translate::StatusOncePerRun> offlineStatus_;  // passes offlineReports_ each line once
  StatusCountdown statusCountdown_;
  offline::ApertiumEngine offline_;
  WorkThread work_;
  // Update checks run here, not on the work thread: a check waits 2 s and then
  // for the network, and must not hold up the contact refresh of an attach.
  // One check still runs at a time.
  WorkThread updates_;
  // The held messages not released yet; the job processor's translations
  // take them, so it is declared before the processor.
  HeldMessages held_;
  JobProcessor jobs_;
  std::mutex massMessageMutex_;  // guards massMessage_
  tools::MassMessage massMessage_;
  std::unique_ptr<net::ServiceClients> webClients_;
  // Speech: the speaker's exchanges run on the player's thread, the offline
  // voice's listing on the job processor; both are declared before the player
  // so that they outlive its thread.
  speech::Speaker speaker_;
  speech::OfflineVoice offlineVoice_;
  std::unique_ptr<speech::SpeechFolder> speechFolder_;
  std::unique_ptr<speech::AudioPlayer> player_;
  std::unique_ptr<translate::ChatWriter> robotChat_;
  std::unique_ptr<robot::TalkRobot> robot_;  // made with the web clients, which it uses
  // Declared last: the network's threads report to it, and it queues work
  // for everything above.
  std::unique_ptr<NetworkEvents> networkEvents_;
};

}  // namespace engine
