#include "engine/engine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <utility>

#include "engine/chat_routing.h"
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
                              public tools::MassMessageEvents {
 public:
  explicit Reports(Engine& engine) : engine_(engine) {}

  // Translation jobs and the robot.
  void LogLine(const std::wstring& text) override { engine_.frontEnd_.LogLine(text); }
  // The robot: a free message, an OK box with the robot's caption.
  void Notice(const std::wstring& text, const std::wstring& caption) override {
    engine_.frontEnd_.ShowNotice({net::kNoticeMessage, text, caption});
  }
  void RobotSettingsChanged() override {
    engine_.frontEnd_.RobotSettingsChanged();
    engine_.SettingsChangedByEngine();
  }

  // The mass message. Its texts go to the network as the broadcast's, so
  // their chats open without coming to the front.
  void StatusLine(const std::wstring& text) override { engine_.ShowStatus(text); }
  void Progress(int percent) override { engine_.frontEnd_.Progress(percent); }
  void EmptyMessage() override {
    engine_.frontEnd_.ShowNotice({net::kNoticeMessage, std::wstring(tools::kEmptyMassMessage), {}});
  }
  bool SendTo(const std::wstring& handle, const std::wstring& text) override {
    return engine_.network_.OpenChatWith(handle, text, true);
  }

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

// Writes into the chat through the network: what translations and robot
// answers put into a chat goes this way.
class NetworkChatWriter : public translate::ChatWriter {
 public:
  explicit NetworkChatWriter(ChatNetwork& network) : network_(network) {}
  void AddOwnText(std::wstring_view text) override { network_.AddOwnText(text); }
  void EditMessage(std::int32_t messageId, std::wstring_view text) override {
    network_.EditMessage(messageId, text);
  }
  void SendChatMessage(std::wstring_view chatName, std::wstring_view text) override {
    network_.SendChatMessage(chatName, text);
  }

 protected:
  ChatNetwork& network_;
};

// The outgoing job's writer on a network that holds the user's messages: the
// edit that would replace the sent message becomes what the held message is
// released as, and texts posted meanwhile wait until it is out, so that the
// chat shows them in the order a network that edits would.
class HeldMessageWriter final : public NetworkChatWriter {
 public:
  using NetworkChatWriter::NetworkChatWriter;
  void AddOwnText(std::wstring_view) override {}  // nothing written comes back as the user's
  void EditMessage(std::int32_t, std::wstring_view text) override { replacement_ = std::wstring(text); }
  void SendChatMessage(std::wstring_view chatName, std::wstring_view text) override {
    posts_.push_back({std::wstring(chatName), std::wstring(text)});
  }
  void Release(std::int32_t messageId, std::wstring_view reason) {
    // An empty replacement (the original hidden, its translation posted
    // instead) goes as typed: a held message always goes out.
    std::optional<std::wstring> replacement;
    if (replacement_ && !replacement_->empty()) replacement = std::move(replacement_);
    network_.ReleaseOwnMessage(messageId, std::move(replacement), reason);
    for (const auto& [chat, text] : posts_) network_.SendChatMessage(chat, text);
  }

 private:
  std::optional<std::wstring> replacement_;
  std::vector<std::pair<std::wstring, std::wstring>> posts_;
};

// The incoming job's writer on a network that shows lines to the user alone:
// what would be posted into the chat is shown there instead, and nothing of
// it comes back as the user's own.
class UserLineWriter final : public NetworkChatWriter {
 public:
  using NetworkChatWriter::NetworkChatWriter;
  void AddOwnText(std::wstring_view) override {}
  void EditMessage(std::int32_t, std::wstring_view) override {}
  void SendChatMessage(std::wstring_view chatName, std::wstring_view text) override {
    network_.ShowToUser(chatName, text);
  }
};

RoutingSettings RoutingFrom(const settings::Settings& s) {
  return {s.EnableTranslation != 0, s.TranslateIncoming != 0, s.EnableRobot != 0, s.SpeechVoice};
}

translate::ContactLookup LookupIn(const ChatNetwork& network) {
  return [&network](std::wstring_view handle) -> std::optional<translate::ContactDetails> {
    // A copy: the network may change its table meanwhile.
    const std::optional<Contact> contact = network.ContactByHandle(handle);
    if (!contact) return std::nullopt;
    return translate::ContactDetails{contact->fullName, contact->language};
  };
}

std::wstring SkippedMessagesLine(std::size_t skipped) {
  return L"Skipped " + std::to_wstring(skipped) +
         (skipped == 1 ? L" received message" : L" received messages") +
         L": too many were waiting for translation";
}

translate::ChatJob ChatJobFrom(MessageJob&& job) {
  return {job.messageId, std::move(job.body), std::move(job.partner), std::move(job.chatName)};
}

}  // namespace

