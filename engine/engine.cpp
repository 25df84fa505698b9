#include "engine/engine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <utility>

#include "engine/chat_routing.h"
#include "engine/instance_channel.h"
#include "net/debug_log.h"
#include "net/update_check.h"
#include "settings/contact_lists.h"
#include "settings/localisation.h"
#include "settings/settings_file.h"
#include "speech/voices.h"
#include "text/text_codec.h"
#include "translate/service_clients.h"

namespace engine {

// What the features report, passed on to the front-end. One object for all of
// them, made before the threads that use it and destroyed after them.
class Engine::Reports final : public translate::JobReporter,
                              public robot::RobotReport,
                              public tools::MassMessageEvents,
                              public skype::TraceSink {
 public:
  explicit Reports(Engine& engine) : engine_(engine) {}

  // Translation jobs and the robot.
  void LogLine(const std::wstring& text) override { engine_.frontEnd_.LogLine(text); }
  // The robot: a free message, an OK box with the robot's caption.
  void Notice(const std::wstring& text, const std::wstring& caption) override {
    engine_.frontEnd_.ShowNotice({net::kNoticeMessage, text, caption});
  }
  void RobotSettingsChanged() override { engine_.frontEnd_.RobotSettingsChanged(); }

  // The mass message. Its texts go to the client as the broadcast's, so their
  // chats open without coming to the front.
  void StatusLine(const std::wstring& text) override { engine_.ShowStatus(text); }
  void Progress(int percent) override { engine_.frontEnd_.Progress(percent); }
  void EmptyMessage() override {
    engine_.frontEnd_.ShowNotice({net::kNoticeMessage, std::wstring(tools::kEmptyMassMessage), {}});
  }
  bool SendTo(const std::wstring& handle, const std::wstring& text) override {
    return engine_.link_.Contacts().OpenBroadcastChat(handle, text);
  }

  // The link's trace lines go to the debug log (standard error with
  // TESSAVO_DEBUG=1); the web clients write there themselves.
  void Trace(std::string_view category, std::string_view text) override {
    net::ProcessDebugLog().Write(category, text);
  }
  skype::TraceSink& LinkTrace() { return net::ProcessDebugLog().enabled() ? *this : skype::NullTrace(); }

 private:
  Engine& engine_;
};

// What keeps the offline translator from working: on the status line, and in
// the debug log where it can be read later.
class Engine::OfflineStatus final : public translate::StatusReporter {
 public:
  explicit OfflineStatus(Engine& engine) : engine_(engine) {}
  void StatusLine(const std::wstring& text) override {
    net::ProcessDebugLog().Write("Offline", text::ToUtf8(text));
    engine_.ShowStatus(text);
  }

 private:
  Engine& engine_;
};

namespace {

// Writes into the chat through the link: what translations and robot answers
// put into the client goes this way.
class LinkChatWriter final : public translate::ChatWriter {
 public:
  explicit LinkChatWriter(skype::ChatPipeline& chat) : chat_(chat) {}
  void AddOwnText(std::wstring_view text) override { chat_.AddOwnText(text); }
  void EditMessage(std::int32_t messageId, std::wstring_view text) override {
    chat_.EditMessage(messageId, text);
  }
  void SendChatMessage(std::wstring_view chatName, std::wstring_view text) override {
    chat_.SendChatMessage(chatName, text);
  }

