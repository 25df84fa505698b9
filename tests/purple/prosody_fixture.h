#pragma once
// What the plugin's tests share: a prosody of the test's own on a free
// loopback port, and the headless libpurple client (chat_client) as one
// process per account.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/eventually.h"
#include "support/temp_dir.h"
#include "support/test_process.h"

namespace purple_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Process;
using testing_support::TempDir;

inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t end = rest.find(':', start);
    const std::string folder = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

inline bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Runs a program to its end, at most `bound`; its exit code, or -1 when it
// had to be ended.
inline int RunToEnd(const std::vector<std::string>& argv, const fs::path& log,
                    std::chrono::milliseconds bound) {
  Process process(argv, {.stderrFile = log.string()});
  while (process.ReadLine(bound)) {
  }
  const std::optional<int> status = process.WaitForExit(bound);
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;  // still running: the Process ends it
}

// A prosody of the test's own. Run as root, it runs as the prosody user (the
// switch prosodyctl makes by itself), so the folder must be traversable and
// the data folder belong to that user.
class ProsodyServer {
 public:
  static constexpr char kHost[] = "localhost";

  ProsodyServer() {
    const fs::path data = dir_.path() / "data";
    fs::create_directories(data);
    fs::create_directories(dir_.path() / "certs");
    if (::geteuid() == 0) {
      // mkdtemp made the folder 0700: the prosody user must reach the
      // configuration and the data folder through it and every parent.
      ::chmod(dir_.path().c_str(), 0755);
      for (fs::path folder = dir_.path().parent_path(); folder != folder.root_path();
           folder = folder.parent_path()) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
          ADD_FAILURE() << folder << " is not traversable by the prosody user; set TMPDIR elsewhere";
          return;
        }
      }
      const passwd* user = ::getpwnam("prosody");
      if (user == nullptr) {
        ADD_FAILURE() << "running as root, but there is no prosody user";
        return;
      }
      asRoot_ = true;
      if (::chown(data.c_str(), user->pw_uid, user->pw_gid) != 0)
        ADD_FAILURE() << "cannot hand " << data << " over";
    }
    port_ = FreeLoopbackPort();
    config_ = dir_.path() / "prosody.cfg.lua";
    const std::string d = dir_.path().string();
    testing_support::WriteFile(config_,
                               "pidfile = \"" + d +
                                   "/data/prosody.pid\"\n"
                                   "data_path = \"" +
                                   d +
                                   "/data\"\n"
                                   "certificates = \"" +
                                   d +
                                   "/certs\"\n"
                                   "log = { { levels = { min = \"info\" }, to = \"file\", filename = \"" +
                                   d +
                                   "/data/prosody.log\" } }\n"
                                   "modules_enabled = { \"roster\"; \"saslauth\"; \"disco\"; \"ping\" }\n"
                                   "modules_disabled = { \"s2s\" }\n"
                                   "c2s_ports = { " +
                                   std::to_string(port_) +
                                   " }\n"
                                   "c2s_interfaces = { \"127.0.0.1\" }\n"
                                   "s2s_ports = { }\nhttp_ports = { }\nhttps_ports = { }\n"
                                   "-- loopback only: no TLS, plain authentication\n"
                                   "c2s_require_encryption = false\n"
                                   "allow_unencrypted_plain_auth = true\n"
                                   "authentication = \"internal_plain\"\n"
                                   "VirtualHost \"localhost\"\n"
                                   "-- group chats, for the tests of chat rooms\n"
                                   "Component \"conference.localhost\" \"muc\"\n"
                                   "muc_room_locking = false\n");
    ::chmod(config_.c_str(), 0644);
  }

  // Registers an account (prosodyctl writes the data folder as the prosody user).
  bool Register(const std::string& user, const std::string& password) {
    return RunToEnd({"prosodyctl", "--config", config_.string(), "register", user, kHost, password},
                    dir_.path() / "prosodyctl.log", 30s) == 0;
  }

  bool Start() {
    std::vector<std::string> argv{"prosody", "--config", config_.string(), "-F"};
    // setpriv replaces itself with prosody: the pid we hold is the server's.
    if (asRoot_)
      argv.insert(argv.begin(), {"setpriv", "--reuid=prosody", "--regid=prosody", "--init-groups"});
    server_ = std::make_unique<Process>(
        argv, Process::Options{.stderrFile = (dir_.path() / "prosody.err").string()});
    return testing_support::Eventually([&] { return Accepts(port_); }, 20s);
  }

  int port() const { return port_; }
  std::string Log() const { return testing_support::ReadFile(dir_.path() / "data" / "prosody.log"); }

 private:
  TempDir dir_;
  fs::path config_;
  int port_ = 0;
  bool asRoot_ = false;
  std::unique_ptr<Process> server_;  // declared last: ended before the folder goes
};

