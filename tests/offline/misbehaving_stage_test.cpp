// Pipelines whose stages misbehave (fake_stage.py, in a modes folder the test
// writes): every failure returns nothing within its bound, leaves no stage
// running, and the next message works.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "offline/apertium.h"
#include "support/eventually.h"
#include "support/temp_dir.h"
#include "support/test_process.h"

namespace {

using namespace std::chrono_literals;
using testing_support::WriteFile;

using testing_support::ProcessEnded;

class MisbehavingStage : public testing::Test {
 protected:
  // A pair whose middle stage is a fake one behaving as told, between two
  // real filters that pass each message on. Each pair gets its own folder
  // for the fake's pid and "received" files.
  std::filesystem::path AddPair(const std::string& mode, const std::string& behaviour) {
    const std::filesystem::path files = folder_.path() / mode;
    std::filesystem::create_directory(files);
    WriteFile(folder_.path() / (mode + ".mode"), "sed -u '' | '" + testing_support::SourceDir() +
                                                     "/tests/offline/fake_stage.py' " + behaviour + " '" +
                                                     files.string() + "' | sed -u ''\n");
    return files;
  }

  // A pair that passes each message on unchanged, quickly.
  void AddEchoPair(const std::string& mode) {
    WriteFile(folder_.path() / (mode + ".mode"), "sed -u '' | sed -u ''\n");
  }

  static std::vector<pid_t> Pids(const std::filesystem::path& files) {
    std::ifstream in(files / "pids");
    std::vector<pid_t> pids;
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
  }

  static void ExpectAllEnded(const std::filesystem::path& files) {
    for (pid_t pid : Pids(files)) EXPECT_TRUE(ProcessEnded(pid)) << "stage " << pid << " still runs";
  }

  // Waits for a positive event: the stage has read the message. A stage that
  // never gets that far fails the test here; the caller's stop then ends the
  // message, so the test goes on to its end rather than to ctest's limit.
  static void WaitForFile(const std::filesystem::path& file) {
    if (!testing_support::Eventually([&] { return std::filesystem::exists(file); }, 60s))
      ADD_FAILURE() << "the stage never read the message (no " << file << ")";
  }

