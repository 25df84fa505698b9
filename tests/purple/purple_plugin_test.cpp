// The plugin in a real libpurple client (chat_client) talking through a real
// XMPP server: prosody, started on a free loopback port with a configuration
// and data folder of the test's own, its accounts registered with prosodyctl.
// The user's client loads the plugin; each partner's is a process of its own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "prosody_fixture.h"
#include "support/eventually.h"
#include "support/offline_modes.h"
#include "support/temp_dir.h"
#include "support/test_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Process;
using testing_support::TempDir;
using namespace purple_testing;

constexpr char kPrefs[] = "/plugins/core/tessavo-varenth/";

class PurplePluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"prosody", "prosodyctl"})
      if (!OnPath(program)) GTEST_SKIP() << program << " is not installed (scripts/bootstrap installs it)";
    if (::geteuid() == 0 && !OnPath("setpriv"))
      GTEST_SKIP() << "setpriv is needed to run prosody as its user";
    // libpurple then keeps its plugins mapped at exit, so that a leak report
    // of the sanitizer builds can name the code that leaked.
    ::setenv("PURPLE_LEAKCHECK_HELP", "1", 1);
    // The chat clients under LeakSanitizer leave thread-local storage alone:
    // libpurple's Tcl plugin loader can leave a stale thread-local block that
    // crashes the leak checker at exit (see tests/lsan.supp).
    if (const char* lsan = std::getenv("LSAN_OPTIONS");
        lsan != nullptr && std::string(lsan).find("use_tls") == std::string::npos)
      ::setenv("LSAN_OPTIONS", (std::string(lsan) + ":use_tls=0").c_str(), 1);
    server_ = std::make_unique<ProsodyServer>();
    ASSERT_TRUE(server_->Register("user", "pw-user"));
    ASSERT_TRUE(server_->Register("partner", "pw-partner"));
    ASSERT_TRUE(server_->Register("other", "pw-other"));
    ASSERT_TRUE(server_->Start()) << "prosody did not listen on port " << server_->port() << "\n"
                                  << server_->Log();
  }

  std::unique_ptr<ProsodyServer> server_;
};

std::string Pref(const std::string& assignment) { return kPrefs + assignment; }

TEST_F(PurplePluginTest, ReceivedMessageShowsTheOriginalThenItsTranslationAsASystemLine) {
  testing_support::ModesFolder modes({"eng-spa"});
  ::setenv("TESSAVO_APERTIUM_MODES", modes.path().c_str(), 1);
  ChatClient user(*server_, "user",
                  {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1"), "--pref", Pref("service=i:6"),
                   "--pref", Pref("incoming_to=s:es")});
  ASSERT_TRUE(user.WaitFor("plugin-loaded", 30s)) << user.Transcript();
  ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();

  ChatClient partner(*server_, "partner", {"--send", "user@localhost", "Good morning, my friend"});
  ASSERT_TRUE(partner.WaitFor("sent ", 30s)) << partner.Transcript();

  const std::optional<std::size_t> original = user.WaitFor("recv partner@localhost", 30s);
  ASSERT_TRUE(original) << user.Transcript();
  EXPECT_TRUE(user.Lines()[*original].ends_with(": Good morning, my friend")) << user.Transcript();
  const std::optional<std::size_t> translation = user.WaitFor("system: [partner@localhost]", 30s);
  ASSERT_TRUE(translation) << user.Transcript();
  EXPECT_GT(*translation, *original) << "the original shows first\n" << user.Transcript();
  EXPECT_EQ(user.Lines()[*translation], "system: [partner@localhost] Buenos días, mi amigo");

  EXPECT_TRUE(user.Quit(10s)) << "the client did not end after unloading the plugin\n" << user.Transcript();
}

// An English-Spanish pair, named by TESSAVO_APERTIUM_MODES, whose middle
// stage answers as tests/offline/fake_stage.py's `behaviour` says ("hang":
// reads a message and never answers; "gate": answers once `stage`/go exists)
// and whose last stage is sed running `script`. `stage` gets "received" once
// the middle stage read a message, and "pids" with each stage process started.
struct StagePair {
  explicit StagePair(const std::string& behaviour, const std::string& script = "") {
    fs::create_directory(stage);
    testing_support::WriteFile(modes.path() / "eng-spa.mode", "sed -u '' | '" + testing_support::SourceDir() +
                                                                  "/tests/offline/fake_stage.py' " +
                                                                  behaviour + " '" + stage.string() +
                                                                  "' | sed -u '" + script + "'\n");
    ::setenv("TESSAVO_APERTIUM_MODES", modes.path().c_str(), 1);
  }
  void Open() const { testing_support::WriteFile(stage / "go", ""); }
  void ExpectStagesEnded() const {
    std::ifstream pids(stage / "pids");
    int count = 0;
    for (pid_t pid; pids >> pid; ++count)
      EXPECT_TRUE(testing_support::ProcessEnded(pid)) << "the stage " << pid << " still runs";
    EXPECT_GT(count, 0);
  }

  TempDir modes;
  fs::path stage = modes.path() / "stage";
};

// Quitting the client while a translation hangs in its pipeline: the plugin
// unloads, the hanging stage is ended by its pid, the client ends normally,
// and no late result is written into the conversation.
TEST_F(PurplePluginTest, QuittingWithATranslationInProgressEndsItsStagesAndWritesNothing) {
  StagePair hanging("hang");
  const fs::path& stage = hanging.stage;
  ChatClient user(*server_, "user",
                  {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1"), "--pref", Pref("service=i:6"),
                   "--pref", Pref("incoming_to=s:es")});
  ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();
  ChatClient partner(*server_, "partner", {"--send", "user@localhost", "Good morning, my friend"});
  ASSERT_TRUE(user.WaitFor("recv partner@localhost", 30s)) << user.Transcript();
  ASSERT_TRUE(testing_support::Eventually([&] { return fs::exists(stage / "received"); }, 30s))
      << "the hanging stage never read the message";

  EXPECT_TRUE(user.Quit(30s)) << "the client did not end normally\n" << user.Transcript();
  for (const std::string& line : user.Lines()) EXPECT_FALSE(line.starts_with("system: [")) << line;
  hanging.ExpectStagesEnded();
}

