/*
 * Starts child programs with posix_spawnp and captures their standard output on a pipe; ends or
 * waits for them through Linux process descriptors that poll() can wait on. ReadLine keeps
 * whatever the pipe delivers in pending_ and hands it out one line at a time. Stop and WaitForExit
 * both reap the child and set pid_ to -1, so a later Stop sends no signal. SourceDir and
 * ProcessEnded are free helpers that read the environment and /proc.
 */
#include "support/test_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

Process::Process(const std::vector<std::string>& argv, const Options& options) {
  int out[2];
  // Both ends are close-on-exec, so the child keeps only the dup2 copy as its standard output and
  // holds no copy of the read end.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (options.extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.extraFd, 3);
  if (!options.stderrFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<char*> args;
  // args only points into argv's strings, which outlive the call; args[0] is searched on PATH.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int failed = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  stdout_ = out[0];
  if (failed != 0) {
    pid_ = -1;
    ::close(stdout_);
    stdout_ = -1;
    throw std::runtime_error("cannot start " + argv[0]);
  }
}

void Process::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // A process descriptor turns "has it ended?" into something poll() can wait on.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    pollfd entry{pidFd, POLLIN, 0};
    // SIGKILL follows when no descriptor can be opened or the child has not ended within 5000 ms.
    if (pidFd < 0 || ::poll(&entry, 1, 5000) <= 0) ::kill(pid_, SIGKILL);
    if (pidFd >= 0) ::close(pidFd);
    // Reaping leaves no zombie; after SIGKILL this wait blocks until the child is gone.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (stdout_ >= 0) ::close(stdout_);
  stdout_ = -1;
}

std::optional<int> Process::WaitForExit(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  pollfd entry{pidFd, POLLIN, 0};
  // A failed pidfd_open counts as not ended, so nullopt is returned and the child is left for
  // Stop.
  const bool ended = pidFd >= 0 && ::poll(&entry, 1, static_cast<int>(limit.count())) > 0;
  if (pidFd >= 0) ::close(pidFd);
  if (!ended) return std::nullopt;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;  // reaped: Stop must not signal a pid that may be reused
  return status;
}

std::optional<std::string> Process::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || stdout_ < 0) return std::nullopt;
    pollfd fd{stdout_, POLLIN, 0};
    // After a timeout or an interrupted poll, the loop returns to the deadline check above, which
    // decides whether to give up.
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(stdout_, buffer, sizeof buffer);
    // Zero bytes means the child closed its output; a trailing fragment with no newline stays in
    // pending_ and is not returned.
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string SourceDir() {
  const char* dir = std::getenv("TESSAVO_SOURCE_DIR");
  // When the variable is unset, paths are relative to the working directory.
  return dir ? dir : ".";
}

bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const std::size_t close = text.rfind(')');
  // The stat line reads "pid (comm) state ...", and comm may itself hold ')', so the state letter
  // is taken two characters after the last ')'; 'Z' is a zombie, and a missing file means the
  // process is gone.
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

}  // namespace testing_support
