#include "app/workers.h"

#include <wx/msgdlg.h>

#include <ctime>
#include <utility>

#include "engine/chat_routing.h"
#include "app/robot_jobs.h"
#include "app/translation_jobs.h"
#include "app/window_events.h"
#include "net/debug_log.h"
#include "net/proxy_settings.h"
#include "net/update_check.h"
#include "settings/contact_lists.h"
#include "text/text_codec.h"
#include "translate/service_clients.h"

namespace {

// The link's trace lines go to the debug log (standard error with
// TESSAVO_DEBUG=1); the web clients write there themselves.
skype::TraceSink& LinkTrace() {
  struct ToDebugLog final : skype::TraceSink {
    void Trace(std::string_view category, std::string_view text) override {
      net::ProcessDebugLog().Write(category, text);
    }
  };
  static ToDebugLog sink;
  if (!net::ProcessDebugLog().enabled()) return skype::NullTrace();
  return sink;
}

engine::RoutingSettings RoutingFrom(const settings::Settings& s) {
  return {s.EnableTranslation != 0, s.TranslateIncoming != 0, s.EnableRobot != 0, s.SpeechVoice};
}

// The mass message's reports become window events; its texts go to the client
// as the broadcast's, so their chats open without coming to the front.
class MassMessageToWindow final : public tools::MassMessageEvents {
 public:
  explicit MassMessageToWindow(skype::ContactBook& contacts) : contacts_(contacts) {}
  void StatusLine(const std::wstring& text) override { PostStatus(text); }
  void Progress(int percent) override { PostProgress(percent); }
  void EmptyMessage() override {
    PostNotice({net::kNoticeMessage, std::wstring(tools::kEmptyMassMessage),
                wxString(wxMessageBoxCaptionStr).ToStdWstring()});
  }
  bool SendTo(const std::wstring& handle, const std::wstring& text) override {
    return contacts_.OpenBroadcastChat(handle, text);
  }

 private:
  skype::ContactBook& contacts_;
};

}  // namespace

Workers::Workers(settings::SettingsStore& settings, Options options)
    : settings_(settings),
      updatePause_(options.updatePause),
      work_([this](engine::WorkRequest request, std::stop_token stop) { RunRequest(request, stop); }),
      updates_([this](engine::WorkRequest request, std::stop_token stop) { RunRequest(request, stop); }),
      jobs_(options.consumers ? *options.consumers : FeatureConsumers()),
      link_(linkEvents_, LinkTrace(), options.link) {}

Workers::~Workers() { Shutdown(); }

net::ServiceClients& Workers::CreateWebClients() {
  if (!webClients_) {
    webClients_ = std::make_unique<net::ServiceClients>();
    robot_ = MakeTalkRobot(settings_, link_, *webClients_);
  }
  return *webClients_;
}

void Workers::StatusToWindow::StatusLine(const std::wstring& text) {
  net::ProcessDebugLog().Write("Offline", text::ToUtf8(text));
  PostStatus(text);
}

Workers::Consumers Workers::FeatureConsumers() {
  // The web clients are made before the job processor starts and live until
  // after it is joined, so the pointer read here stays valid for the job.
  auto sources = [this] {
    return TranslationJobSources{settings_, link_, webClients_.get(), &offline_, &offlineStatus_};
  };
  return {[sources](engine::MessageJob&& job, std::stop_token stop) {
            RunIncomingTranslation(std::move(job), sources(), std::move(stop));
          },
          [this](engine::MessageJob&& job, std::stop_token) {
            // Only decides whether and when to answer; the answer is made on
            // the robot's thread, so its wait does not hold this one.
            if (robot_)
              robot_->HandleJob(
                  {job.messageId, std::move(job.body), std::move(job.partner), std::move(job.chatName)});
          },
          [this](engine::MessageJob&& job, std::stop_token stop) {
            // Made before the job processor starts; see StartSpeech.
            if (!player_ || !webClients_) return;
            const settings::Settings s = settings_.Get();
            if (s.SpeechVoice == speech::kOfflineVoice) {
              const std::wstring language =
                  SpokenLanguageOf(job.fromHandle.empty() ? job.partner : job.fromHandle, s);
              offlineVoice_.Speak(std::move(job.body), language, s.SpeechRate, *player_, std::move(stop),
                                  job.speechGeneration);
              return;
            }
            // Only queued here: the player's thread fetches the audio, so a
            // slow service never holds the translations behind this job.
            speaker_.SpeakMessage(std::move(job.body), {s.SpeechVoice, s.SpeechRate}, *webClients_, *player_,
                                  job.speechGeneration);
          },
          [sources](engine::MessageJob&& job, std::stop_token stop) {
            RunOutgoingTranslation(std::move(job), sources(), std::move(stop));
          }};
}

std::wstring Workers::SpokenLanguageOf(const std::wstring& author, const settings::Settings& s) {
  const settings::ContactPairList contactLanguages(s.TranslateOnlyList);
  const std::wstring* code = contactLanguages.Find(author);
  const std::optional<skype::Contact> contact = link_.Contacts().ContactByHandle(author);
  return speech::SpokenLanguage(code != nullptr ? *code : std::wstring(), contact ? contact->language : L"");
}

void Workers::StartSpeech(const std::filesystem::path& folder) {
  if (player_) return;
  speechFolder_ = std::make_unique<speech::SpeechFolder>(folder);
  auto player = std::make_unique<speech::AudioPlayer>(*speechFolder_);
  player->Start();  // throws when the system refuses the thread: speech stays off
  player_ = std::move(player);
}