// A web service chosen: the received message goes to the Google stand-in
// (every web client connects where TESSAVO_SERVICE_ADDRESS says), asking for
// a guessed source and the user's language, and its answer is shown.
// A received message goes to the chosen web service, from the buddy's
// language where it is set, and with the language detected by a service
// that detects it.
TEST_F(PurplePluginTest, WithAWebServiceTheReceivedMessageGoesToTheChosenService) {
  const struct {
    const char* name;
    const char* service;   // the `service` preference
    const char* language;  // the buddy's, or empty
    const char* endpoint;
    std::vector<std::string> query;  // parts of the request the stand-in logged
  } cases[] = {
      {"Google detects the language",
       "service=i:0",
       "",
       "google",
       {"[\"sl\", \"auto\"]", "[\"tl\", \"de\"]"}},
      // Yandex detects nothing: the buddy's language is the source.
      {"Yandex reads the buddy's language", "service=i:5", "en", "yandex", {"[\"lang\", \"en-de\"]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir web;
    const fs::path requests = web.path() / "requests.jsonl";
    Process standIn({"/usr/bin/python3", testing_support::SourceDir() + "/sim/web/web_services.py", "--port",
                     "0", "--log", requests.string(), "--no-apertium"});
    const std::optional<std::string> ready = standIn.ReadLine(20s);
    ASSERT_TRUE(ready && ready->starts_with("READY ")) << "the web stand-in did not start";
    ::setenv("TESSAVO_SERVICE_ADDRESS", ("127.0.0.1:" + ready->substr(6)).c_str(), 1);
    std::vector<std::string> arguments = {"--plugin", PluginFile(),    "--pref", Pref("incoming=b:1"),
                                          "--pref",   Pref(c.service), "--pref", Pref("incoming_to=s:de")};
    if (*c.language != '\0')
      arguments.insert(arguments.end(), {"--buddy", "partner@localhost",
                                         std::string("tessavo-varenth-language=") + c.language});
    ChatClient user(*server_, "user", arguments);
    ::unsetenv("TESSAVO_SERVICE_ADDRESS");
    ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();
    ChatClient partner(*server_, "partner", {"--send", "user@localhost", "Good morning"});

    const std::optional<std::size_t> translation = user.WaitFor("system: [partner@localhost]", 30s);
    ASSERT_TRUE(translation) << user.Transcript();
    EXPECT_EQ(user.Lines()[*translation], "system: [partner@localhost] Guten Morgen");
    const std::string log = testing_support::ReadFile(requests);
    EXPECT_NE(log.find(std::string("\"endpoint\": \"") + c.endpoint + "\""), std::string::npos) << log;
    for (const std::string& part : c.query) EXPECT_NE(log.find(part), std::string::npos) << log;
    EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
    EXPECT_TRUE(partner.Quit(10s)) << partner.Transcript();
  }
}

// A translation of a few thousand Cyrillic characters arrives whole, as
// several system lines each short enough for Pidgin's 4 KB line buffer,
// which would cut a longer one (mid-character). The pair here is a stand-in
// whose only stage turns each "data" into "данные".
TEST_F(PurplePluginTest, ALongCyrillicTranslationArrivesWholeInLinesPidginShowsWhole) {
  TempDir modes;
  testing_support::WriteFile(modes.path() / "eng-spa.mode", "sed -u 's/data/данные/g'\n");
  ::setenv("TESSAVO_APERTIUM_MODES", modes.path().c_str(), 1);
  ChatClient user(
      *server_, "user",
      {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1"), "--pref", Pref("service=i:6"), "--pref",
       Pref("incoming_to=s:es"), "--buddy", "partner@localhost", "tessavo-varenth-language=en"});
  ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();
  std::string message, translation;
  for (int i = 0; i < 500; ++i) {
    message += i == 0 ? "data" : " data";
    translation += i == 0 ? "данные" : " данные";
  }
  ChatClient partner(*server_, "partner", {"--send", "user@localhost", message});

  const std::string expected = "[partner@localhost] " + translation;
  std::string shown;
  int lines = 0;
  while (shown.size() < expected.size()) {
    const std::optional<std::size_t> line = user.WaitFor("system: ", 30s);
    ASSERT_TRUE(line) << "after " << shown.size() << " of " << expected.size() << " bytes\n"
                      << user.Transcript();
    const std::string text = user.Lines()[*line].substr(std::string("system: ").size());
    EXPECT_LT(text.size(), 4000u) << "longer than Pidgin shows whole";
    shown += text;
    ++lines;
    user.Forget(*line);
  }
  EXPECT_EQ(shown, expected);
  EXPECT_GT(lines, 1);
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
}

// A buddy's own language, kept in the buddy list: "00" means none of that
// buddy's messages are translated. The worker keeps the order of arrival, so
// the translation of a later message from someone else showing with none
// before it proves the first was left alone.
TEST_F(PurplePluginTest, ABuddyMarkedNeverTranslateIsLeftAlone) {
  testing_support::ModesFolder modes({"eng-spa"});
  ::setenv("TESSAVO_APERTIUM_MODES", modes.path().c_str(), 1);
  ChatClient user(
      *server_, "user",
      {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1"), "--pref", Pref("service=i:6"), "--pref",
       Pref("incoming_to=s:es"), "--buddy", "partner@localhost", "tessavo-varenth-language=00", "--buddy",
       "other@localhost", "tessavo-varenth-language=en"});
  ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();

  ChatClient partner(*server_, "partner", {"--send", "user@localhost", "Good morning"});
  ASSERT_TRUE(user.WaitFor("recv partner@localhost", 30s)) << user.Transcript();
  ChatClient other(*server_, "other", {"--send", "user@localhost", "Good night"});
  const std::optional<std::size_t> translation = user.WaitFor("system: [", 30s);
  ASSERT_TRUE(translation) << user.Transcript();
  // Apertium's words for it ("Noche buena") are its own business here.
  EXPECT_TRUE(user.Lines()[*translation].starts_with("system: [other@localhost] ")) << user.Transcript();
  EXPECT_EQ(user.Lines()[*translation].find("Good night"), std::string::npos) << user.Transcript();
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
}

// The buddy's menu entry asks for its language among the contact languages;
// the answer is kept on the buddy, and "As the plugin's settings say" takes
// it away again.
TEST_F(PurplePluginTest, ABuddysLanguageIsChosenFromItsMenu) {
  struct Case {
    const char* label;
    const char* before;  // the buddy's setting beforehand, or nullptr
    const char* after;
  };
  const Case cases[] = {{"Don't translate", nullptr, "00"},
                        {"Spanish", "tessavo-varenth-language=00", "es"},
                        {"As the plugin's settings say", "tessavo-varenth-language=de", "(none)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> arguments{"--plugin", PluginFile(), "--buddy", "partner@localhost"};
    if (c.before != nullptr) arguments.push_back(c.before);
    arguments.insert(arguments.end(), {"--choose-language", "partner@localhost", c.label});
    ChatClient user(*server_, "user", arguments);
    const std::optional<std::size_t> chosen = user.WaitFor("buddy-language", 30s);
    ASSERT_TRUE(chosen) << user.Transcript();
    EXPECT_EQ(user.Lines()[*chosen], std::string("buddy-language partner@localhost: ") + c.after)
        << user.Transcript();
    EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
  }
}

// OK pressed on the language dialog without touching its list keeps the
// buddy's language: Pidgin shows the field's default but answers with its
// value, which it sets only when the user picks another entry.
TEST_F(PurplePluginTest, ABuddysLanguageDialogAnsweredAsShownKeepsTheLanguage) {
  struct Case {
    const char* before;  // the buddy's setting beforehand, or nullptr
    const char* after;
  };
  const Case cases[] = {
      {"tessavo-varenth-language=00", "00"}, {"tessavo-varenth-language=de", "de"}, {nullptr, "(none)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    std::vector<std::string> arguments{"--plugin", PluginFile(), "--buddy", "partner@localhost"};
    if (c.before != nullptr) arguments.push_back(c.before);
    arguments.insert(arguments.end(), {"--keep-language", "partner@localhost"});
    ChatClient user(*server_, "user", arguments);
    const std::optional<std::size_t> kept = user.WaitFor("buddy-language", 30s);
    ASSERT_TRUE(kept) << user.Transcript();
    EXPECT_EQ(user.Lines()[*kept], std::string("buddy-language partner@localhost: ") + c.after)
        << user.Transcript();
    EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
  }
}

// The web stand-in on a free port, logging the requests it answers; every
// web client started while TESSAVO_SERVICE_ADDRESS names it connects to it.
class WebStandIn {
 public:
  explicit WebStandIn(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{"/usr/bin/python3",
                                  testing_support::SourceDir() + "/sim/web/web_services.py",
                                  "--port",
                                  "0",
                                  "--log",
                                  log_.string(),
                                  "--no-apertium"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    process_ = std::make_unique<Process>(argv);
    const std::optional<std::string> ready = process_->ReadLine(20s);
    if (ready && ready->starts_with("READY ")) address_ = "127.0.0.1:" + ready->substr(6);
  }
  const std::string& address() const { return address_; }
  std::string Requests() const { return fs::exists(log_) ? testing_support::ReadFile(log_) : ""; }

 private:
  TempDir dir_;
  fs::path log_ = dir_.path() / "requests.jsonl";
  std::string address_;
  std::unique_ptr<Process> process_;
};

// Starts the user's client with the plugin and `prefs`, sending `messages` to
// the partner once signed in; the partner must be signed in first (the server
// keeps no messages for the absent).
std::unique_ptr<ChatClient> UserSending(const ProsodyServer& server, const std::vector<std::string>& prefs,
                                        const std::vector<std::string>& messages) {
  std::vector<std::string> extra{"--plugin", PluginFile()};
  for (const std::string& pref : prefs) extra.insert(extra.end(), {"--pref", Pref(pref)});
  for (const std::string& message : messages)
    extra.insert(extra.end(), {"--send", "partner@localhost", message});
  return std::make_unique<ChatClient>(server, "user", extra);
}

// A fresh profile translates nothing, so nothing leaves the machine, and its
// service is Apertium even where no pair is installed; the preferences say so.
TEST_F(PurplePluginTest, AFreshProfileTranslatesNothingAndSaysSo) {
  testing_support::ModesFolder none;
  ::setenv("TESSAVO_APERTIUM_MODES", none.path().c_str(), 1);
  ChatClient user(*server_, "user", {"--plugin", PluginFile(), "--show-prefs"});
  ASSERT_TRUE(user.WaitFor("plugin-loaded", 30s)) << user.Transcript();
  for (const char* expected : {"incoming: 0", "outgoing: 0", "service: 6"}) {
    const std::optional<std::size_t> line = user.WaitFor(std::string("pref ") + kPrefs + expected, 10s);
    EXPECT_TRUE(line) << expected << "\n" << user.Transcript();
  }
  const std::optional<std::size_t> text = user.WaitFor("pref-text: ", 10s);
  ASSERT_TRUE(text) << user.Transcript();
  EXPECT_EQ(user.Lines()[*text],
            "pref-text: Received messages: not translated. Sent messages: not translated.");
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
}

// Received messages turned on with Apertium missing: the default service
// sends nothing to the web, and the conversation says once why nothing is
// translated.
TEST_F(PurplePluginTest, WithoutApertiumReceivedMessagesStayOnTheMachineAndTheUserIsToldOnce) {
  testing_support::ModesFolder none;
  ::setenv("TESSAVO_APERTIUM_MODES", none.path().c_str(), 1);
  WebStandIn web;
  ASSERT_FALSE(web.address().empty()) << "the web stand-in did not start";
  ::setenv("TESSAVO_SERVICE_ADDRESS", web.address().c_str(), 1);
  ChatClient user(*server_, "user", {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1")});
  ::unsetenv("TESSAVO_SERVICE_ADDRESS");
  ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();
  ChatClient partner(*server_, "partner",
                     {"--send", "user@localhost", "Good morning", "--send", "user@localhost", "Good night"});
  for (int i = 0; i < 2; ++i) {
    const std::optional<std::size_t> line = user.WaitFor("recv partner@localhost", 30s);
    ASSERT_TRUE(line) << user.Transcript();
    user.Forget(*line);
  }
  ASSERT_TRUE(user.WaitFor("system: Received messages are not translated: Apertium is not installed", 10s))
      << user.Transcript();
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
  int told = 0;
  for (const std::string& line : user.Lines()) told += line.starts_with("system: ") ? 1 : 0;
  EXPECT_EQ(told, 1) << user.Transcript();
  EXPECT_EQ(web.Requests(), "") << "a received message went to a web service";
}

// In a group chat the others' messages are translated into the user's
// language, each as a system line in the room; the user's own, which the
// room repeats, is not.
TEST_F(PurplePluginTest, AGroupChatsMessagesAreTranslatedButNotTheUsersOwn) {
  testing_support::ModesFolder modes({"eng-spa"});
  ::setenv("TESSAVO_APERTIUM_MODES", modes.path().c_str(), 1);
  const std::string room = "lounge@conference.localhost";
  ChatClient user(*server_, "user",
                  {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1"), "--pref", Pref("service=i:6"),
                   "--pref", Pref("incoming_to=s:es"), "--join", room, "Good night"});
  ASSERT_TRUE(user.WaitFor("joined " + room, 30s)) << user.Transcript();
  ChatClient partner(*server_, "partner", {"--join", room, "Good morning"});
  ASSERT_TRUE(partner.WaitFor("joined " + room, 30s)) << partner.Transcript();

  const std::optional<std::size_t> translation = user.WaitFor("system: [", 30s);
  ASSERT_TRUE(translation) << user.Transcript();
  EXPECT_EQ(user.Lines()[*translation], "system: [partner] Buenos días") << user.Transcript();
  // The worker keeps the order of arrival: the user's own line, said first,
  // would have shown its translation before the partner's.
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
  for (const std::string& line : user.Lines())
    EXPECT_EQ(line.find("Buenas noches"), std::string::npos) << "the user's own message was translated";
}

// The room's history, replayed to the user on joining (delayed messages), was
// said before the user came: it is not translated. The worker keeps the order
// of arrival, so a translation of the history would show before the one of
// the message said after the user joined.
TEST_F(PurplePluginTest, ARoomsHistoryIsNotTranslated) {
  testing_support::ModesFolder modes({"eng-spa"});
  ::setenv("TESSAVO_APERTIUM_MODES", modes.path().c_str(), 1);
  const std::string room = "lounge@conference.localhost";
  ChatClient partner(*server_, "partner", {"--join", room, "Good night"});
  ASSERT_TRUE(partner.WaitFor("joined " + room, 30s)) << partner.Transcript();
  ChatClient user(*server_, "user",
                  {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1"), "--pref", Pref("service=i:6"),
                   "--pref", Pref("incoming_to=s:es"), "--join", room});
  ASSERT_TRUE(user.WaitFor("joined " + room, 30s)) << user.Transcript();
  ASSERT_TRUE(user.WaitFor("recv partner: Good night", 30s)) << "no history was replayed\n"
                                                             << user.Transcript();
  ChatClient other(*server_, "other", {"--join", room, "Good morning"});

  const std::optional<std::size_t> translation = user.WaitFor("system: [", 30s);
  ASSERT_TRUE(translation) << user.Transcript();
  EXPECT_EQ(user.Lines()[*translation], "system: [other] Buenos días") << user.Transcript();
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
}

// A nick is whatever its speaker chose: one equal to a buddy's name borrows
// neither that buddy's "Don't translate" nor its alias.
TEST_F(PurplePluginTest, ARoomNickThatNamesABuddyIsStillTranslatedUnderItsNick) {
  testing_support::ModesFolder modes({"eng-spa"});
  ::setenv("TESSAVO_APERTIUM_MODES", modes.path().c_str(), 1);
  const std::string room = "lounge@conference.localhost";
  // The partner's nick in the room is "partner", the name of this buddy.
  ChatClient user(*server_, "user",
                  {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1"), "--pref", Pref("service=i:6"),
                   "--pref", Pref("incoming_to=s:es"), "--buddy", "partner", "tessavo-varenth-language=00",
                   "--buddy-alias", "partner", "My Boss", "--join", room});
  ASSERT_TRUE(user.WaitFor("joined " + room, 30s)) << user.Transcript();
  ChatClient partner(*server_, "partner", {"--join", room, "Good morning"});

  const std::optional<std::size_t> translation = user.WaitFor("system: [", 30s);
  ASSERT_TRUE(translation) << user.Transcript();
  EXPECT_EQ(user.Lines()[*translation], "system: [partner] Buenos días") << user.Transcript();
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
}

// The account's proxy carries the web services' requests too: with a SOCKS5
// proxy that wants a password set on the user's account, the translation
// arrives and the proxy reports having connected to the web stand-in.
TEST_F(PurplePluginTest, TheWebServiceIsReachedThroughTheAccountsProxy) {
  if (!OnPath("microsocks")) GTEST_SKIP() << "microsocks is not installed (scripts/bootstrap installs it)";
  const int socksPort = FreeLoopbackPort();
  TempDir proxyDir;
  Process proxy(
      {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(socksPort), "-u", "tv", "-P", "secret"},
      Process::Options{.stderrFile = (proxyDir.path() / "log").string()});
  WebStandIn web;
  ASSERT_FALSE(web.address().empty()) << "the web stand-in did not start";
  ::setenv("TESSAVO_SERVICE_ADDRESS", web.address().c_str(), 1);
  ChatClient user(
      *server_, "user",
      {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1"), "--pref", Pref("service=i:0"), "--pref",
       Pref("incoming_to=s:de"), "--socks5", std::to_string(socksPort), "tv", "secret"});
  ::unsetenv("TESSAVO_SERVICE_ADDRESS");
  ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();
  ChatClient partner(*server_, "partner", {"--send", "user@localhost", "Good morning"});

  const std::optional<std::size_t> translation = user.WaitFor("system: [partner@localhost]", 30s);
  ASSERT_TRUE(translation) << user.Transcript();
  EXPECT_EQ(user.Lines()[*translation], "system: [partner@localhost] Guten Morgen");
  const std::string standInPort = web.address().substr(web.address().rfind(':'));
  EXPECT_NE(testing_support::ReadFile(proxyDir.path() / "log").find(standInPort), std::string::npos)
      << "the proxy was not asked for the web service:\n"
      << testing_support::ReadFile(proxyDir.path() / "log");
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
}

// An account proxy of libpurple's Tor kind is SOCKS5 with the service's host
// name handed to the proxy: nothing is looked up on this machine, and the
// request is not made directly. The stand-in proxy alone knows the name the
// service is reached by, and logs how each request named its host.
TEST_F(PurplePluginTest, ATorProxyCarriesTheRequestWithTheServicesNameForTheProxyToResolve) {
  TempDir proxyDir;
  const fs::path proxyLog = proxyDir.path() / "requests";
  Process proxy({"/usr/bin/python3", testing_support::SourceDir() + "/tests/purple/socks5_stand_in.py",
                 "--log", proxyLog.string(), "--name", "translate.tor-only.test=127.0.0.1"});
  const std::optional<std::string> ready = proxy.ReadLine(20s);
  ASSERT_TRUE(ready && ready->starts_with("READY ")) << "the SOCKS5 stand-in did not start";
  WebStandIn web;
  ASSERT_FALSE(web.address().empty()) << "the web stand-in did not start";
  const std::string webPort = web.address().substr(web.address().rfind(':') + 1);
  ::setenv("TESSAVO_SERVICE_ADDRESS", ("translate.tor-only.test:" + webPort).c_str(), 1);
  ChatClient user(
      *server_, "user",
      {"--plugin", PluginFile(), "--pref", Pref("incoming=b:1"), "--pref", Pref("service=i:0"), "--pref",
       Pref("incoming_to=s:de"), "--socks5", ready->substr(6), "", "", "--proxy-type", "5"});
  ::unsetenv("TESSAVO_SERVICE_ADDRESS");
  ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();
  ChatClient partner(*server_, "partner", {"--send", "user@localhost", "Good morning"});

  const std::optional<std::size_t> translation = user.WaitFor("system: [partner@localhost]", 30s);
  ASSERT_TRUE(translation) << user.Transcript() << testing_support::ReadFile(proxyLog);
  EXPECT_EQ(user.Lines()[*translation], "system: [partner@localhost] Guten Morgen");
  EXPECT_NE(testing_support::ReadFile(proxyLog).find("3 translate.tor-only.test " + webPort + "\n"),
            std::string::npos)
      << "the proxy was not handed the service's name:\n"
      << testing_support::ReadFile(proxyLog);
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
}

// An account proxy of a kind the plugin cannot use (here a number libpurple
// does not know, as a later libpurple may add; set while connected): no web
// request at all, rather than one around the proxy. A sent message goes as
// typed and says why; received ones say it once in their conversation.
TEST_F(PurplePluginTest, AnAccountProxyThePluginCannotUseSendsNothingToTheWebAndSaysWhy) {
  WebStandIn web;
  ASSERT_FALSE(web.address().empty()) << "the web stand-in did not start";
  ::setenv("TESSAVO_SERVICE_ADDRESS", web.address().c_str(), 1);
  ChatClient partner(*server_, "partner", {});
  ASSERT_TRUE(partner.WaitFor("signed-on", 30s)) << partner.Transcript();
  ChatClient user(
      *server_, "user",
      {"--plugin", PluginFile(), "--retype-proxy", "42", "--pref", Pref("outgoing=b:1"), "--pref",
       Pref("incoming=b:1"), "--pref", Pref("service=i:0"), "--pref", Pref("from=s:en"), "--pref",
       Pref("to=s:de"), "--pref", Pref("incoming_to=s:de"), "--send", "partner@localhost", "Hello"});
  ::unsetenv("TESSAVO_SERVICE_ADDRESS");
  const std::string why = "the account proxy is of a kind the plugin cannot use (libpurple type 42)";

  const std::optional<std::size_t> sent = partner.WaitFor("recv user@localhost", 30s);
  ASSERT_TRUE(sent) << partner.Transcript() << user.Transcript();
  EXPECT_EQ(partner.Lines()[*sent], "recv user@localhost/test: Hello");
  EXPECT_TRUE(user.WaitFor("system: Sent untranslated: " + why, 30s)) << user.Transcript();

  ChatClient other(*server_, "other",
                   {"--send", "user@localhost", "Good morning", "--send", "user@localhost", "Good night"});
  for (int i = 0; i < 2; ++i) {
    const std::optional<std::size_t> line = user.WaitFor("recv other@localhost", 30s);
    ASSERT_TRUE(line) << user.Transcript();
    user.Forget(*line);
  }
  const std::optional<std::size_t> told =
      user.WaitFor("system: Received messages are not translated: " + why, 10s);
  ASSERT_TRUE(told) << user.Transcript();
  user.Forget(*told);
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
  EXPECT_FALSE(user.WaitFor("system: Received", 0ms)) << "said more than once\n" << user.Transcript();
  EXPECT_EQ(web.Requests(), "") << "a web service was asked around the account's proxy";
}

// Outgoing through Apertium: the partner receives the original and, on a line
// of its own, the translation; no word goes to a web service. Three messages
// sent at once arrive in the order typed although each waits for its
// translation.
TEST_F(PurplePluginTest, SentMessagesArriveTranslatedByApertiumInTheOrderTyped) {
  testing_support::ModesFolder modes({"eng-spa"});
  ::setenv("TESSAVO_APERTIUM_MODES", modes.path().c_str(), 1);
  WebStandIn web;
  ASSERT_FALSE(web.address().empty()) << "the web stand-in did not start";
  ::setenv("TESSAVO_SERVICE_ADDRESS", web.address().c_str(), 1);
  ChatClient partner(*server_, "partner", {});
  ASSERT_TRUE(partner.WaitFor("signed-on", 30s)) << partner.Transcript();
  std::unique_ptr<ChatClient> user = UserSending(
      *server_, {"outgoing=b:1", "incoming=b:0", "service=i:6", "from=s:en", "to=s:es", "mode=i:0"},
      {"Good morning", "Good night", "My friend &amp; <b>you</b>"});
  ::unsetenv("TESSAVO_SERVICE_ADDRESS");
  ASSERT_TRUE(user->WaitFor("signed-on", 30s)) << user->Transcript();

  std::vector<std::string> received;
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::size_t> line = partner.WaitFor("recv user@localhost", 30s);
    ASSERT_TRUE(line) << "only " << i << " messages arrived\n" << partner.Transcript();
    received.push_back(partner.Lines()[*line]);
    partner.Forget(*line);
  }
  // Plain messages arrive with the line break written as <BR>.
  const std::string from = "recv user@localhost/test: ";
  EXPECT_EQ(received[0], from + "Good morning<BR>( Buenos días )") << partner.Transcript();
  EXPECT_TRUE(received[1].starts_with(from + "Good night<BR>( ")) << partner.Transcript();
  // The text of the markup translated and escaped again: libpurple sends the
  // rich-text form only of markup that parses, so its arrival shows that what
  // went out was well-formed, the user's bold kept.
  EXPECT_NE(received[2].find("<p>My friend &amp; <span style='font-weight: bold;'>you</span>"
                             "<br/>( Mi amigo &amp; tú )</p>"),
            std::string::npos)
      << partner.Transcript();
  EXPECT_TRUE(user->Quit(10s)) << user->Transcript();
  // Nothing said but that each was being translated.
  for (const std::string& line : user->Lines())
    EXPECT_TRUE(!line.starts_with("system:") || line.starts_with("system: Translating: ")) << line;
  EXPECT_EQ(web.Requests(), "") << "the offline service sent something to the web";
}

// A web service that closes the connection: each message goes as typed, once,
// and the user's conversation says why. Messages reach the partner in the
// order sent, so a second copy of the first would show before the second.
// Outgoing through each web service: its own exchange, as the program sends
// it (Google's request checked in detail), from the user's language into the
// buddy's; the partner receives the original with the translation.
TEST_F(PurplePluginTest, SentThroughTheChosenWebServiceAsTheProgramAsks) {
  struct Case {
    int service;
    const char* endpoint;
  };
  for (const Case& c : {Case{0, "google"}, Case{2, "bing"}, Case{5, "yandex"}}) {
    SCOPED_TRACE(c.endpoint);
    WebStandIn web;
    ASSERT_FALSE(web.address().empty()) << "the web stand-in did not start";
    ::setenv("TESSAVO_SERVICE_ADDRESS", web.address().c_str(), 1);
    ChatClient partner(*server_, "partner", {});
    ASSERT_TRUE(partner.WaitFor("signed-on", 30s)) << partner.Transcript();
    std::unique_ptr<ChatClient> user =
        UserSending(*server_,
                    {"outgoing=b:1", "incoming=b:0", "service=i:" + std::to_string(c.service), "from=s:en",
                     "to=s:de", "mode=i:0"},
                    {"Hello"});
    ::unsetenv("TESSAVO_SERVICE_ADDRESS");

    const std::optional<std::size_t> line = partner.WaitFor("recv user@localhost", 30s);
    ASSERT_TRUE(line) << partner.Transcript() << user->Transcript();
    EXPECT_EQ(partner.Lines()[*line], "recv user@localhost/test: Hello<BR>( Hallo )") << partner.Transcript();
    const std::string requests = web.Requests();
    EXPECT_NE(requests.find(std::string("\"endpoint\": \"") + c.endpoint + "\""), std::string::npos)
        << requests;
    if (c.service == 0) {
      for (const char* part : {"\"path\": \"/translate_a/single\"", "[\"q\", \"Hello\"]", "[\"sl\", \"en\"]",
                               "[\"tl\", \"de\"]", "[\"Host\", \"translate.google.com\"]"})
        EXPECT_NE(requests.find(part), std::string::npos) << part << " not in\n" << requests;
    }
    EXPECT_TRUE(user->Quit(10s)) << user->Transcript();
    EXPECT_TRUE(partner.Quit(10s)) << partner.Transcript();
  }
}

TEST_F(PurplePluginTest, WhenTheServiceFailsTheOriginalIsSentAndTheUserToldWhy) {
  WebStandIn web({"--misbehave", "google=close"});
  ASSERT_FALSE(web.address().empty()) << "the web stand-in did not start";
  ::setenv("TESSAVO_SERVICE_ADDRESS", web.address().c_str(), 1);
  ChatClient partner(*server_, "partner", {});
  ASSERT_TRUE(partner.WaitFor("signed-on", 30s)) << partner.Transcript();
  std::unique_ptr<ChatClient> user = UserSending(
      *server_, {"outgoing=b:1", "incoming=b:0", "service=i:0", "from=s:en", "to=s:de", "mode=i:1"},
      {"Good morning", "Good night"});
  ::unsetenv("TESSAVO_SERVICE_ADDRESS");

  for (const char* text : {"Good morning", "Good night"}) {
    const std::optional<std::size_t> line = partner.WaitFor("recv user@localhost", 30s);
    ASSERT_TRUE(line) << partner.Transcript() << user->Transcript();
    EXPECT_EQ(partner.Lines()[*line], std::string("recv user@localhost/test: ") + text)
        << partner.Transcript();
    partner.Forget(*line);
  }
  const std::optional<std::size_t> reason = user->WaitFor("system: Sent untranslated: ", 30s);
  ASSERT_TRUE(reason) << user->Transcript();
  EXPECT_NE(user->Lines()[*reason].find("web service"), std::string::npos) << user->Transcript();
  EXPECT_NE(web.Requests().find("\"endpoint\": \"google\""), std::string::npos)
      << "the service was never asked\n"
      << web.Requests();
  EXPECT_TRUE(user->Quit(10s)) << user->Transcript();
}

// However the service misbehaves, a message the user typed waits no longer
// than its deadline (held_seconds): then it goes as typed, once, and the
// conversation says why.
TEST_F(PurplePluginTest, ATypedMessageGoesAsTypedAtItsDeadlineWhateverTheServiceDoes) {
  for (const char* misbehaviour : {"google=hang", "google=stall"}) {
    SCOPED_TRACE(misbehaviour);
    WebStandIn web({"--misbehave", misbehaviour});
    ASSERT_FALSE(web.address().empty()) << "the web stand-in did not start";
    ::setenv("TESSAVO_SERVICE_ADDRESS", web.address().c_str(), 1);
    ChatClient partner(*server_, "partner", {});
    ASSERT_TRUE(partner.WaitFor("signed-on", 30s)) << partner.Transcript();
    std::unique_ptr<ChatClient> user = UserSending(
        *server_, {"outgoing=b:1", "incoming=b:0", "service=i:0", "from=s:en", "to=s:de", "held_seconds=i:1"},
        {"Good morning"});
    ::unsetenv("TESSAVO_SERVICE_ADDRESS");

    const std::optional<std::size_t> line = partner.WaitFor("recv user@localhost", 30s);
    ASSERT_TRUE(line) << partner.Transcript() << user->Transcript();
    EXPECT_EQ(partner.Lines()[*line], "recv user@localhost/test: Good morning") << partner.Transcript();
    EXPECT_TRUE(user->WaitFor("system: Sent untranslated: the translation took longer than 1 s", 10s))
        << user->Transcript();
    EXPECT_NE(web.Requests().find("\"endpoint\": \"google\""), std::string::npos) << web.Requests();
    EXPECT_TRUE(user->Quit(10s)) << user->Transcript();
    // Once: nothing more reached the partner.
    partner.Forget(*line);
    EXPECT_FALSE(partner.WaitFor("recv user@localhost", 1s)) << partner.Transcript();
    EXPECT_TRUE(partner.Quit(10s)) << partner.Transcript();
  }
}

// A web service that never answers: the translation is done off the client's
// main loop, so a GLib timer there keeps firing for as long as the request
// hangs, and quitting then ends the client normally.
TEST_F(PurplePluginTest, AHangingServiceLeavesTheMainLoopRunning) {
  WebStandIn web({"--misbehave", "google=hang"});
  ASSERT_FALSE(web.address().empty()) << "the web stand-in did not start";
  ::setenv("TESSAVO_SERVICE_ADDRESS", web.address().c_str(), 1);
  ChatClient user(*server_, "user",
                  {"--plugin", PluginFile(), "--tick", "--pref", Pref("incoming=b:1"), "--pref",
                   Pref("service=i:0"), "--pref", Pref("incoming_to=s:de")});
  ::unsetenv("TESSAVO_SERVICE_ADDRESS");
  ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();
  ChatClient partner(*server_, "partner", {"--send", "user@localhost", "Good morning"});
  ASSERT_TRUE(user.WaitFor("recv partner@localhost", 30s)) << user.Transcript();
  ASSERT_TRUE(testing_support::Eventually(
      [&] { return web.Requests().find("\"endpoint\": \"google\"") != std::string::npos; }, 30s))
      << "the service was never asked\n"
      << user.Transcript();

  // Twenty ticks of the client's 100 ms timer while the request hangs (it
  // never ends by itself): a main loop waiting for it would fire none. Ticks
  // stamped before the request was seen hanging do not count; the client
  // stamps them with CLOCK_MONOTONIC, which this process shares.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const double hanging = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
  std::vector<double> ticks;
  while (ticks.size() < 20) {
    const std::optional<std::size_t> line = user.WaitFor("tick ", 5s);
    ASSERT_TRUE(line) << "the timer stopped firing after " << ticks.size() << " ticks\n" << user.Transcript();
    const double stamp = std::stod(user.Lines()[*line].substr(5));
    if (stamp >= hanging) ticks.push_back(stamp);
    user.Forget(*line);
  }
  for (const std::string& line : user.Lines())
    EXPECT_FALSE(line.starts_with("system: [")) << "the hanging request gave a translation: " << line;

  EXPECT_TRUE(user.Quit(10s)) << "the client did not end normally\n" << user.Transcript();
}

// Quitting while a sent message is held (its translation hangs): the message
// goes to the partner as typed, once, before the connection closes, and the
// hanging stage is ended.
TEST_F(PurplePluginTest, QuittingWithASentMessageHeldSendsItAsTyped) {
  StagePair hanging("hang");
  const fs::path& stage = hanging.stage;
  ChatClient partner(*server_, "partner", {});
  ASSERT_TRUE(partner.WaitFor("signed-on", 30s)) << partner.Transcript();
  std::unique_ptr<ChatClient> user = UserSending(
      *server_, {"outgoing=b:1", "incoming=b:0", "service=i:6", "from=s:en", "to=s:es"}, {"Good morning"});
  ASSERT_TRUE(testing_support::Eventually([&] { return fs::exists(stage / "received"); }, 30s))
      << "the hanging stage never read the message\n"
      << user->Transcript();
  EXPECT_FALSE(partner.WaitFor("recv ", 0ms)) << "sent before its translation\n" << partner.Transcript();

  EXPECT_TRUE(user->Quit(30s)) << "the client did not end normally\n" << user->Transcript();
  const std::optional<std::size_t> line = partner.WaitFor("recv user@localhost", 30s);
  ASSERT_TRUE(line) << "the held message was lost\n" << partner.Transcript() << user->Transcript();
  EXPECT_EQ(partner.Lines()[*line], "recv user@localhost/test: Good morning");
  hanging.ExpectStagesEnded();
}

// Everything libpurple logged under a client's folder, all files together.
std::string Logs(const ChatClient& client) {
  std::string all;
  const fs::path logs = client.dir() / "logs";
  if (!fs::exists(logs)) return all;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(logs))
    if (entry.is_regular_file()) all += testing_support::ReadFile(entry.path());
  return all;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// A message held for its translation is in the user's conversation at once,
// marked as being translated, while the partner has nothing yet. The mark is
// not logged: the conversation's log (libpurple's, as text) gets the message
// once, as it went out.
TEST_F(PurplePluginTest, AHeldMessageShowsAtOnceAsBeingTranslatedAndIsLoggedOnceAsSent) {
  StagePair pair("gate", "s/Good morning/Buenos días/");
  ChatClient partner(*server_, "partner", {});
  ASSERT_TRUE(partner.WaitFor("signed-on", 30s)) << partner.Transcript();
  ChatClient user(*server_, "user", {"--plugin",    PluginFile(),
                                     "--pref",      "/purple/logging/log_ims=b:1",
                                     "--pref",      "/purple/logging/format=s:txt",
                                     "--pref",      Pref("outgoing=b:1"),
                                     "--pref",      Pref("incoming=b:0"),
                                     "--pref",      Pref("service=i:6"),
                                     "--pref",      Pref("from=s:en"),
                                     "--pref",      Pref("to=s:es"),
                                     "--pref",      Pref("mode=i:0"),
                                     "--send",      "partner@localhost",
                                     "Good morning"});

  const std::optional<std::size_t> marked = user.WaitFor("system: Translating: ", 30s);
  ASSERT_TRUE(marked) << user.Transcript();
  EXPECT_EQ(user.Lines()[*marked], "system: Translating: Good morning");
  ASSERT_TRUE(testing_support::Eventually([&] { return fs::exists(pair.stage / "received"); }, 30s))
      << "the translation never started\n"
      << user.Transcript();
  EXPECT_FALSE(partner.WaitFor("recv ", 0ms)) << "sent before its translation\n" << partner.Transcript();

  pair.Open();
  const std::optional<std::size_t> received = partner.WaitFor("recv user@localhost", 30s);
  ASSERT_TRUE(received) << partner.Transcript() << user.Transcript();
  EXPECT_EQ(partner.Lines()[*received], "recv user@localhost/test: Good morning<BR>( Buenos días )");
  const std::optional<std::size_t> out = user.WaitFor("out: ", 30s);
  ASSERT_TRUE(out) << user.Transcript();
  EXPECT_GT(*out, *marked) << user.Transcript();
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();

  const std::string log = Logs(user);
  EXPECT_EQ(Occurrences(log, "Good morning"), 1u) << log;
  EXPECT_EQ(Occurrences(log, "Buenos días"), 1u) << log;
  EXPECT_EQ(log.find("Translating"), std::string::npos) << log;
}

// The account drops while a sent message waits for its translation, and the
// translation comes while it is offline: the message is kept, and reaches the
// partner, translated, once the account is connected again.
TEST_F(PurplePluginTest, AMessageHeldWhenTheAccountDropsGoesOnceItIsConnectedAgain) {
  StagePair pair("gate", "s/Good morning/Buenos días/");
  ChatClient partner(*server_, "partner", {});
  ASSERT_TRUE(partner.WaitFor("signed-on", 30s)) << partner.Transcript();
  std::unique_ptr<ChatClient> user = UserSending(
      *server_, {"outgoing=b:1", "incoming=b:0", "service=i:6", "from=s:en", "to=s:es", "mode=i:1"},
      {"Good morning"});
  ASSERT_TRUE(testing_support::Eventually([&] { return fs::exists(pair.stage / "received"); }, 30s))
      << "the translation never started\n"
      << user->Transcript();

  ASSERT_TRUE(user->Command("disconnect"));
  ASSERT_TRUE(user->WaitFor("signed-off", 30s)) << user->Transcript();
  pair.Open();
  ASSERT_TRUE(testing_support::Eventually([&] { return fs::exists(pair.stage / "answered"); }, 30s));
  // Meanwhile the translation is released to a plugin whose account is
  // offline; nothing can reach the partner.
  EXPECT_FALSE(partner.WaitFor("recv ", 1s)) << partner.Transcript();

  ASSERT_TRUE(user->Command("connect"));
  const std::optional<std::size_t> offline = user->WaitFor("signed-off", 0ms);
  ASSERT_TRUE(offline);
  user->Forget(*offline);
  const std::optional<std::size_t> first = user->WaitFor("signed-on", 0ms);
  ASSERT_TRUE(first) << user->Transcript();
  user->Forget(*first);
  ASSERT_TRUE(user->WaitFor("signed-on", 30s)) << "not connected again\n" << user->Transcript();
  const std::optional<std::size_t> received = partner.WaitFor("recv user@localhost", 30s);
  ASSERT_TRUE(received) << "the held message was lost\n" << partner.Transcript() << user->Transcript();
  EXPECT_EQ(partner.Lines()[*received], "recv user@localhost/test: Buenos días");
  EXPECT_TRUE(user->Quit(10s)) << user->Transcript();
  for (const std::string& line : user->Lines()) EXPECT_FALSE(line.starts_with("system: Not sent")) << line;
  partner.Forget(*received);
  EXPECT_FALSE(partner.WaitFor("recv ", 0ms)) << "sent twice\n" << partner.Transcript();
}

// Quitting while the account is offline and a message is held: it cannot go,
// so it is written back into the user's conversation, whole (in as many lines
// as Pidgin needs), for the user to send again.
TEST_F(PurplePluginTest, QuittingWhileTheAccountIsOfflineWritesTheHeldMessageBackWhole) {
  StagePair hanging("hang");
  ChatClient partner(*server_, "partner", {});
  ASSERT_TRUE(partner.WaitFor("signed-on", 30s)) << partner.Transcript();
  std::string text;
  for (int i = 0; i < 300; ++i) text += i == 0 ? "Доброе утро" : " Доброе утро";
  std::unique_ptr<ChatClient> user =
      UserSending(*server_, {"outgoing=b:1", "incoming=b:0", "service=i:6", "from=s:en", "to=s:es"}, {text});
  ASSERT_TRUE(testing_support::Eventually([&] { return fs::exists(hanging.stage / "received"); }, 30s))
      << "the translation never started\n"
      << user->Transcript();
  ASSERT_TRUE(user->Command("disconnect"));
  ASSERT_TRUE(user->WaitFor("signed-off", 30s)) << user->Transcript();

  EXPECT_TRUE(user->Quit(30s)) << user->Transcript();
  std::string written;
  int lines = 0;
  bool writing = false;
  for (const std::string& line : user->Lines()) {
    if (line.starts_with("system: Not sent: ")) writing = true;
    if (!writing) continue;
    if (!line.starts_with("system: ")) break;
    written += line.substr(std::string("system: ").size());
    ++lines;
  }
  EXPECT_EQ(written, "Not sent: " + text) << user->Transcript();
  EXPECT_GT(lines, 1);
  EXPECT_FALSE(partner.WaitFor("recv ", 0ms)) << partner.Transcript();
  hanging.ExpectStagesEnded();
}

// A flood of received messages, each slow to translate, is queued when the
// user types: the user's message waits for the translation in progress alone,
// and reaches the partner before the translation of the flood's fifth message
// shows.
TEST_F(PurplePluginTest, TheUsersMessageGoesBeforeAFloodOfReceivedMessagesWaitingForTranslation) {
  StagePair slow("slow:200", "s/Hello/Hola/;s/words/palabras/g");
  ChatClient user(*server_, "user",
                  {"--plugin", PluginFile(), "--pref", Pref("outgoing=b:1"), "--pref", Pref("incoming=b:1"),
                   "--pref", Pref("service=i:6"), "--pref", Pref("from=s:en"), "--pref", Pref("to=s:es"),
                   "--pref", Pref("mode=i:1"), "--pref", Pref("incoming_to=s:es")});
  ASSERT_TRUE(user.WaitFor("signed-on", 30s)) << user.Transcript();
  constexpr int kFlood = 20;
  std::string filler;
  for (int i = 0; i < 60; ++i) filler += " and a few more words";
  std::vector<std::string> arguments;
  for (int i = 1; i <= kFlood; ++i)
    arguments.insert(arguments.end(), {"--send", "user@localhost", "Flood " + std::to_string(i) + filler});
  ChatClient partner(*server_, "partner", arguments);

  for (int i = 0; i < kFlood; ++i) {
    const std::optional<std::size_t> line = user.WaitFor("recv partner@localhost", 30s);
    ASSERT_TRUE(line) << "only " << i << " of the flood arrived\n" << user.Transcript();
    user.Forget(*line);
  }
  const std::string shown = "system: [partner@localhost] Flood ";
  ASSERT_TRUE(user.WaitFor(shown, 30s)) << user.Transcript();
  ASSERT_TRUE(user.Command("send partner@localhost Hello"));

  const std::optional<std::size_t> received = partner.WaitFor("recv user@localhost", 30s);
  ASSERT_TRUE(received) << partner.Transcript() << user.Transcript();
  EXPECT_EQ(partner.Lines()[*received], "recv user@localhost/test: Hola");
  const std::optional<std::size_t> out = user.WaitFor("out: ", 30s);
  ASSERT_TRUE(out) << user.Transcript();
  const std::optional<std::size_t> fifth = user.WaitFor(shown + "5 ", 30s);
  ASSERT_TRUE(fifth) << user.Transcript();
  EXPECT_LT(*out, *fifth) << "the user's message waited for the flood\n" << user.Transcript();
  EXPECT_TRUE(user.Quit(10s)) << user.Transcript();
}

}  // namespace
