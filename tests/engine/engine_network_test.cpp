// The engine on a chat network of the test's own, without an X server: what
// it writes back depends on what the network declares it does with the
// user's own message (edited after sending, or held until released), and
// what the network reports reaches the front-end.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/cancellation.h"
#include "engine/engine.h"
#include "fake_network.h"
#include "net/stand_in_environment.h"
#include "recording_front_end.h"
#include "support/eventually.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using engine_testing::FakeNetwork;
using engine_testing::Recorder;
using testing_support::Eventually;

// gtest owns the environment and sets it up before the first test; keeping the pointer in a
// namespace constant makes the registration happen at static initialisation.
const auto* const theEnvironment = testing::AddGlobalTestEnvironment(new net_testing::StandInEnvironment());

// The two ways a network can treat the user's own message: it is edited after it was sent, or held
// until the engine releases it; the expected writes begin with "edit" or "release" to match.
constexpr ChatNetwork::Capabilities kEdits{.editsSentMessages = true, .holdsOwnMessages = false};
constexpr ChatNetwork::Capabilities kHolds{.editsSentMessages = false, .holdsOwnMessages = true};

// Google from English into German, the translation written under the
// original, nothing else switched on.
settings::Settings GoogleToGerman() {
  settings::Settings s;
  s.EnableTranslation = 1;
  s.Translator = 0;
  s.SkypeIntegration = 0;
  s.GoogleFromLang = L"en";
  s.GoogleToLang = L"de";
  s.ShowFlags = 0;
  s.HideOriginalMessages = 0;
  s.TranslateIncoming = 0;
  s.EnableRobot = 0;
  s.SpeechVoice = 0;
  s.ManualUpdateCheck = 1;
  return s;
}

ChatMessage Own(std::int32_t id, std::wstring body) {
  return {id, std::move(body), true, L"me", L"alice", L"#me/$alice;1", 0};
}

ChatMessage Received(std::int32_t id, std::wstring body) {
  return {id, std::move(body), false, L"alice", L"alice", L"#me/$alice;1", std::time(nullptr)};
}

class EngineOnANetwork : public testing::Test {
 protected:
  ~EngineOnANetwork() override { net_testing::theStandIn->Control("reset"); }

  Engine& Start(FakeNetwork& network, settings::Settings s, Engine::Options options = {}) {
    // An hour's pause keeps the update check from running in any test; every other option the
    // caller gave is kept.
    options.updatePause = 1h;  // no update check in these tests
    engine_ = std::make_unique<Engine>(recorder, network, std::move(s), options);
    engine_->Start();
    return *engine_;
  }

  Recorder recorder;
  std::unique_ptr<Engine> engine_;
};

