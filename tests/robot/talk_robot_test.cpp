// The talk robot against the stand-in web services (translation and bot), with
// a clock that jumps instead of waiting and an injected random source.

#include "robot/talk_robot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "child_process.h"
#include "net/service_hosts.h"
#include "scripted_server.h"
#include "stand_in_environment.h"
#include "support/eventually.h"

namespace {

using namespace std::chrono_literals;
using TimePoint = robot::SchedulerClock::TimePoint;

using net_testing::theLog;
using net_testing::theStandIn;
testing::Environment* const theEnvironment =
    testing::AddGlobalTestEnvironment(new net_testing::StandInEnvironment({"--no-apertium"}));

// The request targets the stand-in logged since `from` (a count of lines).
std::vector<std::string> Targets(std::size_t from, const std::string& endpoint) {
  std::vector<std::string> targets;
  const std::string log = testing_support::ReadFile(theLog);
  std::size_t line = 0;
  for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos;
       start = end + 1, ++line) {
    const std::string entry = log.substr(start, end - start);
    if (line < from || entry.find("\"endpoint\": \"" + endpoint + "\"") == std::string::npos) continue;
    const std::size_t t = entry.find("\"target\": \"") + 11;
    targets.push_back(entry.substr(t, entry.find('"', t) - t));
  }
  return targets;
}
std::size_t LogLines() {
  const std::string log = testing_support::ReadFile(theLog);
  return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
}

// Time stands still until the scheduler waits; then it jumps to the deadline
// (or, when `moves` is false, it never moves and only a stop ends the wait).
class FakeClock : public robot::SchedulerClock {
 public:
  explicit FakeClock(bool moves = true) : moves_(moves) {}
  TimePoint Now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& wake, std::stop_token stop,
                 TimePoint deadline, const std::function<bool()>& woken) override {
    if (!moves_) {
      waiting_ = true;
      wake.wait(lock, stop, woken);
      return;
    }
    std::lock_guard own(mutex_);
    now_ = std::max(now_, deadline);
  }
  bool Waited() const { return waiting_; }

 private:
  const bool moves_;
  mutable std::mutex mutex_;  // guards now_
  TimePoint now_{std::chrono::hours(1000)};
  std::atomic<bool> waiting_{false};
};

// What the robot did, in order, with the clock's time of each chat message.
class Recorder : public translate::ChatWriter, public robot::RobotReport {
 public:
  explicit Recorder(FakeClock& clock) : clock_(clock) {}
  void AddOwnText(std::wstring_view text) override { Add(L"own " + std::wstring(text)); }
  void EditMessage(std::int32_t, std::wstring_view text) override { Add(L"edit " + std::wstring(text)); }
  void SendChatMessage(std::wstring_view chat, std::wstring_view text) override {
    std::lock_guard lock(mutex_);
    calls_.push_back(L"send " + std::wstring(chat) + L" " + std::wstring(text));
    sentAt_.push_back(clock_.Now());
  }
  void Notice(const std::wstring& text, const std::wstring& caption) override {
    Add(L"notice " + caption + L": " + text);
  }
  void LogLine(const std::wstring& text) override { Add(L"log " + text); }
  void RobotSettingsChanged() override { Add(L"settings changed"); }

  std::vector<std::wstring> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<TimePoint> SentAt() const {
    std::lock_guard lock(mutex_);
    return sentAt_;
  }

 private:
  void Add(std::wstring call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  FakeClock& clock_;
  mutable std::mutex mutex_;  // guards calls_, sentAt_
  std::vector<std::wstring> calls_;
  std::vector<TimePoint> sentAt_;
};

settings::Settings RobotSettings() {
  settings::Settings s;
  s.EnableRobot = 1;
  s.RobotID = L"b0dafd24ee35a477";
  s.RobotUserList = L"alice";
  s.RobotDelayAnswer = 0;
  s.RobotNonEnglishService = 0;
  s.RobotTransAnswer = 0;
  return s;
}

// One robot with its clients, clock and recorder. Jobs handed in before Run()
// are all scheduled before the robot's thread starts.
struct Rig {
  explicit Rig(const settings::Settings& s, bool clockMoves = true, std::vector<unsigned> randoms = {})
      : clock(clockMoves), recorder(clock), randoms(std::move(randoms)) {
    store.Set(s);
    robotClient.SetTarget(net::kServicePort, net::kRobotHost);
    translateClient.SetTarget(net::kServicePort, net::kRobotGoogleHost);
    robot::TalkRobot::Options options;
    options.clock = &clock;
    options.retryPause = 1ms;
    options.random = [this] {
      std::lock_guard lock(randomMutex);
      unsigned r = this->randoms.empty() ? 0 : this->randoms.front();
      if (!this->randoms.empty()) this->randoms.erase(this->randoms.begin());
      return r;
    };
    robot = std::make_unique<robot::TalkRobot>(store, recorder, recorder,
                                               robot::RobotClients{robotClient, translateClient}, options);
  }
  void Job(const std::wstring& partner, const std::wstring& body) {
    jobTimes.push_back(clock.Now());
    robot->HandleJob({1, body, partner, L"#" + partner + L"/$me;1"});
  }
  std::vector<std::wstring> Run() {
    robot->Start();
    EXPECT_TRUE(robot->Scheduler().WaitIdle(60s));
    return recorder.Calls();
  }