// What the network reports, turned into the engine's work.
class Engine::NetworkEvents final : public ChatNetworkEvents {
 public:
  explicit NetworkEvents(Engine& engine) : engine_(engine) {}
  void MessageArrived(const ChatMessage& message) override { engine_.QueueChatMessage(message); }
  // After every (re)connection the tables are fetched again, on the work
  // thread; the front-end hears of the connection once they are in.
  void Connected() override { engine_.work_.Post(WorkRequest::RefreshContacts); }
  void Disconnected() override {
    if (!engine_.stopping_) engine_.frontEnd_.LinkStateChanged(LinkState::kDisconnected);
  }

 private:
  Engine& engine_;
};

Engine::Engine(FrontEnd& frontEnd, ChatNetwork& network, settings::Settings settings, Options options)
    : frontEnd_(frontEnd),
      network_(network),
      options_(std::move(options)),
      reports_(std::make_unique<Reports>(*this)),
      offlineReports_(std::make_unique<OfflineStatus>(*this)),
      offlineStatus_(std::make_unique<translate::StatusOncePerRun>(*offlineReports_)),
      statusCountdown_([this] { frontEnd_.StatusLine(options_.title); }, options_.statusHold),
      work_([this](WorkRequest request, std::stop_token stop) { RunRequest(request, stop); }),
      updates_([this](WorkRequest request, std::stop_token stop) { RunRequest(request, stop); }),
      held_([this, reason = TookLongerThan(options_.heldMessageDeadline)](std::int32_t messageId) {
        network_.ReleaseOwnMessage(messageId, std::nullopt, reason);
      }),
      jobs_(options_.consumers ? *options_.consumers : FeatureConsumers(), options_.waitingIncoming,
            [this](std::size_t skipped) { frontEnd_.LogLine(SkippedMessagesLine(skipped)); }),
      networkEvents_(std::make_unique<NetworkEvents>(*this)) {
  settings_.Set(std::move(settings));
}

Engine::~Engine() {
  RequestClose();
  JoinThreads(Clock::time_point::max());
}

void Engine::SettingsChangedByEngine() {
  if (options_.settingsChanged) options_.settingsChanged();
}

// --- Start-up.

void Engine::StartThread(const std::function<void()>& start) {
  try {
    start();
  } catch (const std::system_error&) {
    // Too many processes or too little memory: the feature of that thread is
    // missing (contact refreshes, jobs, the network); the rest works.
    ShowStatus(L"Can't create the thread!");
  }
}

void Engine::Start() {
  if (started_.exchange(true)) return;
  if (!options_.title.empty()) StartThread([&] { statusCountdown_.Start(); });
  CreateWebClients();
  ApplyProxySettings();
  StartSpeech();
  StartThread([&] {
    work_.Start();
    updates_.Start();
    updates_.Post(WorkRequest::AutomaticUpdateCheck);
  });
  // Without its thread a held message has no deadline: it still goes when
  // its translation ends.
  if (network_.capabilities().holdsOwnMessages) StartThread([&] { held_.Start(); });
  // The job processor first: a robot thread the system refuses must not also
  // stop translation and speech.
  StartThread([&] { jobs_.Start(); });
  StartThread([&] { robot_->Start(); });
  frontEnd_.LinkStateChanged(LinkState::kConnecting);
  StatusShown();
  StartThread([&] { network_.Start(*networkEvents_); });
}

