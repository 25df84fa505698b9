#pragma once
// The threads behind the main window: the link to the client, the work thread
// with its requests, the job processor, and the chat-message hooks that fill
// the job queues. No controls here: results reach the window as events.

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/job_processor.h"
#include "engine/work_thread.h"
#include "net/service_hosts.h"
#include "net/update_check.h"
#include "offline/apertium.h"
#include "robot/talk_robot.h"
#include "settings/settings.h"
#include "skype/skype_link.h"
#include "speech/audio_player.h"
#include "speech/offline_voice.h"
#include "speech/speaker.h"
#include "speech/speech_folder.h"
#include "speech/voices.h"
#include "tools/mass_message.h"
#include "translate/job_flow.h"

class Workers {
 public:
  using Consumers = std::array<engine::JobProcessor::Consumer, engine::kJobQueueCount>;

  struct Options {
    skype::LinkOptions link;
    // The job routines; the features' routines when not given (tests record).
    std::optional<Consumers> consumers;
    // The automatic update check's pause after start-up.
    std::chrono::milliseconds updatePause{2000};
  };

  Workers(settings::SettingsStore& settings, Options options);
  ~Workers();  // Shutdown()
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // The long-lived web clients, one per service host, and the talk robot
  // that uses two of them. Once, before the job processor starts; nothing is
  // looked up here (a client looks its host up at its first request, on the
  // thread that sends it).
  net::ServiceClients& CreateWebClients();
  net::ServiceClients* WebClients() { return webClients_.get(); }

  // Prepares the speech folder (`folder`, or a private one beside it; left-over
  // audio files are removed) and starts the player thread. Once, before the
  // job processor starts; without it speech jobs do nothing. Throws
  // std::system_error when the player's thread cannot be made.
  void StartSpeech(const std::filesystem::path& folder);
  // "Stop Active Speech", and speech switched off: ends the message being
  // fetched or read aloud, and no message that arrived before it is spoken.
  // GUI thread, returns at once.
  void StopSpeech();

  // Start-up, in this order; each returns at once.
  void StartWorkThread();  // and asks for the automatic update check
  void StartJobProcessor();
  void StartLink();
  void InstallHooks();

  using Clock = std::chrono::steady_clock;

  // Returns at once. Queued jobs and requests are dropped, and the running
  // ones are asked to stop: their waits, web exchanges and child processes end.
  void RequestStop();
  // Ends every thread: asks them to stop, stops the link (no more hooks or
  // refresh requests), then joins the job processor, the work thread, the
  // update thread and the speech player's thread. False when one of them had
  // not ended by `deadline`; it then still runs, and nothing it uses may be
  // destroyed.
  bool Shutdown(Clock::time_point deadline = Clock::time_point::max());

  // GUI thread, never blocks. False when the request was not queued (a mass
  // message already waiting or running, or shutting down). `message` holds
  // what the window showed when "Broadcast" was pressed.
  bool RequestMassMessage(tools::MassMessage message);
  bool RequestManualUpdateCheck();
  // "Random ID": the robot's new bot is chosen on the work thread and shown
  // through a window event.
  bool RequestRandomRobotId();

  // The offline translator: the pairs installed when the program started.
  offline::ApertiumEngine& Offline() { return offline_; }
  skype::SkypeLink& Link() { return link_; }
  engine::JobProcessor& Jobs() { return jobs_; }
  engine::WorkThread& Work() { return work_; }
  robot::TalkRobot* Robot() { return robot_.get(); }

 private:
  class LinkEventsToWorkThread : public skype::LinkEvents {
   public:
    explicit LinkEventsToWorkThread(engine::WorkThread& work) : work_(work) {}
    void RequestContactRefresh() override { work_.Post(engine::WorkRequest::RefreshContacts); }

   private:
    engine::WorkThread& work_;
  };

  // Status lines of the jobs go to the window (and the debug log).
  class StatusToWindow final : public translate::StatusReporter {
   public:
    void StatusLine(const std::wstring& text) override;
  };

  Consumers FeatureConsumers();
  void RunRequest(engine::WorkRequest request, std::stop_token stop);
  net::UpdateCheckHooks UpdateHooks();
  void QueueChatMessage(const skype::ChatMessage& message);
  // The language `author`'s messages are spoken in by the offline voice.
  std::wstring SpokenLanguageOf(const std::wstring& author, const settings::Settings& s);

  settings::SettingsStore& settings_;
  const std::chrono::milliseconds updatePause_;
  // Before the threads that use them, so that they outlive them.
  StatusToWindow statusToWindow_;
  translate::StatusOncePerRun offlineStatus_{statusToWindow_};
  offline::ApertiumEngine offline_;
  engine::WorkThread work_;
  // Update checks run here, not on the work thread: a check waits 2 s and then
  // for the network, and must not hold up the contact refresh of an attach.
  // One check still runs at a time.
  engine::WorkThread updates_;
  engine::JobProcessor jobs_;
  LinkEventsToWorkThread linkEvents_{work_};
  std::mutex massMessageMutex_;  // guards massMessage_
  tools::MassMessage massMessage_;
  std::unique_ptr<net::ServiceClients> webClients_;
  // Speech: made by StartSpeech before the job processor starts, the player
  // shut down with the job processor. The speaker's exchanges run on the
  // player's thread, the offline voice's listing on the job processor; both
  // are declared before the player so that they outlive its thread.
  speech::Speaker speaker_;
  speech::OfflineVoice offlineVoice_;
  std::unique_ptr<speech::SpeechFolder> speechFolder_;
  std::unique_ptr<speech::AudioPlayer> player_;
  std::unique_ptr<robot::TalkRobot> robot_;  // made with the web clients, which it uses
  skype::SkypeLink link_;                    // declared last: its threads use everything above
};