  settings::SettingsStore store;
  FakeClock clock;
  Recorder recorder;
  std::mutex randomMutex;  // guards randoms
  std::vector<unsigned> randoms;
  net::WebClient robotClient;
  net::WebClient translateClient;
  std::vector<TimePoint> jobTimes;
  std::unique_ptr<robot::TalkRobot> robot;  // last: its thread uses the rest
};

std::vector<std::wstring> Answered(const std::wstring& chat, const std::wstring& answer) {
  return {L"own " + answer, L"send " + chat + L" " + answer, L"log [ROBOT] " + answer};
}

TEST(TalkRobot, Answers) {
  const std::wstring alice = L"#alice/$me;1";
  struct Case {
    const char* quirk;
    std::function<void(settings::Settings&)> change;
    std::wstring partner, body;
    std::vector<std::wstring> calls;
    const char* botInput;  // the input= value the bot saw; null for no request
  } cases[] = {
      {"not on the list: no request at all", nullptr, L"bruno", L"Hello", {}, nullptr},
      {"the list matches handles exactly", nullptr, L"Alice", L"Hello", {}, nullptr},
      {"robot off", [](settings::Settings& s) { s.EnableRobot = 0; }, L"alice", L"Hello", {}, nullptr},
      {"markup only leaves nothing to answer", nullptr, L"alice", L"<ss type=\"smile\"></ss>", {}, nullptr},
      {"English goes out as it is", nullptr, L"alice", L"Hello",
       Answered(alice, L"Hi there! How can I help you?"), "input=Hello&"},
      {"a German message reaches the bot in English", nullptr, L"alice", L"Wie geht's?",
       Answered(alice, L"I am doing very well. How are you?"), "input=How%20are%20you%3F&"},
      {"a non-English bot gets the German itself",
       [](settings::Settings& s) { s.RobotNonEnglishService = 1; }, L"alice", L"Wie geht's?",
       Answered(alice, L"You said \"Wie geht's?\". Tell me more."), "input=Wie%20geht%27s%3F&"},
      {"the answer goes back in German", [](settings::Settings& s) { s.RobotTransAnswer = 1; }, L"alice",
       L"Wie geht's?", Answered(alice, L"I am doing very well. Wie geht's?"), "input=How%20are%20you%3F&"},
      {"an English message is not translated back", [](settings::Settings& s) { s.RobotTransAnswer = 1; },
       L"alice", L"How are you?", Answered(alice, L"I am doing very well. How are you?"),
       "input=How%20are%20you%3F&"},
      {"<br> becomes CR LF", nullptr, L"alice", L"two lines",
       Answered(alice, L"This is the first line.\r\nThis is the second line."), "input=two%20lines&"},
  };
  for (const Case& c : cases) {
    settings::Settings s = RobotSettings();
    if (c.change) c.change(s);
    const std::size_t mark = LogLines();
    Rig rig(s);
    rig.Job(c.partner, c.body);
    EXPECT_EQ(rig.Run(), c.calls) << c.quirk;
    const std::vector<std::string> requests = Targets(mark, "robot");
    if (c.botInput == nullptr) {
      EXPECT_EQ(LogLines(), mark) << c.quirk;
    } else {
      ASSERT_EQ(requests.size(), 1u) << c.quirk;
      EXPECT_NE(requests[0].find(c.botInput), std::string::npos) << c.quirk << ": " << requests[0];
    }
  }
}

// The conversation id: empty at first, then the one the service handed out.
TEST(TalkRobot, ConversationIdIsCarried) {
  const std::size_t mark = LogLines();
  Rig rig(RobotSettings());
  rig.Job(L"alice", L"count");
  rig.Job(L"alice", L"count");
  const std::vector<std::wstring> calls = rig.Run();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[4], L"send #alice/$me;1 This is message number 2 of our talk.");
  const std::vector<std::string> requests = Targets(mark, "robot");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].ends_with("&custid=")) << requests[0];
  const std::optional<std::wstring> custid = rig.robot->Users().CustidOf(L"alice");
  ASSERT_TRUE(custid && custid->size() == 16);
  EXPECT_TRUE(requests[1].ends_with("&custid=" + std::string(custid->begin(), custid->end()))) << requests[1];
}