TEST_F(EngineOnANetwork, TheUsersMessageIsEditedOrReleasedAsTheNetworkDeclares) {
  const struct {
    const char* name;
    ChatNetwork::Capabilities capabilities;
    const char* service;  // the Google stand-in's behaviour
    bool translate;       // EnableTranslation
    std::wstring written;
  } cases[] = {
      {"edited in place once translated", kEdits, "normal", true, L"edit 7: Hello\r\n( Hallo )"},
      {"released with its translation", kHolds, "normal", true, L"release 7: Hello\r\n( Hallo )"},
      // A held message always goes out: as typed, saying why.
      {"released as typed when the service fails", kHolds, "error", true,
       L"release 7: (as typed) | " + std::wstring(Engine::kNoTranslation)},
      {"released at once when translation is off", kHolds, "normal", false, L"release 7: (as typed)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    net_testing::theStandIn->Control(std::string("misbehave?endpoint=google&mode=") + c.service);
    FakeNetwork network(c.capabilities);
    settings::Settings s = GoogleToGerman();
    s.EnableTranslation = c.translate ? 1 : 0;
    Engine& engine = Start(network, s);
    ASSERT_TRUE(network.Deliver(Own(7, L"Hello")));
    EXPECT_TRUE(Eventually([&] { return !network.Writes().empty(); }, 30s));
    // Closing before the comparison makes the list of writes final, so exactly one write must have
    // been made.
    EXPECT_TRUE(engine.Close(Engine::Clock::now() + Engine::kCloseBound));
    EXPECT_EQ(network.Writes(), std::vector<std::wstring>{c.written});
    // The engine was built on this iteration's network, so it is destroyed here, before that
    // network leaves scope at the end of the loop body.
    engine_.reset();
    net_testing::theStandIn->Control("reset");
  }
}

TEST_F(EngineOnANetwork, AConnectionFetchesTheContactsBeforeItIsSaid) {
  FakeNetwork network(kHolds);
  network.SetContacts({{L"alice", L"Alice Liddell", L"de", true}});
  Engine& engine = Start(network, GoogleToGerman());
  ASSERT_TRUE(network.Connect());
  EXPECT_TRUE(Eventually([&] { return recorder.Connected(); }, 30s));
  // The contacts are fetched and reported before the front-end hears that the connection is made;
  // the network sees one "refresh" write for the fetch.
  EXPECT_EQ(recorder.Events(), (std::vector<std::wstring>{L"connecting", L"contacts changed", L"connected"}));
  EXPECT_EQ(network.Writes(), std::vector<std::wstring>{L"refresh"});
  // A received message is shown under the contact's name the network knows.
  ChatMessage received{8, L"Guten Tag", false, L"alice", L"alice", L"#me/$alice;1", std::time(nullptr)};
  ASSERT_TRUE(network.Deliver(received));
  EXPECT_TRUE(Eventually([&] { return !recorder.ChatLogLines().empty(); }, 10s));
  EXPECT_EQ(recorder.ChatLogLines().front(), L"in Alice Liddell: Guten Tag");
  EXPECT_TRUE(engine.Close(Engine::Clock::now() + Engine::kCloseBound));
  EXPECT_FALSE(network.Deliver(received)) << "the network still reports to a closed engine";
}

TEST_F(EngineOnANetwork, AFloodOfReceivedMessagesIsCutToTheNewestAndSaidOnce) {
  std::promise<void> gate;
  const std::shared_future<void> opened = gate.get_future().share();
  std::mutex mutex;
  std::vector<std::wstring> translated;
  Engine::Options options;
  // At most three received messages may wait for incoming translation; the second value is set
  // large so that only the count limits here.
  options.waitingIncoming = {3, std::size_t{1} << 20};
  // Creates the consumer table so the incoming translation queue gets the test's own handler,
  // which records each body it is given.
  options.consumers.emplace();
  (*options.consumers)[static_cast<int>(JobQueue::IncomingTranslation)] = [&](MessageJob&& job,
                                                                              std::stop_token stop) {
    // The first translation is slow; the others arrive meanwhile.
    if (job.body == L"first")
      while (opened.wait_for(5ms) != std::future_status::ready && !stop.stop_requested()) {
      }
    std::lock_guard lock(mutex);
    translated.push_back(job.body);
  };
  FakeNetwork network(kHolds);
  settings::Settings s = GoogleToGerman();
  s.TranslateIncoming = 1;
  Engine& engine = Start(network, s, options);
  ASSERT_TRUE(network.Deliver(Received(1, L"first")));
  // Pending at zero means the first job has been taken by its consumer, so the next eight all wait
  // behind it.
  EXPECT_TRUE(Eventually([&] { return engine.Jobs().Pending(JobQueue::IncomingTranslation) == 0; }, 30s));
  for (std::int32_t id = 2; id <= 9; ++id)
    ASSERT_TRUE(network.Deliver(Received(id, L"m" + std::to_wstring(id))));
  gate.set_value();
  EXPECT_TRUE(Eventually(
      [&] {
        std::lock_guard lock(mutex);
        return translated.size() == 4;
      },
      30s));
  EXPECT_TRUE(engine.Close(Engine::Clock::now() + Engine::kCloseBound));
  // Eight arrive while the first is held and only three may wait, so m2 to m6 are dropped, five in
  // all as the log line says, and m7, m8 and m9 are translated after the first.
  EXPECT_EQ(translated, (std::vector<std::wstring>{L"first", L"m7", L"m8", L"m9"}));
  EXPECT_EQ(recorder.LogLines(),
            std::vector<std::wstring>{L"Skipped 5 received messages: too many were waiting for translation"});
  // Every message was still shown in the log as it arrived.
  EXPECT_EQ(recorder.ChatLogLines().size(), 9u);
}

TEST(HeldMessageDeadline, TheReasonSaysTheDeadline) {
  // The default deadline is 10 s; whole seconds are written in s, anything else in ms, as 1500 ms
  // shows.
  EXPECT_EQ(Engine::TookLongerThan(Engine::Options{}.heldMessageDeadline),
            L"the translation took longer than 10 s");
  EXPECT_EQ(Engine::TookLongerThan(1500ms), L"the translation took longer than 1500 ms");
}

// A service that never finishes its reply holds the user's message for no
// longer than the deadline: it goes as typed, once, and the exchange ends.
TEST_F(EngineOnANetwork, AHeldMessageGoesAsTypedAtItsDeadline) {
  for (const char* mode : {"hang", "stall"}) {
    SCOPED_TRACE(mode);
    net_testing::theStandIn->Control(std::string("misbehave?endpoint=google&mode=") + mode);
    FakeNetwork network(kHolds);
    Engine::Options options;
    // A one-second deadline, so the reason given reads "took longer than 1 s".
    options.heldMessageDeadline = 1s;
    Engine& engine = Start(network, GoogleToGerman(), options);
    ASSERT_TRUE(network.Deliver(Own(7, L"Hello")));
    EXPECT_TRUE(Eventually([&] { return !network.Writes().empty(); }, 20s));
    // The stopped exchange no longer holds the processor: the next message
    // is translated well within its own deadline.
    net_testing::theStandIn->Control("reset");
    ASSERT_TRUE(network.Deliver(Own(8, L"Hello")));
    EXPECT_TRUE(Eventually([&] { return network.Writes().size() >= 2; }, 20s));
    EXPECT_TRUE(engine.Close(Engine::Clock::now() + Engine::kCloseBound));
    EXPECT_EQ(network.Writes(), (std::vector<std::wstring>{
                                    L"release 7: (as typed) | the translation took longer than 1 s",
                                    L"release 8: Hello\r\n( Hallo )",
                                }));
    engine_.reset();
  }
}

TEST_F(EngineOnANetwork, MessagesQueuedBehindAHangingTranslationGoAtTheirDeadlinesInOrder) {
  net_testing::theStandIn->Control("misbehave?endpoint=google&mode=hang");
  FakeNetwork network(kHolds);
  Engine::Options options;
  // With a 200 ms deadline each of the three queued messages goes as typed at its own deadline, in
  // the order delivered, though the first translation never returns.
  options.heldMessageDeadline = 200ms;
  Engine& engine = Start(network, GoogleToGerman(), options);
  for (std::int32_t id : {7, 8, 9}) ASSERT_TRUE(network.Deliver(Own(id, L"Hello")));
  EXPECT_TRUE(Eventually([&] { return network.Writes().size() >= 3; }, 20s));
  EXPECT_TRUE(engine.Close(Engine::Clock::now() + Engine::kCloseBound));
  const std::wstring asTyped = L": (as typed) | the translation took longer than 200 ms";
  EXPECT_EQ(network.Writes(), (std::vector<std::wstring>{L"release 7" + asTyped, L"release 8" + asTyped,
                                                         L"release 9" + asTyped}));
}

TEST_F(EngineOnANetwork, AHeldMessageStillQueuedGoesAtItsDeadline) {
  // A received message's job holds the processor until the engine closes.
  Engine::Options options;
  options.heldMessageDeadline = 200ms;
  options.consumers.emplace();
  (*options.consumers)[static_cast<int>(JobQueue::IncomingTranslation)] =
      [](MessageJob&&, std::stop_token stop) { base::SleepFor(stop, 1h); };
  FakeNetwork network(kHolds);
  settings::Settings s = GoogleToGerman();
  s.TranslateIncoming = 1;
  Engine& engine = Start(network, s, options);
  ASSERT_TRUE(network.Deliver(Received(1, L"Guten Tag")));
  // The empty queue means the sleeping job has begun, so the own message's job stays queued behind
  // it.
  ASSERT_TRUE(Eventually([&] { return engine.Jobs().Pending(JobQueue::IncomingTranslation) == 0; }, 20s));
  ASSERT_TRUE(network.Deliver(Own(7, L"Hello")));
  EXPECT_TRUE(Eventually([&] { return !network.Writes().empty(); }, 20s));
  // The release came from the deadline alone: the outgoing job is still waiting when it happens.
  EXPECT_EQ(engine.Jobs().Pending(JobQueue::OutgoingTranslation), 1u) << "released only when its job ran";
  EXPECT_TRUE(engine.Close(Engine::Clock::now() + Engine::kCloseBound));
  EXPECT_EQ(network.Writes(),
            std::vector<std::wstring>{L"release 7: (as typed) | the translation took longer than 200 ms"});
}

TEST_F(EngineOnANetwork, AHeldMessageWhoseTranslationRunsAtCloseStaysTheNetworks) {
  net_testing::theStandIn->Control("misbehave?endpoint=google&mode=hang");
  FakeNetwork network(kHolds);
  Engine::Options options;
  // An hour's deadline does not fire in this test, so only the translation could have released the
  // message.
  options.heldMessageDeadline = 1h;
  Engine& engine = Start(network, GoogleToGerman(), options);
  ASSERT_TRUE(network.Deliver(Own(7, L"Hello")));
  ASSERT_TRUE(Eventually([&] { return engine.Jobs().Pending(JobQueue::OutgoingTranslation) == 0; }, 20s));
  EXPECT_TRUE(engine.Close(Engine::Clock::now() + Engine::kCloseBound));
  // Closing while the job is mid-translation writes nothing: the held message is left with the
  // network, not released.
  EXPECT_EQ(network.Writes(), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace engine