// One chat_client process and everything it printed so far, with a channel
// for its commands (see Command).
class ChatClient {
 public:
  ChatClient(const ProsodyServer& server, const std::string& user, const std::vector<std::string>& extra) {
    // A socket rather than a pipe: a command sent to a client that has ended
    // fails instead of raising SIGPIPE in the test.
    int channel[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
      ADD_FAILURE() << "no command channel";
    commands_ = channel[0];
    std::vector<std::string> argv{
        fs::path(std::getenv("TESSAVO_BINARY_DIR")) / "tests" / "purple" / "purple_chat_client",
        "--dir",
        dir_.path().string(),
        "--jid",
        user + "@" + ProsodyServer::kHost,
        "--password",
        "pw-" + user,
        "--port",
        std::to_string(server.port())};
    if (channel[1] >= 0) argv.insert(argv.end(), {"--commands-fd", "3"});
    argv.insert(argv.end(), extra.begin(), extra.end());
    process_ = std::make_unique<Process>(
        argv, Process::Options{.extraFd = channel[1], .stderrFile = (dir_.path() / "stderr").string()});
    if (channel[1] >= 0) ::close(channel[1]);
  }
  ~ChatClient() {
    if (commands_ >= 0) ::close(commands_);
  }
  ChatClient(const ChatClient&) = delete;
  ChatClient& operator=(const ChatClient&) = delete;

  // One line of chat_client's --commands-fd: "send JID TEXT", "disconnect",
  // "connect". False when it could not be handed over.
  bool Command(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t sent = ::send(commands_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      done += static_cast<std::size_t>(sent);
    }
    return true;
  }

  // Reads until a line starting with `prefix` arrives; its index in Lines().
  std::optional<std::size_t> WaitFor(const std::string& prefix, std::chrono::milliseconds bound) {
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].starts_with(prefix)) return i;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      std::optional<std::string> line = process_->ReadLine(left);
      if (!line) break;
      lines_.push_back(*line);
      if (line->starts_with(prefix)) return lines_.size() - 1;
    }
    return std::nullopt;
  }

  // Asks the client to quit (it unloads its plugins) and waits for its last line.
  // True when it printed its last line and exited with 0: under the address
  // sanitizer, a leak or a fault on the way out is a non-zero exit.
  bool Quit(std::chrono::milliseconds bound) {
    ::kill(process_->pid(), SIGTERM);
    if (!WaitFor("ended", bound)) return false;
    while (process_->ReadLine(bound)) {
    }
    const std::optional<int> status = process_->WaitForExit(bound);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }

  const std::vector<std::string>& Lines() const { return lines_; }
  // The client's libpurple folder (its logs are under logs/).
  const fs::path& dir() const { return dir_.path(); }
  // Marks a line as read, so that WaitFor looks past it.
  void Forget(std::size_t index) { lines_[index].insert(0, "(read) "); }
  std::string Transcript() const {
    std::string all;
    for (const std::string& line : lines_) all += "  " + line + "\n";
    return all + "  (stderr) " + testing_support::ReadFile(dir_.path() / "stderr");
  }

 private:
  TempDir dir_;  // the client's own libpurple folder
  int commands_ = -1;
  std::vector<std::string> lines_;
  std::unique_ptr<Process> process_;  // declared last: ended before the folder goes
};

inline std::string PluginFile() {
  return fs::path(std::getenv("TESSAVO_BINARY_DIR")) / "purple" / "tessavo-varenth.so";
}

}  // namespace purple_testing