// A bot that is not usable is reported once, the robot switches itself off,
// and nothing reaches the chat.
TEST(TalkRobot, UnusableBotSwitchesTheRobotOff) {
  const std::wstring dead = L"0123456789abcdef";
  theStandIn->Control("dead-bot?botid=0123456789abcdef");
  struct Case {
    const char* quirk;
    std::wstring botId;
  } cases[] = {
      {"a dead bot: \"Failed to find bot\" in a 404 reply", dead},
      {"\"No bot published\" message", L"not-a-bot"},
      {"empty id: nobody to ask", L""},
      {"an id with a space, \"&\", CR LF and non-ASCII", L"ab&input=x\r\nX-Injected: 1 \u00e4"},
  };
  for (const Case& c : cases) {
    settings::Settings s = RobotSettings();
    s.RobotID = c.botId;
    const std::size_t mark = LogLines();
    Rig rig(s);
    rig.Job(L"alice", L"Hello");
    rig.Job(L"alice", L"Hello again");
    const std::vector<std::wstring> expected = {
        L"notice " + std::wstring(robot::kNoticeCaption) + L": " + robot::NotWorkingNotice(c.botId),
        L"settings changed"};
    EXPECT_EQ(rig.Run(), expected) << c.quirk;
    EXPECT_EQ(rig.store.Get().EnableRobot, 0) << c.quirk;
    // The second answer found the robot off: one exchange at most, none
    // without a bot to ask.
    EXPECT_EQ(Targets(mark, "robot").size(), c.botId.empty() ? 0u : 1u) << c.quirk;
    EXPECT_EQ(testing_support::ReadFile(theLog).find("X-Injected\""), std::string::npos) << c.quirk;
    rig.Job(L"alice", L"Hello");
    EXPECT_EQ(rig.robot->Scheduler().Pending(), 0u) << "a job of a robot that is off schedules nothing";
  }
}

// Bots repeat what they are told: a contact writing the service's error texts
// gets an answer, and the robot stays on for the next message.
TEST(TalkRobot, AContactCannotSwitchTheRobotOff) {
  Rig rig(RobotSettings());
  rig.Job(L"alice", L"Failed to find bot");
  rig.Job(L"alice", L"No bot published with botid x, Missing botid");
  const std::vector<std::wstring> calls = rig.Run();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[1], L"send #alice/$me;1 You said \"Failed to find bot\". Tell me more.");
  EXPECT_EQ(rig.store.Get().EnableRobot, 1);
}

// The contact's words go to the translation service only when the result is
// used; with neither an English-speaking bot nor a translated answer, and
// with no bot at all, nothing is sent there.
TEST(TalkRobot, TranslatesOnlyWhatIsUsed) {
  struct Case {
    const char* quirk;
    int nonEnglishBot, translateAnswer;
    std::wstring botId;
    std::size_t translations;
  } cases[] = {
      {"English-speaking bot: the English input", 0, 0, L"b0dafd24ee35a477", 1},
      {"non-English bot, answer translated back: the detected language", 1, 1, L"b0dafd24ee35a477", 2},
      {"non-English bot, answer as it is: nothing to translate", 1, 0, L"b0dafd24ee35a477", 0},
      {"no bot: nothing leaves", 0, 1, L"", 0},
  };
  for (const Case& c : cases) {
    settings::Settings s = RobotSettings();
    s.RobotNonEnglishService = c.nonEnglishBot;
    s.RobotTransAnswer = c.translateAnswer;
    s.RobotID = c.botId;
    const std::size_t mark = LogLines();
    Rig rig(s);
    rig.Job(L"alice", L"Wie geht's?");
    rig.Run();
    EXPECT_EQ(Targets(mark, "google").size(), c.translations) << c.quirk;
  }
}

