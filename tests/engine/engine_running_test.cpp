// The whole engine, headless: attached to the stand-in Skype client on the
// test's X display, translating through the stand-in web services, reporting
// to a recording front-end; and stopping within its bound whatever runs.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/recording_front_end.h"
#include "net/stand_in_environment.h"
#include "settings/settings_file.h"
#include "skype/skype_network.h"
#include "support/eventually.h"
#include "support/standin_skype.h"
#include "support/temp_dir.h"
#include "tools/mass_message.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using engine_testing::Recorder;
using testing_support::Eventually;

const auto* const theEnvironment = testing::AddGlobalTestEnvironment(new net_testing::StandInEnvironment());

class EngineTest : public testing::Test {
 protected:
  EngineTest() : skype(testing_support::SourceDir() + "/sim/skype/demo_scenario.json", home.path()) {}

  ~EngineTest() override {
    net_testing::theStandIn->Control("reset");
    if (!oldPath.empty()) ::setenv("PATH", oldPath.c_str(), 1);
  }

  // Builds and starts the engine as a front-end does, with `settings`
  // ("Key=value\n"...) in its settings file, and waits for the first contact
  // refresh.
  Engine& Start(const std::string& settings) {
    std::filesystem::create_directories(home.path() / "settings");
    testing_support::WriteFile(home.path() / "settings" / "TessavoVarenth.ini", settings);
    Engine::Options options;
    options.title = L"Title";
    options.statusHold = 50ms;
    options.updatePause = 1h;  // no update check in these tests
    options.speechFolder = home.path() / "speech";
    settings::Settings loaded;
    settings::LoadSettings(home.path() / "settings", loaded);
    engine = std::make_unique<Engine>(recorder, network, loaded, options);
    engine->Start();
    EXPECT_TRUE(skype.Ready());
    EXPECT_TRUE(Eventually([&] { return recorder.Connected(); }, 60s)) << "never attached";
    return *engine;
  }

  // One command to the stand-in client; its answer without the "ok ".
  std::string Client(const std::string& command) {
    const std::string reply = skype.Command(command);
    return reply.rfind("ok ", 0) == 0 ? reply.substr(3) : reply;
  }

  // A media player first on PATH that announces itself and plays for ten
  // minutes, whatever it is given.
  std::filesystem::path InstallEndlessPlayer() {
    const std::filesystem::path bin = home.path() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path pidFile = home.path() / "player.pid";
    testing_support::WriteFile(bin / "mplayer", "#!/bin/sh\necho $$ > '" + pidFile.string() + ".tmp'\nmv '" +
                                                    pidFile.string() + ".tmp' '" + pidFile.string() +
                                                    "'\nexec sleep 600\n");
    std::filesystem::permissions(bin / "mplayer", std::filesystem::perms::owner_all);
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.native() + ":" + oldPath).c_str(), 1);
    return pidFile;
  }

  testing_support::TempDir home;
  testing_support::StandInSkype skype;
  Recorder recorder;
  skype::SkypeNetwork network;
  std::unique_ptr<Engine> engine;
  std::string oldPath;
};

constexpr const char* kGoogleToGerman =
    "EnableTranslation=1\nTranslator=0\nSkypeIntegration=0\nGoogleFromLang=en\nGoogleToLang=de\n"
    "ShowFlags=1\nShowTranslit=0\nHideOriginalMessages=0\nTranslateIncoming=0\nEnableRobot=0\nSpeechVoice="
    "0\n";

TEST_F(EngineTest, TranslatesTheUsersMessageAndReportsWhatItDid) {
  Engine& e = Start(kGoogleToGerman);
  e.SetFlagCode(L"de");
  const std::string typed = Client("type alice Hello");
  const std::string translated = "Hello\\r\\n( (flag:de)  Hallo )";
  EXPECT_TRUE(Eventually([&] { return Client("body " + typed) == translated; }, 30s))
      << Client("body " + typed);

  // Everything went through the one front-end: the attach (the tables in
  // before the connection is said), the message in the log, and the title
  // back on the status line after its hold.
  EXPECT_EQ(recorder.Events(), (std::vector<std::wstring>{L"connecting", L"contacts changed", L"connected"}));
  EXPECT_TRUE(Eventually(
      [&] {
        const std::vector<std::wstring> statuses = recorder.Statuses();
        return !statuses.empty() && statuses.back() == L"Title";
      },
      10s));
  const std::vector<std::wstring> log = recorder.ChatLogLines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), L"out demo.user: Hello");

  EXPECT_TRUE(e.Close(Engine::Clock::now() + Engine::kCloseBound));
}

// Quitting never waits for a worker: a translation whose service never
// answers, a message being read aloud and a broadcast half done all end
// within the bound, and nothing of them reaches the chat afterwards.
TEST_F(EngineTest, StopEndsAHangingRequestAPlaybackAndABroadcastWithinTheBound) {
  const std::filesystem::path playerPid = InstallEndlessPlayer();
  net_testing::theStandIn->Control("misbehave?endpoint=google&mode=hang");
  Engine& e = Start(std::string(kGoogleToGerman) + "SpeechVoice=75\n");

  // Read aloud: a message from alice, spoken by the web voice, now playing.
  Client("deliver alice Buenas noches");
  ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(playerPid); }, 30s)) << "no playback started";
  const pid_t player = std::stoi(testing_support::ReadFile(playerPid));

  // Hanging: the user's own message waits for a translation that never comes.
  const std::string typed = Client("type alice Hello");
  ASSERT_TRUE(Eventually(
      [&] { return testing_support::ReadFile(net_testing::theLog).find("\"google\"") != std::string::npos; },
      30s))
      << "no translation request";

  // Half done: a broadcast to every contact, paced between recipients.
  tools::MassMessage broadcast{
      L"See you all", {L"alice", L"bruno", L"chen", L"dora", L"erik.sand"}, e.Contacts()};
  ASSERT_TRUE(e.Broadcast(broadcast));
  ASSERT_TRUE(Eventually([&] { return !recorder.ProgressSteps().empty(); }, 30s))
      << "the broadcast never began";

  EXPECT_TRUE(e.Close(Engine::Clock::now() + Engine::kCloseBound)) << "a worker outlived the bound";
  EXPECT_LT(recorder.ProgressSteps().back(), 100) << "the broadcast ran to its end";
  EXPECT_TRUE(testing_support::ProcessEnded(player)) << "the player still plays";
  EXPECT_EQ(Client("body " + typed), "Hello") << "the chat stays as it was";
  EXPECT_FALSE(e.Broadcast(broadcast)) << "a stopped engine takes no more work";
}

}  // namespace
}  // namespace engine