  testing_support::TempDir folder_;
};

TEST_F(MisbehavingStage, EachFailureGivesNothingAndTheNextMessageWorks) {
  struct Case {
    std::string mode, behaviour;
  };
  const Case cases[] = {
      {"eng-deu", "hang"},         // never answers: the time bound
      {"eng-fra", "crash"},        // dies on a signal mid-message
      {"eng-ita", "flood"},        // writes without end: the output bound
      {"eng-por", "garbage"},      // answers with invalid UTF-8
      {"eng-cat", "no-nul"},       // answers, but never ends the answer
      {"eng-nld", "ignore-term"},  // never answers and ignores SIGTERM
  };
  std::map<std::string, std::filesystem::path> files;
  for (const Case& c : cases) files[c.mode] = AddPair(c.mode, c.behaviour);
  AddEchoPair("eng-spa");
  WriteFile(folder_.path() / "eng-swe.mode", "sed -u '' | tessavo-no-such-stage '/x.bin'\n");
  // Long enough for the fake to start on a busy machine: a stage that has not
  // read the message yet when the bound passes fails the same way, but tests less.
  offline::ApertiumEngine engine(folder_.path(), {.timeBound = 3s, .endGrace = 100ms});

  const offline::ApertiumPair* pass = engine.Find(L"en", L"es");
  ASSERT_TRUE(pass);
  for (const Case& c : cases) {
    const offline::ApertiumPair* bad = nullptr;
    for (const offline::ApertiumPair& pair : engine.Pairs())
      if (pair.mode == c.mode) bad = &pair;
    ASSERT_TRUE(bad) << c.mode;
    EXPECT_EQ(engine.Translate(*bad, L"Good morning *friend*"), std::nullopt) << c.behaviour;
    ExpectAllEnded(files[c.mode]);  // the fake, if it got as far as starting
    const auto next = engine.Translate(*pass, L"Good morning *friend*");
    ASSERT_TRUE(next) << "after " << c.behaviour;
    EXPECT_EQ(next->text, L"Good morning *friend*");
  }
  EXPECT_EQ(engine.Translate(*engine.Find(L"en", L"sv"), L"Good morning"), std::nullopt);
  EXPECT_EQ(engine.Translate(*pass, L"still working")->text, L"still working");
}

TEST_F(MisbehavingStage, ALateAnswerIsNeverTakenForTheNextMessage) {
  AddPair("eng-spa", "twice");
  offline::ApertiumEngine engine(folder_.path(), {.timeBound = 1h, .endGrace = 100ms});
  for (std::wstring_view text : {L"first", L"second", L"third", L"fourth"}) {
    const auto result = engine.Translate(engine.Pairs().at(0), text);
    if (result) {
      EXPECT_EQ(result->text, text);
    }
  }
}

TEST_F(MisbehavingStage, APipelineThatFailedStartsAgainForTheNextMessage) {
  const std::filesystem::path files = AddPair("eng-spa", "crash-once");
  offline::ApertiumEngine engine(folder_.path(), {.timeBound = 1h, .endGrace = 100ms});
  const offline::ApertiumPair& pair = engine.Pairs().at(0);
  EXPECT_EQ(engine.Translate(pair, L"first"), std::nullopt);
  EXPECT_EQ(engine.Translate(pair, L"second")->text, L"second");
  EXPECT_EQ(engine.Translate(pair, L"third")->text, L"third");
  EXPECT_EQ(Pids(files).size(), 2u) << "started once more, then kept alive";
}

TEST_F(MisbehavingStage, StopAllAndAStopRequestEndAHangingMessage) {
  const std::filesystem::path hang = AddPair("eng-spa", "ignore-term");
  const std::filesystem::path other = AddPair("spa-eng", "hang");
  offline::ApertiumEngine engine(folder_.path(), {.timeBound = 1h, .endGrace = 100ms});

  auto waiting = std::async(std::launch::async,
                            [&] { return engine.Translate(*engine.Find(L"en", L"es"), L"never answered"); });
  WaitForFile(hang / "received");
  engine.StopAll();
  EXPECT_EQ(waiting.get(), std::nullopt);
  ExpectAllEnded(hang);

  std::stop_source stop;
  auto stopped = std::async(std::launch::async, [&] {
    return engine.Translate(*engine.Find(L"es", L"en"), L"never answered", stop.get_token());
  });
  WaitForFile(other / "received");
  stop.request_stop();
  EXPECT_EQ(stopped.get(), std::nullopt);
  ExpectAllEnded(other);
}

// The language guess tries each pair into the target language, then each pair
// out of it. A pair that hangs uses up the one bound of the whole guess: the
// pairs after it are never started, and the guess gives up.
TEST_F(MisbehavingStage, TheLanguageGuessHasOneTimeBoundForAllItsPairs) {
  struct Case {
    const char* why;
    // Each mode and its behaviour; "echo" is a quick pair of real filters.
    // The guess takes them in this order: by the source language's name, the
    // pairs into English, then the pairs out of it.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> neverStarted;
    bool translated;
  };
  const Case cases[] = {
      {"nothing hangs: the guess is made", {{"fra-eng", "echo"}, {"eng-por", "echo"}}, {}, true},
      {"the first pair into the target hangs",
       {{"fra-eng", "hang"}, {"deu-eng", "pass"}, {"ita-eng", "pass"}, {"eng-por", "pass"}},
       {"deu-eng", "ita-eng", "eng-por"},
       false},
      {"the check that the message is not in English already hangs",
       {{"fra-eng", "echo"}, {"deu-eng", "echo"}, {"eng-ita", "ignore-term"}, {"eng-por", "pass"}},
       {"eng-por"},
       false},
  };
  for (const Case& c : cases) {
    {
      for (const auto& [mode, behaviour] : c.pairs)
        behaviour == "echo" ? AddEchoPair(mode) : static_cast<void>(AddPair(mode, behaviour));
      AddEchoPair("spa-eng");
      // Far from seconds: whether or not the hanging stage got as far as
      // reading the message, the bound is gone once it fails.
      offline::ApertiumEngine engine(folder_.path(), {.timeBound = 500ms, .endGrace = 100ms});

      const auto guessed = offline::TranslateReceived(engine, L"Bonjour mon ami", L"en", L"");
      EXPECT_EQ(guessed.has_value(), c.translated) << c.why;
      for (const std::string& mode : c.neverStarted)
        EXPECT_FALSE(std::filesystem::exists(folder_.path() / mode / "pids")) << c.why << ": " << mode;
      for (const auto& [mode, behaviour] : c.pairs) ExpectAllEnded(folder_.path() / mode);

      // The next message has a bound of its own.
      const auto known = offline::TranslateReceived(engine, L"hola amigo", L"en", L"es");
      ASSERT_TRUE(known) << c.why;
      EXPECT_EQ(known->result.text, L"hola amigo");
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      std::filesystem::remove_all(entry.path());
  }
}

// A message longer than the engine takes never reaches a stage; one at the
// bound does.
TEST_F(MisbehavingStage, AMessageOverTheLengthBoundIsNotTranslated) {
  const std::filesystem::path files = AddPair("eng-spa", "pass");
  offline::ApertiumEngine engine(folder_.path(), {.timeBound = 1h, .endGrace = 100ms, .longestMessage = 20});
  const offline::ApertiumPair& pair = engine.Pairs().at(0);
  const std::wstring atBound = L"Good morning friends";
  const std::wstring over = atBound + L"!";
  ASSERT_EQ(atBound.size(), 20u);

  EXPECT_TRUE(engine.TooLong(over));
  EXPECT_EQ(engine.Translate(pair, over), std::nullopt);
  EXPECT_EQ(offline::TranslateReceived(engine, over, L"es", L"en"), std::nullopt);
  EXPECT_EQ(offline::TranslateReceived(engine, over, L"es", L""), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(files / "pids")) << "a stage was started for it";

  EXPECT_FALSE(engine.TooLong(atBound));
  EXPECT_EQ(engine.Translate(pair, atBound)->text, atBound);
}

TEST_F(MisbehavingStage, TheEngineEndsItsPipelinesWhenItGoes) {
  const std::filesystem::path files = AddPair("eng-spa", "pass");
  {
    offline::ApertiumEngine engine(folder_.path());
    EXPECT_EQ(engine.Translate(engine.Pairs().at(0), L"kept alive")->text, L"kept alive");
    for (pid_t pid : Pids(files)) EXPECT_FALSE(ProcessEnded(pid));
  }
  ExpectAllEnded(files);
}

}  // namespace