// A contact taken off the list while its answer waits gets no answer.
TEST(TalkRobot, AContactRemovedDuringTheWaitGetsNoAnswer) {
  settings::Settings s = RobotSettings();
  s.RobotDelayAnswer = 1;
  s.RobotUserList = L"alice,bruno";
  const std::size_t mark = LogLines();
  Rig rig(s);
  rig.Job(L"alice", L"Hello");
  rig.store.Update([](settings::Settings& v) { v.RobotUserList = L"bruno"; });
  EXPECT_TRUE(rig.Run().empty());
  EXPECT_TRUE(Targets(mark, "robot").empty());
}

// Replies that are not the bot's answer: nothing in the chat, no notice, the
// robot stays on and the conversation id is kept.
TEST(TalkRobot, BadRepliesChangeNothing) {
  for (const char* mode : {"close", "garbage", "big", "cut", "error"}) {
    Rig rig(RobotSettings());
    rig.Job(L"alice", L"count");
    ASSERT_EQ(rig.Run().size(), 3u);
    const std::optional<std::wstring> custid = rig.robot->Users().CustidOf(L"alice");
    theStandIn->Control(std::string("misbehave?endpoint=robot&mode=") + mode + "&times=2");
    rig.Job(L"alice", L"count");
    EXPECT_TRUE(rig.robot->Scheduler().WaitIdle(60s));
    EXPECT_EQ(rig.recorder.Calls().size(), 3u) << mode;
    EXPECT_EQ(rig.store.Get().EnableRobot, 1) << mode;
    EXPECT_EQ(rig.robot->Users().CustidOf(L"alice"), custid) << mode;
    theStandIn->Control("reset");
  }
}

// A translation of fewer than two characters leaves the bot's English answer.
TEST(TalkRobot, OneCharacterTranslationKeepsTheAnswer) {
  const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
  net_testing::ScriptedServer google({
      {net_testing::ReadHead(),
       net_testing::Write(head + "[[[\"How are you?\",\"Wie geht's?\"]],,\"de\",,,")},
      {net_testing::ReadHead(), net_testing::Write(head + "[[[\"J\",\"I am doing very well.\"]],,\"en\",,,")},
  });
  settings::Settings s = RobotSettings();
  s.RobotTransAnswer = 1;
  Rig rig(s);
  rig.translateClient.SetServiceAddress(net::HostPort{"127.0.0.1", google.port()});
  rig.translateClient.SetTarget(net::kServicePort, net::kRobotGoogleHost);
  rig.Job(L"alice", L"Wie geht's?");
  EXPECT_EQ(rig.Run(), Answered(L"#alice/$me;1", L"I am doing very well. How are you?"));
  ASSERT_EQ(google.Connections(2).size(), 2u);
  EXPECT_NE(google.Connections(2)[1].received.find("&sl=auto&tl=de "), std::string::npos);
}

// The wait before an answer: 5 to 10 whole seconds from the job, drawn from
// the random source; none when the option is off.
TEST(TalkRobot, DelayBounds) {
  EXPECT_EQ(robot::AnswerDelay(0), 5s);
  EXPECT_EQ(robot::AnswerDelay(5), 10s);
  EXPECT_EQ(robot::AnswerDelay(6), 5s);
  EXPECT_EQ(robot::AnswerDelay(4294967295u), 8s);

  const std::vector<unsigned> randoms = {0, 5, 3};
  settings::Settings s = RobotSettings();
  s.RobotDelayAnswer = 1;
  s.RobotUserList = L"alice,bruno,carla";
  Rig rig(s, true, randoms);
  rig.Job(L"alice", L"Hello");
  rig.Job(L"bruno", L"Hello");
  rig.Job(L"carla", L"Hello");
  rig.Run();
  const std::vector<TimePoint> sent = rig.recorder.SentAt();
  ASSERT_EQ(sent.size(), 3u);
  // Sent in the order they fall due: alice (5 s), carla (8 s), bruno (10 s).
  EXPECT_EQ(sent[0] - rig.jobTimes[0], 5s);
  EXPECT_EQ(sent[1] - rig.jobTimes[2], 8s);
  EXPECT_EQ(sent[2] - rig.jobTimes[1], 10s);

  settings::Settings now = RobotSettings();
  Rig prompt(now, true, {5});
  prompt.Job(L"alice", L"Hello");
  prompt.Run();
  ASSERT_EQ(prompt.recorder.SentAt().size(), 1u);
  EXPECT_EQ(prompt.recorder.SentAt()[0], prompt.jobTimes[0]);
}