void Workers::StopSpeech() {
  // Also refuses the speech of every message that arrived before: the jobs
  // still queued carry the generation this ends.
  if (player_) player_->StopActive();
}

void Workers::StartWorkThread() {
  work_.Start();
  updates_.Start();
  updates_.Post(engine::WorkRequest::AutomaticUpdateCheck);
}

void Workers::StartJobProcessor() {
  // The job processor first: a robot thread the system refuses (reported by
  // the caller like any other) must not also stop translation and speech.
  jobs_.Start();
  if (robot_) robot_->Start();
}

void Workers::StartLink() { link_.Start(); }

void Workers::InstallHooks() {
  auto hook = [this](const skype::ChatMessage& message) { QueueChatMessage(message); };
  link_.Chat().SetIncomingHook(hook);
  link_.Chat().SetOutgoingHook(hook);
}

void Workers::RequestStop() {
  jobs_.RequestStop();
  if (robot_) robot_->RequestStop();
  work_.RequestStop();
  updates_.RequestStop();
  if (player_) player_->RequestStop();  // ends a message being read aloud
  offline_.StopAll();                   // ends a translation stuck in a pipeline
}

bool Workers::Shutdown(Clock::time_point deadline) {
  RequestStop();
  // Also ends a contact refresh that waits for the client's answers.
  link_.Stop();
  const bool jobsEnded = jobs_.JoinUntil(deadline);
  const bool workEnded = work_.JoinUntil(deadline);
  const bool updatesEnded = updates_.JoinUntil(deadline);
  const bool playerEnded = !player_ || player_->JoinUntil(deadline);
  const bool robotEnded = !robot_ || robot_->JoinUntil(deadline);
  // The program may leave without destructors from here (a display that is
  // gone, a worker that ignored its stop): a private speech folder made for
  // this run goes now, once nothing can write into it any more.
  if (speechFolder_ && playerEnded && jobsEnded) speechFolder_->RemoveFallback();
  return jobsEnded && workEnded && updatesEnded && playerEnded && robotEnded;
}

bool Workers::RequestMassMessage(tools::MassMessage message) {
  // Held across Post so the work thread, which takes the request under the
  // same lock, always finds the data of the request it runs.
  std::lock_guard lock(massMessageMutex_);
  if (!work_.Post(engine::WorkRequest::MassMessage)) return false;
  massMessage_ = std::move(message);
  return true;
}

bool Workers::RequestManualUpdateCheck() { return updates_.Post(engine::WorkRequest::ManualUpdateCheck); }

bool Workers::RequestRandomRobotId() { return work_.Post(engine::WorkRequest::RandomRobotId); }

void Workers::RunRequest(engine::WorkRequest request, std::stop_token stop) {
  switch (request) {
    case engine::WorkRequest::RefreshContacts:
      link_.RefreshContacts();
      PostContactsChanged();
      break;
    case engine::WorkRequest::MassMessage: {
      tools::MassMessage mass;
      {
        std::lock_guard lock(massMessageMutex_);
        mass = std::exchange(massMessage_, {});
      }
      MassMessageToWindow events(link_.Contacts());
      tools::SendMassMessage(mass, events, stop);
      break;
    }
    case engine::WorkRequest::RandomRobotId:
      // The choice is stored in the settings and shown through a window event.
      if (robot_) robot_->ChooseRandomBot(stop);
      break;
    case engine::WorkRequest::AutomaticUpdateCheck:
    case engine::WorkRequest::ManualUpdateCheck:
      net::CheckForUpdate(request == engine::WorkRequest::AutomaticUpdateCheck, UpdateHooks(), stop);
      break;
  }
}

net::UpdateCheckHooks Workers::UpdateHooks() {
  net::UpdateCheckHooks hooks;
  hooks.readSettings = [this] {
    const settings::Settings s = settings_.Get();
    return net::UpdateCheckSettings{s.ManualUpdateCheck != 0, s.LastUpdateCheck,
                                    translate::ProxySettingsOf(s)};
  };
  hooks.storeLastUpdateCheck = [this](std::int64_t now) {
    settings_.Update([now](settings::Settings& s) { s.LastUpdateCheck = now; });
  };
  hooks.notice = [](net::NoticeKind kind, std::string_view version) {
    PostNotice({kind, text::FromUtf8(version), {}});
  };
  hooks.startPause = updatePause_;
  return hooks;
}

void Workers::QueueChatMessage(const skype::ChatMessage& message) {
  if (!theWindowGate().IsOpen()) return;
  if (!message.outgoing && engine::TooOldToHandle(message.timestamp, std::time(nullptr))) return;
  // Taken before the message is shown: once the user can see it, a stop
  // silences it.
  const std::uint64_t speechGeneration = player_ ? player_->Generation() : 0;

  const std::optional<skype::Contact> author = link_.Contacts().ContactByHandle(message.fromHandle);
  const std::wstring header = author && !author->fullName.empty() ? author->fullName : message.fromHandle;
  PostChatLog({header, message.body, !message.outgoing});

  engine::MessageJob job{message.messageId,  message.body,    message.outgoing,
                          message.fromHandle, message.partner, message.chatName};
  job.speechGeneration = speechGeneration;
  const engine::RoutingSettings routing = RoutingFrom(settings_.Get());
  if (message.outgoing) {
    const bool echo = link_.Chat().OwnTexts().ContainsEchoAndTrim(message.body);
    if (engine::TranslateOwnMessage(routing, echo))
      jobs_.Append(engine::JobQueue::OutgoingTranslation, job);
    return;
  }
  for (engine::JobQueue queue : engine::IncomingQueues(routing)) jobs_.Append(queue, job);
}
