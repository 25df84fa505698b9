#pragma once
// Everything that runs behind a front-end: the settings of the run, the link
// to the client, the work thread with its requests, the job processor and its
// queues, the talk robot, the speech player, the offline translator, the
// update check and the mass message. It reports through one FrontEnd, is
// commanded through the calls below (each returns at once: nothing here waits
// for the network or a busy worker), and ends through Stop.
//
// A message's path: the link's receive thread hands a chat message to
// QueueChatMessage, which shows it in the log and appends a job to the queues
// the settings route it to; the job processor runs one job at a time, and a
// translation writes its result back into the chat through the link.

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
#include <vector>

#include "engine/front_end.h"
#include "engine/job_processor.h"
#include "engine/status_countdown.h"
#include "engine/work_thread.h"
#include "net/service_hosts.h"
#include "offline/apertium.h"
#include "robot/talk_robot.h"
#include "settings/settings.h"
#include "skype/skype_link.h"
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
    skype::LinkOptions link;
    // The job routines; the features' routines when not given (tests record).
    std::optional<Consumers> consumers;
    // The automatic update check's pause after start-up.
    std::chrono::milliseconds updatePause{2000};
    // The status line's resting text, shown again `statusHold` after any
    // other status line. Empty: the status line stays as it was last set.
    std::wstring title;
    std::chrono::milliseconds statusHold{5000};
  };

  // `frontEnd` must outlive the engine.
  Engine(FrontEnd& frontEnd, Options options);
  // Stops and joins every thread, without saving the settings.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- Settings. The front-end's thread changes them; the workers read a
  // consistent copy at each job.

  // Reads the settings file in `folder` (defaults where there is none); they
  // are saved there when the engine stops. Once, before the start-up.
  void LoadSettings(const std::filesystem::path& folder);
  const std::filesystem::path& SettingsFile() const { return settingsFile_; }
  settings::Settings CurrentSettings() const { return settings_.Get(); }
  void ChangeSettings(const std::function<void(settings::Settings&)>& change) { settings_.Update(change); }
  // Writes the settings file now.
  void SaveSettings();

  // --- Start-up, in this order. A thread the system refuses is reported on
  // the status line ("Can't create the thread!"); the engine runs on without
  // that feature.

  // The status line's return to the title.
  void StartStatusLine();
  // The long-lived web clients, one per service host, and the talk robot that
  // uses two of them. Nothing is looked up here (a client looks its host up
  // at its first request, on the thread that sends it).
  void CreateWebClients();
  // Prepares the speech folder (`folder`, or a private one beside it;
  // left-over audio files are removed) and starts the player thread. Without
  // it speech jobs do nothing.
  void StartSpeech(const std::filesystem::path& folder);
  // The work thread and the automatic update check.
  void StartWorkThread();
  void StartJobProcessor();
  // Attaches to the client ("Connecting to Skype...").
  void StartLink();
  // From now on the client's chat messages become jobs.
  void InstallHooks();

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
  std::vector<skype::Contact> Contacts();
  std::vector<skype::Group> Groups();
  // The offline translator's pairs, installed when the program started.
  std::span<const offline::ApertiumPair> OfflinePairs() const { return offline_.Pairs(); }

  // --- Stopping.

  // Saves the settings (once per run, and only once they were loaded) and
  // asks every thread to stop: queued jobs and requests are dropped, running
  // ones end their waits, web exchanges and child processes. Returns at once.
  void BeginStop();
  // BeginStop, then stops the link and joins every thread until `deadline`.
  // False when one of them had not ended by then; it still runs, nothing it
  // uses may be destroyed, and the process should leave (LeaveProcess).
  bool Stop(Clock::time_point deadline = Clock::time_point::max());
  static constexpr std::chrono::milliseconds kStopBound{600};
  // The last resort once Stop gave up, or when the display is gone: ends the
  // process at once, without destructors (they would wait for that worker or
  // talk to the gone display), after removing what must not outlive it.
  [[noreturn]] static void LeaveProcess(const char* reason);

  // --- For tests.
  skype::SkypeLink& Link() { return link_; }
  JobProcessor& Jobs() { return jobs_; }
  robot::TalkRobot* Robot() { return robot_.get(); }
  net::ServiceClients* WebClients() { return webClients_.get(); }

 private:
  class Reports;
  class OfflineStatus;
  class LinkEventsToWorkThread : public skype::LinkEvents {
   public:
    explicit LinkEventsToWorkThread(WorkThread& work) : work_(work) {}
    void RequestContactRefresh() override { work_.Post(WorkRequest::RefreshContacts); }

   private:
    WorkThread& work_;
  };

  // Runs `start`, which starts a thread; when the system cannot create one,
  // says so on the status line.
  void StartThread(const std::function<void()>& start);
  // The two halves of stopping, without the save.
  void AskThreadsToStop();
  bool JoinThreads(Clock::time_point deadline);
  Consumers FeatureConsumers();
  void RunIncomingTranslation(MessageJob&& job, std::stop_token stop);
  void RunOutgoingTranslation(MessageJob&& job, std::stop_token stop);
  void RunSpeech(MessageJob&& job, std::stop_token stop);
  void RunRequest(WorkRequest request, std::stop_token stop);
  void QueueChatMessage(const skype::ChatMessage& message);
  // The language `author`'s messages are spoken in by the offline voice.
  std::wstring SpokenLanguageOf(const std::wstring& author, const settings::Settings& s);

  FrontEnd& frontEnd_;
  const Options options_;
  settings::SettingsStore settings_;
  std::filesystem::path settingsFile_;
  std::atomic<bool> saveAtStopPending_{false};  // set by LoadSettings, taken by BeginStop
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
  JobProcessor jobs_;
  LinkEventsToWorkThread linkEvents_{work_};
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
  skype::SkypeLink link_;                    // declared last: its threads use everything above
};

}  // namespace engine
