#include "robot/talk_robot.h"

#include <random>
#include <vector>

#include "robot/robot_translate.h"
#include "robot/talk_exchange.h"
#include "settings/contact_lists.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/service_clients.h"
#include "translate/service_exchanges.h"

namespace robot {
namespace {

// One exchange with the bot service; the whole reply, status line included,
// or nothing when none came.
std::optional<std::string> SendToRobot(const translate::ExchangeChannel& channel, std::string_view request,
                                       bool retry) {
  std::vector<char> buffer(translate::kReplyCapacity);
  const int count =
      retry ? net::RequestWithRetry(channel.client, request, buffer, channel.retryPause, channel.stop)
            : channel.client.Request(request, buffer, channel.stop);
  if (count <= 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(count));
}

std::string Narrow(std::wstring_view code) { return text::ToUtf8(code); }

}  // namespace

RandomSource SystemRandom() {
  struct Shared {
    std::mutex mutex;  // guards engine
    std::mt19937 engine{std::random_device{}()};
  };
  auto shared = std::make_shared<Shared>();
  return [shared] {
    std::lock_guard lock(shared->mutex);
    return static_cast<unsigned>(shared->engine());
  };
}

std::chrono::seconds AnswerDelay(unsigned random) { return std::chrono::seconds(random % 6 + 5); }

std::wstring NotWorkingNotice(std::wstring_view botId) {
  return L"A.I. Talk Robot ( " + std::wstring(botId) +
         L" ) is not working or it is not active.\nMake sure robot id is correct!\n\n"
         L"A.I. Talk Robot will be temporary disabled!";
}

TalkRobot::TalkRobot(settings::SettingsStore& settings, translate::ChatWriter& chat, RobotReport& report,
                     RobotClients clients, Options options)
    : settings_(settings),
      chat_(chat),
      report_(report),
      clients_(clients),
      clock_(options.clock ? *options.clock : SteadySchedulerClock()),
      random_(options.random ? std::move(options.random) : SystemRandom()),
      retryPause_(options.retryPause),
      scheduler_(clock_) {}

TalkRobot::~TalkRobot() { Stop(); }

void TalkRobot::Start() { scheduler_.Start(); }

void TalkRobot::HandleJob(const translate::ChatJob& job) {
  const SchedulerClock::TimePoint start = clock_.Now();
  std::wstring text = job.body;
  text::CleanMessageText(text);
  const settings::Settings s = settings_.Get();
  if (text.empty() || s.EnableRobot == 0) return;

  // The window keeps the list in the settings; the robot's copy adds the
  // conversation ids, and is looked up by handle only under its own lock.
  users_.Sync(settings::RobotUserList(s.RobotUserList).Handles());
  if (!users_.CustidOf(job.partner)) return;

  const auto due = s.RobotDelayAnswer != 0 ? start + AnswerDelay(random_()) : start;
  scheduler_.Schedule(job.partner, due,
                      [this, text = std::move(text), partner = job.partner, chat = job.chatName](
                          std::stop_token stop) { Answer(text, partner, chat, std::move(stop)); });
}

void TalkRobot::Answer(const std::wstring& text, const std::wstring& partner, const std::wstring& chatName,
                       std::stop_token stop) {
  std::wstring answer;
  {
    std::lock_guard lock(robotLock_);
    const settings::Settings s = settings_.Get();
    // Switched off or taken off the list while the answer waited: the user
    // no longer wants it. The list is read again, as it is now.
    if (s.EnableRobot == 0) return;
    users_.Sync(settings::RobotUserList(s.RobotUserList).Handles());
    std::optional<std::wstring> custid = users_.CustidOf(partner);
    if (!custid) return;
    // Without a bot there is nobody to ask: the contact's words go nowhere.
    if (s.RobotID.empty()) {
      SwitchOff(s.RobotID);
      return;
    }

    // The contact's words go to the translation service only when its result
    // is used: the English text as the bot's input (an English-speaking bot),
    // or the detected language to translate the answer back.
    const bool englishInput = s.RobotNonEnglishService == 0;
    const bool translateBack = s.RobotTransAnswer != 0;
    const translate::ExchangeChannel translateChannel{clients_.translateClient, retryPause_, stop};
    std::wstring detected = L"en";
    std::wstring english;
    if (englishInput || translateBack) english = RobotTranslate(translateChannel, text, detected, "en");
    const bool useEnglish = englishInput && detected != L"en" && english.size() > 1;
    const std::wstring& input = useEnglish ? english : text;

    const translate::ExchangeChannel robotChannel{clients_.robotClient, retryPause_, stop};
    const std::string proxyLine = clients_.robotClient.ProxyAuthorizationLine();
    const std::optional<std::string> reply =
        SendToRobot(robotChannel, BuildTalkRequest(s.RobotID, input, *custid, proxyLine), true);
    if (stop.stop_requested()) return;

    bool ok = true;
    if (reply) {
      TalkReply parsed = ParseTalkReply(*reply);
      if (parsed.custid) custid = std::move(parsed.custid);
      if (parsed.botUnusable) ok = false;
      answer = std::move(parsed.answer);
      if (ok && parsed.shape == ReplyShape::kConversation && !answer.empty() && translateBack &&
          detected != L"en") {
        std::wstring none;
        std::wstring translated = RobotTranslate(translateChannel, answer, none, Narrow(detected));
        if (translated.size() >= 2) answer = std::move(translated);
      }
    }
    users_.StoreCustid(partner, *custid);
    if (!ok) {
      SwitchOff(s.RobotID);
      answer.clear();
    }
  }
  if (answer.empty() || stop.stop_requested()) return;
  chat_.AddOwnText(answer);
  chat_.SendChatMessage(chatName, answer);
  report_.LogLine(L"[ROBOT] " + answer);
}

void TalkRobot::SwitchOff(const std::wstring& botId) {
  bool wasOn = false;
  settings_.Update([&](settings::Settings& s) {
    wasOn = s.EnableRobot != 0;
    s.EnableRobot = 0;
  });
  if (!wasOn) return;
  report_.Notice(NotWorkingNotice(botId), std::wstring(kNoticeCaption));
  report_.RobotSettingsChanged();
}

std::optional<std::wstring> TalkRobot::ChooseRandomBot(std::stop_token stop) {
  const translate::ExchangeChannel channel{clients_.robotClient, retryPause_, stop};
  const std::optional<std::string> page =
      SendToRobot(channel, BuildMostActiveRequest(clients_.robotClient.ProxyAuthorizationLine()), false);
  // An error page is no list of bots.
  if (!page || !translate::IsSuccessfulReply(*page)) return std::nullopt;
  const std::vector<std::wstring> ids = ParseMostActive(*page);
  if (ids.empty()) return std::nullopt;
  const std::wstring id = ids[random_() % ids.size()];
  settings_.Update([&](settings::Settings& s) {
    s.RobotID = id;
    s.EnableRobot = 1;
  });
  report_.RobotSettingsChanged();
  return id;
}

}  // namespace robot