// A later, shorter wait never lets a contact's answer overtake an earlier one;
// another contact's answer goes out when it is due.
TEST(TalkRobot, OneContactsAnswersKeepTheirOrder) {
  settings::Settings s = RobotSettings();
  s.RobotDelayAnswer = 1;
  s.RobotUserList = L"alice,bruno";
  Rig rig(s, true, {5, 0, 0});
  rig.Job(L"alice", L"Hello");              // 10 s
  rig.Job(L"alice", L"What is your name");  // 5 s, but after the first
  rig.Job(L"bruno", L"bye");                // 5 s
  const std::vector<std::wstring> calls = rig.Run();
  std::vector<std::wstring> sends;
  for (const std::wstring& call : calls)
    if (call.starts_with(L"send ")) sends.push_back(call);
  EXPECT_EQ(sends, (std::vector<std::wstring>{L"send #bruno/$me;1 Goodbye. Talk to you soon.",
                                              L"send #alice/$me;1 Hi there! How can I help you?",
                                              L"send #alice/$me;1 My name is Robby."}));
}

// Quitting during the wait ends it at once: the clock here never moves, so only
// the stop can end the wait; nothing is asked or sent.
TEST(TalkRobot, StopEndsTheWait) {
  settings::Settings s = RobotSettings();
  s.RobotDelayAnswer = 1;
  const std::size_t mark = LogLines();
  Rig rig(s, false);
  rig.Job(L"alice", L"Hello");
  rig.robot->Start();
  ASSERT_TRUE(testing_support::Eventually([&] { return rig.clock.Waited(); }, 60s))
      << "the robot never began its wait before the answer";
  rig.robot->Stop();
  EXPECT_TRUE(rig.recorder.Calls().empty());
  EXPECT_EQ(LogLines(), mark);
}

// The window edits the list while answers are made: no crash, and a contact's
// conversation id is never sent for another contact.
TEST(TalkRobot, ListEditsDuringAnswers) {
  settings::Settings s = RobotSettings();
  s.RobotUserList = L"alice,bruno";
  const std::size_t mark = LogLines();
  Rig rig(s);
  rig.robot->Start();
  // The test thread edits the list between jobs while the robot's thread
  // answers the earlier ones.
  const wchar_t* lists[] = {L"alice,bruno", L"bruno", L"", L"bruno,alice", L"alice"};
  for (int i = 0; i < 40; ++i) {
    rig.store.Update([&](settings::Settings& v) { v.RobotUserList = lists[i % 5]; });
    rig.Job(L"alice", L"I am alice");
    rig.Job(L"bruno", L"I am bruno");
  }
  rig.store.Update([&](settings::Settings& v) { v.RobotUserList = L"alice,bruno"; });
  rig.Job(L"alice", L"I am alice");
  rig.Job(L"bruno", L"I am bruno");
  EXPECT_TRUE(rig.robot->Scheduler().WaitIdle(120s));
  std::map<std::string, std::set<std::string>> speakers;  // custid -> who used it
  for (const std::string& target : Targets(mark, "robot")) {
    const std::size_t c = target.find("&custid=") + 8;
    const std::string who = target.find("alice") != std::string::npos ? "alice" : "bruno";
    if (c < target.size()) speakers[target.substr(c)].insert(who);
  }
  EXPECT_GE(speakers.size(), 2u) << "both contacts were answered";
  for (const auto& [custid, who] : speakers) EXPECT_EQ(who.size(), 1u) << custid;
}

// "Random ID": one of the most active bots becomes the robot's, switched on.
TEST(TalkRobot, RandomBot) {
  settings::Settings s = RobotSettings();
  s.EnableRobot = 0;
  s.RobotID = L"";
  Rig rig(s, true, {1});
  EXPECT_EQ(rig.robot->ChooseRandomBot({}), L"f5d922d97e345aa1");
  EXPECT_EQ(rig.store.Get().RobotID, L"f5d922d97e345aa1");
  EXPECT_EQ(rig.store.Get().EnableRobot, 1);
  EXPECT_EQ(rig.recorder.Calls(), std::vector<std::wstring>{L"settings changed"});

  // An error page or an unreachable page changes nothing.
  theStandIn->Control("misbehave?endpoint=mostactive&mode=error&times=1");
  Rig failing(s, true, {1});
  EXPECT_EQ(failing.robot->ChooseRandomBot({}), std::nullopt);
  EXPECT_EQ(failing.store.Get().RobotID, L"");
  EXPECT_EQ(failing.store.Get().EnableRobot, 0);
  theStandIn->Control("reset");
}

}  // namespace