 private:
  skype::ChatPipeline& chat_;
};

RoutingSettings RoutingFrom(const settings::Settings& s) {
  return {s.EnableTranslation != 0, s.TranslateIncoming != 0, s.EnableRobot != 0, s.SpeechVoice};
}

translate::ContactLookup LookupIn(const skype::ContactBook& book) {
  return [&book](std::wstring_view handle) -> std::optional<translate::ContactDetails> {
    // A copy: the receive thread may change the table meanwhile.
    const std::optional<skype::Contact> contact = book.ContactByHandle(handle);
    if (!contact) return std::nullopt;
    return translate::ContactDetails{contact->fullName, contact->language};
  };
}

translate::ChatJob ChatJobFrom(MessageJob&& job) {
  return {job.messageId, std::move(job.body), std::move(job.partner), std::move(job.chatName)};
}

}  // namespace

Engine::Engine(FrontEnd& frontEnd, Options options)
    : frontEnd_(frontEnd),
      options_(std::move(options)),
      reports_(std::make_unique<Reports>(*this)),
      offlineReports_(std::make_unique<OfflineStatus>(*this)),
      offlineStatus_(std::make_unique<translate::StatusOncePerRun>(*offlineReports_)),
      statusCountdown_([this] { frontEnd_.StatusLine(options_.title); }, options_.statusHold),
      work_([this](WorkRequest request, std::stop_token stop) { RunRequest(request, stop); }),
      updates_([this](WorkRequest request, std::stop_token stop) { RunRequest(request, stop); }),
      jobs_(options_.consumers ? *options_.consumers : FeatureConsumers()),
      link_(linkEvents_, reports_->LinkTrace(), options_.link) {}

Engine::~Engine() {
  AskThreadsToStop();
  JoinThreads(Clock::time_point::max());
}

// --- Settings.

void Engine::LoadSettings(const std::filesystem::path& folder) {
  settings::Settings loaded;
  settingsFile_ = settings::LoadSettings(folder, loaded);
  settings_.Set(loaded);
  saveAtStopPending_ = true;
}

void Engine::SaveSettings() {
  if (!settingsFile_.empty()) settings::SaveSettings(settingsFile_, settings_.Get());
}

// --- Start-up.

void Engine::StartThread(const std::function<void()>& start) {
  try {
    start();
  } catch (const std::system_error&) {
    // Too many processes or too little memory: the feature of that thread is
    // missing (contact refreshes, jobs, the link); the rest works, and the
    // settings are still saved at the end.
    ShowStatus(L"Can't create the thread!");
  }
}

void Engine::StartStatusLine() {
  if (!options_.title.empty()) StartThread([&] { statusCountdown_.Start(); });
}

void Engine::CreateWebClients() {
  if (webClients_) return;
  webClients_ = std::make_unique<net::ServiceClients>();
  robotChat_ = std::make_unique<LinkChatWriter>(link_.Chat());
  robot_ = std::make_unique<robot::TalkRobot>(
      settings_, *robotChat_, *reports_,
      robot::RobotClients{webClients_->robotClient, webClients_->robotTranslateClient});
}

void Engine::StartSpeech(const std::filesystem::path& folder) {
  if (player_) return;
  StartThread([&] {
    speechFolder_ = std::make_unique<speech::SpeechFolder>(folder);
    auto player = std::make_unique<speech::AudioPlayer>(*speechFolder_);
    player->Start();  // throws when the system refuses the thread: speech stays off
    player_ = std::move(player);
  });
}

void Engine::StartWorkThread() {
  StartThread([&] {
    work_.Start();
    updates_.Start();
    updates_.Post(WorkRequest::AutomaticUpdateCheck);
  });
}

void Engine::StartJobProcessor() {
  // The job processor first: a robot thread the system refuses must not also
  // stop translation and speech.
  StartThread([&] { jobs_.Start(); });
  if (robot_) StartThread([&] { robot_->Start(); });
}

void Engine::StartLink() {
  ShowStatus(L"Connecting to Skype...");
  StartThread([&] { link_.Start(); });
}

void Engine::InstallHooks() {
  auto hook = [this](const skype::ChatMessage& message) { QueueChatMessage(message); };
  link_.Chat().SetIncomingHook(hook);
  link_.Chat().SetOutgoingHook(hook);
}

// --- Commands.

void Engine::ShowStatus(const std::wstring& text) {
  frontEnd_.StatusLine(text);
  StatusShown();
}

void Engine::StatusShown() {
  if (!stopping_ && !options_.title.empty()) statusCountdown_.Restart();
}

void Engine::ApplyProxySettings() {
  if (!webClients_) return;
  const net::ProxyResult result =
      net::ApplyProxySettings(*webClients_, translate::ProxySettingsOf(settings_.Get()));
  if (!result) ShowStatus(std::wstring(result.Message().begin(), result.Message().end()));
}

void Engine::SendToContact(const std::wstring& handle, const std::wstring& text) {
  link_.Contacts().OpenChatWith(handle, text);
}

bool Engine::Broadcast(tools::MassMessage message) {
  // Held across Post so the work thread, which takes the request under the
  // same lock, always finds the data of the request it runs.
  std::lock_guard lock(massMessageMutex_);
  if (!work_.Post(WorkRequest::MassMessage)) return false;
  massMessage_ = std::move(message);
  return true;
}

bool Engine::CheckForUpdateNow() { return updates_.Post(WorkRequest::ManualUpdateCheck); }

bool Engine::ChooseRandomRobotId() { return work_.Post(WorkRequest::RandomRobotId); }

void Engine::StopSpeech() {
  // Also refuses the speech of every message that arrived before: the jobs
  // still queued carry the generation this ends.
  if (player_) player_->StopActive();
}

std::vector<skype::Contact> Engine::Contacts() { return link_.Contacts().Contacts(); }

std::vector<skype::Group> Engine::Groups() { return link_.Contacts().Groups(); }

// --- Stopping.

void Engine::BeginStop() {
  // The stop first: no queued job starts while the file is written.
  AskThreadsToStop();
  if (saveAtStopPending_.exchange(false)) SaveSettings();
}

bool Engine::Stop(Clock::time_point deadline) {
  BeginStop();
  return JoinThreads(deadline);
}

void Engine::AskThreadsToStop() {
  stopping_ = true;
  jobs_.RequestStop();
  if (robot_) robot_->RequestStop();
  work_.RequestStop();
  updates_.RequestStop();
  if (player_) player_->RequestStop();  // ends a message being read aloud
  offline_.StopAll();                   // ends a translation stuck in a pipeline
}

bool Engine::JoinThreads(Clock::time_point deadline) {
  statusCountdown_.Stop();
  // Also ends a contact refresh that waits for the client's answers.
  link_.Stop();
  const bool jobsEnded = jobs_.JoinUntil(deadline);
  const bool workEnded = work_.JoinUntil(deadline);
  const bool updatesEnded = updates_.JoinUntil(deadline);
  const bool playerEnded = !player_ || player_->JoinUntil(deadline);
  const bool robotEnded = !robot_ || robot_->JoinUntil(deadline);
  // The process may leave without destructors from here (a display that is
  // gone, a worker that ignored its stop): a private speech folder made for
  // this run goes now, once nothing can write into it any more.
  if (speechFolder_ && playerEnded && jobsEnded) speechFolder_->RemoveFallback();
  return jobsEnded && workEnded && updatesEnded && playerEnded && robotEnded;
}

void Engine::LeaveProcess(const char* reason) {
  std::fprintf(stderr, "Tessavo: %s; leaving now\n", reason);
  std::fflush(nullptr);
  InstanceChannel::RemoveSocketFileNow();  // the instance lock goes with the process
  std::_Exit(0);
}

// --- The jobs.

Engine::Consumers Engine::FeatureConsumers() {
  return {[this](MessageJob&& job, std::stop_token stop) { RunIncomingTranslation(std::move(job), stop); },
          [this](MessageJob&& job, std::stop_token) {
            // Only decides whether and when to answer; the answer is made on
            // the robot's thread, so its wait does not hold this one.
            if (robot_)
              robot_->HandleJob(
                  {job.messageId, std::move(job.body), std::move(job.partner), std::move(job.chatName)});
          },
          [this](MessageJob&& job, std::stop_token stop) { RunSpeech(std::move(job), stop); },
          [this](MessageJob&& job, std::stop_token stop) { RunOutgoingTranslation(std::move(job), stop); }};
}

void Engine::RunIncomingTranslation(MessageJob&& job, std::stop_token stop) {
  const settings::Settings s = settings_.Get();
  const translate::ContactLookup contacts = LookupIn(link_.Contacts());
  LinkChatWriter chat(link_.Chat());
  translate::IncomingJobContext context{s, settings::SystemLanguageCode(), contacts, chat, *reports_};
  context.stop = std::move(stop);
  context.offline = &offline_;
  context.status = offlineStatus_.get();
  translate::TranslateIncomingJob(ChatJobFrom(std::move(job)), context);
}

void Engine::RunOutgoingTranslation(MessageJob&& job, std::stop_token stop) {
  // The web clients are made before the job processor starts and live until
  // after it is joined.
  if (!webClients_) return;
  const settings::Settings s = settings_.Get();
  const translate::ContactLookup contacts = LookupIn(link_.Contacts());
  LinkChatWriter chat(link_.Chat());
  translate::OutgoingJobContext context{s, flagCode_.Get(), contacts, *webClients_, chat};
  context.stop = std::move(stop);
  context.offline = &offline_;
  context.status = offlineStatus_.get();
  translate::TranslateOutgoingJob(ChatJobFrom(std::move(job)), context);
}

void Engine::RunSpeech(MessageJob&& job, std::stop_token stop) {
  // Made before the job processor starts; see StartSpeech.
  if (!player_ || !webClients_) return;
  const settings::Settings s = settings_.Get();
  if (s.SpeechVoice == speech::kOfflineVoice) {
    const std::wstring language = SpokenLanguageOf(job.fromHandle.empty() ? job.partner : job.fromHandle, s);
    offlineVoice_.Speak(std::move(job.body), language, s.SpeechRate, *player_, std::move(stop),
                        job.speechGeneration);
    return;
  }
  // Only queued here: the player's thread fetches the audio, so a slow
  // service never holds the translations behind this job.
  speaker_.SpeakMessage(std::move(job.body), {s.SpeechVoice, s.SpeechRate}, *webClients_, *player_,
                        job.speechGeneration);
}

std::wstring Engine::SpokenLanguageOf(const std::wstring& author, const settings::Settings& s) {
  const settings::ContactPairList contactLanguages(s.TranslateOnlyList);
  const std::wstring* code = contactLanguages.Find(author);
  const std::optional<skype::Contact> contact = link_.Contacts().ContactByHandle(author);
  return speech::SpokenLanguage(code != nullptr ? *code : std::wstring(), contact ? contact->language : L"");
}

void Engine::RunRequest(WorkRequest request, std::stop_token stop) {
  switch (request) {
    case WorkRequest::RefreshContacts:
      link_.RefreshContacts();
      frontEnd_.ContactsChanged();
      break;
    case WorkRequest::MassMessage: {
      tools::MassMessage mass;
      {
        std::lock_guard lock(massMessageMutex_);
        mass = std::exchange(massMessage_, {});
      }
      tools::SendMassMessage(mass, *reports_, stop);
      break;
    }
    case WorkRequest::RandomRobotId:
      // The choice is stored in the settings and announced by the robot.
      if (robot_) robot_->ChooseRandomBot(stop);
      break;
    case WorkRequest::AutomaticUpdateCheck:
    case WorkRequest::ManualUpdateCheck: {
      net::UpdateCheckHooks hooks;
      hooks.readSettings = [this] {
        const settings::Settings s = settings_.Get();
        return net::UpdateCheckSettings{s.ManualUpdateCheck != 0, s.LastUpdateCheck,
                                        translate::ProxySettingsOf(s)};
      };
      hooks.storeLastUpdateCheck = [this](std::int64_t now) {
        settings_.Update([now](settings::Settings& s) { s.LastUpdateCheck = now; });
      };
      hooks.notice = [this](net::NoticeKind kind, std::string_view version) {
        frontEnd_.ShowNotice({kind, text::FromUtf8(version), {}});
      };
      hooks.startPause = options_.updatePause;
      net::CheckForUpdate(request == WorkRequest::AutomaticUpdateCheck, hooks, stop);
      break;
    }
  }
}

void Engine::QueueChatMessage(const skype::ChatMessage& message) {
  if (stopping_) return;
  if (!message.outgoing && TooOldToHandle(message.timestamp, std::time(nullptr))) return;
  // Taken before the message is shown: once the user can see it, a stop
  // silences it.
  const std::uint64_t speechGeneration = player_ ? player_->Generation() : 0;

  const std::optional<skype::Contact> author = link_.Contacts().ContactByHandle(message.fromHandle);
  const std::wstring header = author && !author->fullName.empty() ? author->fullName : message.fromHandle;
  frontEnd_.ChatLog({header, message.body, !message.outgoing});

  MessageJob job{message.messageId,  message.body,    message.outgoing,
                 message.fromHandle, message.partner, message.chatName};
  job.speechGeneration = speechGeneration;
  const RoutingSettings routing = RoutingFrom(settings_.Get());
  if (message.outgoing) {
    const bool echo = link_.Chat().OwnTexts().ContainsEchoAndTrim(message.body);
    if (TranslateOwnMessage(routing, echo)) jobs_.Append(JobQueue::OutgoingTranslation, job);
    return;
  }
  for (JobQueue queue : IncomingQueues(routing)) jobs_.Append(queue, job);
}

}  // namespace engine