void Engine::CreateWebClients() {
  // Nothing is looked up here: a client looks its host up at its first
  // request, on the thread that sends it.
  webClients_ = std::make_unique<net::ServiceClients>();
  robotChat_ = std::make_unique<NetworkChatWriter>(network_);
  robot_ = std::make_unique<robot::TalkRobot>(
      settings_, *robotChat_, *reports_,
      robot::RobotClients{webClients_->robotClient, webClients_->robotTranslateClient});
}

void Engine::StartSpeech() {
  if (options_.speechFolder.empty()) return;
  StartThread([&] {
    speechFolder_ = std::make_unique<speech::SpeechFolder>(options_.speechFolder);
    auto player = std::make_unique<speech::AudioPlayer>(*speechFolder_);
    player->Start();  // throws when the system refuses the thread: speech stays off
    player_ = std::move(player);
  });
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
  network_.OpenChatWith(handle, text, false);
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

// --- Closing.

void Engine::RequestClose() {
  stopping_ = true;
  held_.RequestStop();  // what is still held stays the network's
  jobs_.RequestStop();
  if (robot_) robot_->RequestStop();
  work_.RequestStop();
  updates_.RequestStop();
  if (player_) player_->RequestStop();  // ends a message being read aloud
  offline_.StopAll();                   // ends a translation stuck in a pipeline
}

bool Engine::Close(Clock::time_point deadline) {
  RequestClose();
  return JoinThreads(deadline);
}

bool Engine::JoinThreads(Clock::time_point deadline) {
  statusCountdown_.Stop();
  // Also ends a contact refresh that waits for the network's answers; no
  // message arrives afterwards.
  network_.Stop();
  const bool jobsEnded = jobs_.JoinUntil(deadline);
  const bool heldEnded = held_.JoinUntil(deadline);
  const bool workEnded = work_.JoinUntil(deadline);
  const bool updatesEnded = updates_.JoinUntil(deadline);
  const bool playerEnded = !player_ || player_->JoinUntil(deadline);
  const bool robotEnded = !robot_ || robot_->JoinUntil(deadline);
  // The process may leave without destructors from here (a display that is
  // gone, a worker that ignored its stop): a private speech folder made for
  // this run goes now, once nothing can write into it any more.
  if (speechFolder_ && playerEnded && jobsEnded) speechFolder_->RemoveFallback();
  return jobsEnded && heldEnded && workEnded && updatesEnded && playerEnded && robotEnded;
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
  settings::Settings s = settings_.Get();
  const translate::ContactLookup contacts = LookupIn(network_);
  NetworkChatWriter posts(network_);
  UserLineWriter lines(network_);
  const bool local = network_.capabilities().showsLinesToTheUser;
  // Where the user sees it beside the message, the translation goes into
  // the chat, to the user alone.
  if (local) s.TranslateInChat = 1;
  translate::ChatWriter& chat = local ? static_cast<translate::ChatWriter&>(lines) : posts;
  translate::IncomingJobContext context{s, settings::SystemLanguageCode(), contacts, chat, *reports_};
  context.stop = std::move(stop);
  context.offline = &offline_;
  context.status = offlineStatus_.get();
  translate::TranslateIncomingJob(ChatJobFrom(std::move(job)), context);
}

std::wstring Engine::TookLongerThan(std::chrono::milliseconds deadline) {
  const auto ms = deadline.count();
  return L"the translation took longer than " +
         (ms % 1000 == 0 ? std::to_wstring(ms / 1000) + L" s" : std::to_wstring(ms) + L" ms");
}

void Engine::RunOutgoingTranslation(MessageJob&& job, std::stop_token stop) {
  const bool held = job.held;
  const std::int32_t messageId = job.messageId;
  // The translation ends when the engine closes, and a held message's also
  // at its deadline.
  std::stop_source ends;
  if (held) {
    std::optional<std::stop_source> deadline = held_.StopOf(messageId);
    if (!deadline) return;  // it went as typed at its deadline while it waited
    ends = std::move(*deadline);
  }
  const std::stop_callback closing(stop, [&ends] { ends.request_stop(); });
  const settings::Settings s = settings_.Get();
  const translate::ContactLookup contacts = LookupIn(network_);
  NetworkChatWriter edits(network_);
  HeldMessageWriter release(network_);
  translate::ChatWriter& chat = held ? static_cast<translate::ChatWriter&>(release) : edits;
  translate::OutgoingJobContext context{s, flagCode_.Get(), contacts, *webClients_, chat};
  context.stop = ends.get_token();
  context.offline = &offline_;
  context.status = offlineStatus_.get();
  const translate::OutgoingOutcome outcome =
      translate::TranslateOutgoingJob(ChatJobFrom(std::move(job)), context);
  if (!held) return;
  // Cut short by the close: no translation, and no fault of the service's.
  // The message stays the network's.
  if (outcome == translate::OutgoingOutcome::kFailed && stop.stop_requested()) return;
  // Released already when its deadline passed first: this result is too late.
  if (!held_.Take(messageId)) return;
  // A held message goes out whatever happened: translated, as typed with
  // nothing to say, or as typed with the reason.
  const translate::Service* service = translate::FindService(s.Translator);
  const std::wstring_view why =
      service != nullptr && service->offline ? kNoOfflineTranslation : kNoTranslation;
  release.Release(messageId, outcome == translate::OutgoingOutcome::kFailed ? why : L"");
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
  const std::optional<Contact> contact = network_.ContactByHandle(author);
  return speech::SpokenLanguage(code != nullptr ? *code : std::wstring(), contact ? contact->language : L"");
}

void Engine::RunRequest(WorkRequest request, std::stop_token stop) {
  switch (request) {
    case WorkRequest::RefreshContacts:
      network_.RefreshContacts();
      if (stop.stop_requested()) break;
      frontEnd_.ContactsChanged();
      frontEnd_.LinkStateChanged(LinkState::kConnected);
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
        SettingsChangedByEngine();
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

void Engine::QueueChatMessage(const ChatMessage& message) {
  // Closing: a held message stays the network's (see ReleaseOwnMessage).
  if (stopping_) return;
  const Clock::time_point reported = Clock::now();
  const bool held = message.outgoing && network_.capabilities().holdsOwnMessages;
  if (!message.outgoing && TooOldToHandle(message.timestamp, std::time(nullptr))) return;
  // Taken before the message is shown: once the user can see it, a stop
  // silences it.
  const std::uint64_t speechGeneration = player_ ? player_->Generation() : 0;

  const std::optional<Contact> author = network_.ContactByHandle(message.fromHandle);
  const std::wstring header = author && !author->fullName.empty() ? author->fullName : message.fromHandle;
  frontEnd_.ChatLog({header, message.body, !message.outgoing});

  MessageJob job{message.messageId,  message.body,    message.outgoing,
                 message.fromHandle, message.partner, message.chatName};
  job.speechGeneration = speechGeneration;
  job.held = held;
  const RoutingSettings routing = RoutingFrom(settings_.Get());
  if (message.outgoing) {
    const bool echo = network_.IsEchoOfOwnText(message.body);
    if (TranslateOwnMessage(routing, echo)) {
      if (held) held_.Add(message.messageId, reported + options_.heldMessageDeadline);
      jobs_.Append(JobQueue::OutgoingTranslation, std::move(job));
    } else if (held) {
      network_.ReleaseOwnMessage(message.messageId, std::nullopt, L"");
    }
    return;
  }
  for (JobQueue queue : IncomingQueues(routing)) jobs_.Append(queue, job);
}

}  // namespace engine
