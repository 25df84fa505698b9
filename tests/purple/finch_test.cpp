// The plugin in Finch, a real libpurple client: Finch runs in a tmux session
// of the test's own (a private server socket), with a configuration folder
// that signs the user in on the test's prosody and loads the plugin; the
// partner (chat_client) writes, and the translation is read off Finch's screen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "prosody_fixture.h"
#include "support/eventually.h"
#include "support/offline_modes.h"
#include "support/temp_dir.h"
#include "support/test_process.h"

namespace {

using namespace purple_testing;

// A tmux server on a socket name of its own, so that ending it ends only
// what the test started; its sessions are 200x50 terminals.
class TmuxServer {
 public:
  TmuxServer() : socket_("tessavo-finch-" + std::to_string(::getpid())) {}
  ~TmuxServer() {
    if (started_) Tmux({"kill-server"});
  }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  bool NewSession(const std::vector<std::string>& command) {
    std::vector<std::string> argv{"new-session", "-d", "-x", "200", "-y", "50", "--"};
    argv.insert(argv.end(), command.begin(), command.end());
    started_ = true;
    return Tmux(argv) == 0;
  }

  // What the session's terminal shows now.
  std::string Screen() {
    Process process({"tmux", "-L", socket_, "capture-pane", "-p"},
                    Process::Options{.stderrFile = (log_.path() / "tmux.err").string()});
    std::string screen;
    while (std::optional<std::string> line = process.ReadLine(10s)) screen += *line + "\n";
    process.WaitForExit(10s);
    return screen;
  }

 private:
  int Tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
    return RunToEnd(arguments, log_.path() / "tmux.err", 10s);
  }

  std::string socket_;
  TempDir log_;
  bool started_ = false;
};

// Finch's own folder: the user's XMPP account on the loopback server (plain
// authentication, no TLS) enabled for Finch, and the plugin loaded with
// incoming messages translated by Apertium into Spanish.
void WriteFinchConfiguration(const fs::path& dir, int port) {
  testing_support::WriteFile(
      dir / "accounts.xml",
      "<?xml version='1.0' encoding='UTF-8' ?>\n"
      "<account version='1.0'>\n"
      " <account>\n"
      "  <protocol>prpl-jabber</protocol>\n"
      "  <name>user@localhost/finch</name>\n"
      "  <password>pw-user</password>\n"
      "  <settings>\n"
      "   <setting name='connect_server' type='string'>127.0.0.1</setting>\n"
      "   <setting name='port' type='int'>" +
          std::to_string(port) +
          "</setting>\n"
          "   <setting name='connection_security' type='string'>opportunistic_tls</setting>\n"
          "   <setting name='auth_plain_in_clear' type='bool'>1</setting>\n"
          "  </settings>\n"
          "  <settings ui='gnt-purple'>\n"
          "   <setting name='auto-login' type='bool'>1</setting>\n"
          "  </settings>\n"
          " </account>\n"
          "</account>\n");
  testing_support::WriteFile(dir / "prefs.xml",
                             "<?xml version='1.0' encoding='UTF-8' ?>\n"
                             "<pref version='1' name='/'>\n"
                             " <pref name='finch'>\n"
                             "  <pref name='plugins'>\n"
                             "   <pref name='loaded' type='pathlist'>\n"
                             "    <item value='" +
                                 PluginFile() +
                                 "'/>\n"
                                 "   </pref>\n"
                                 "  </pref>\n"
                                 " </pref>\n"
                                 " <pref name='plugins'>\n"
                                 "  <pref name='core'>\n"
                                 "   <pref name='tessavo-varenth'>\n"
                                 "    <pref name='incoming' type='bool' value='1'/>\n"
                                 "    <pref name='service' type='int' value='6'/>\n"
                                 "    <pref name='incoming_to' type='string' value='es'/>\n"
                                 "   </pref>\n"
                                 "  </pref>\n"
                                 " </pref>\n"
                                 "</pref>\n");
}

TEST(FinchTest, AMessageFromThePartnerShowsItsTranslationOnFinchsScreen) {
  for (const char* program : {"prosody", "prosodyctl", "finch", "tmux"})
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed (scripts/bootstrap installs it)";
  if (::geteuid() == 0 && !OnPath("setpriv")) GTEST_SKIP() << "setpriv is needed to run prosody as its user";

  testing_support::ModesFolder modes({"eng-spa"});
  ProsodyServer server;
  ASSERT_TRUE(server.Register("user", "pw-user"));
  ASSERT_TRUE(server.Register("partner", "pw-partner"));
  ASSERT_TRUE(server.Start()) << "prosody did not listen on port " << server.port() << "\n" << server.Log();

  TempDir finchDir;
  WriteFinchConfiguration(finchDir.path(), server.port());
  TmuxServer tmux;
  ASSERT_TRUE(tmux.NewSession({"env", "TERM=xterm", "LC_ALL=C.UTF-8",
                               "TESSAVO_APERTIUM_MODES=" + modes.path().string(), "finch", "-c",
                               finchDir.path().string()}));
  // The partner writes once Finch's session is bound; prosody says so in its log.
  ASSERT_TRUE(testing_support::Eventually(
      [&] { return server.Log().find("Authenticated as user@localhost") != std::string::npos; }, 30s))
      << "Finch did not sign in\n"
      << tmux.Screen() << server.Log();

  ChatClient partner(server, "partner", {"--send", "user@localhost/finch", "Good morning"});
  ASSERT_TRUE(partner.WaitFor("sent ", 30s)) << partner.Transcript();

  std::string screen;
  const bool translated = testing_support::Eventually(
      [&] {
        screen = tmux.Screen();
        return screen.find("] Buenos días") != std::string::npos;
      },
      30s);
  EXPECT_TRUE(translated) << "no \"[partner] translation\" line on Finch's screen:\n" << screen;
  EXPECT_NE(screen.find("Good morning"), std::string::npos) << "the original is shown too:\n" << screen;
}

}  // namespace
