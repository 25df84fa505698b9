#include "offline/pipeline.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <utility>

#include "base/process_signals.h"
#include "offline/mode_file.h"

extern char** environ;

namespace offline {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

void Signal(int fd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

void Drain(int fd) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof count);
}

int PollFor(pollfd* entries, std::size_t count, Pipeline::Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Pipeline::Clock::now());
  const int timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, 0x7fffffff));
  return ::poll(entries, static_cast<nfds_t>(count), timeout);
}

// True once `pid` (a child not yet reaped) has ended; it stays unreaped.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

void Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Pipeline::Pipeline(std::filesystem::path modeFile, std::vector<std::string> wrapper,
                   std::chrono::milliseconds grace)
    : modeFile_(std::move(modeFile)),
      wrapper_(std::move(wrapper)),
      grace_(grace),
      abort_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Pipeline::~Pipeline() {
  {
    std::scoped_lock lock(use_, state_);
    EndLocked(Clock::now() + grace_);
  }
  CloseFd(abort_);
}

std::optional<std::string> Pipeline::Run(std::string_view payload, std::size_t maxOutput,
                                         std::chrono::milliseconds limit, std::stop_token stop,
                                         Clock::time_point latest) {
  if (abort_ < 0 || stop.stop_requested()) return std::nullopt;
  std::lock_guard use(use_);
  const auto now = Clock::now();
  if (now >= latest) return std::nullopt;
  const auto deadline = latest - now > limit ? now + limit : latest;
  {
    std::lock_guard state(state_);
    // An Abort before this message was meant for the one before it.
    Drain(abort_);
    if (!stages_.empty() && (terminated_ || !HealthyLocked())) EndLocked(Clock::now() + grace_);
    if (stages_.empty() && !StartLocked()) {
      EndLocked(Clock::now() + grace_);
      return std::nullopt;
    }
  }
  std::optional<std::string> answer;
  {
    std::stop_callback wake(stop, [fd = abort_] { Signal(fd); });
    answer = Exchange(payload, maxOutput, deadline, stop);
  }
  if (!answer) {
    std::lock_guard state(state_);
    EndLocked(Clock::now() + grace_);
  }
  return answer;
}

void Pipeline::Abort() {
  std::lock_guard state(state_);
  if (!stages_.empty() && !terminated_) {
    // The leader is not reaped before the group is ended, so the group id is
    // still ours.
    ::kill(-stages_.front().pid, SIGTERM);
    terminated_ = true;
  }
  if (abort_ >= 0) Signal(abort_);
}

void Pipeline::Discard() {
  std::scoped_lock lock(use_, state_);
  EndLocked(Clock::now() + grace_);
}

void Pipeline::EndIfIdle(Clock::time_point deadline) {
  std::unique_lock use(use_, std::try_to_lock);
  if (!use.owns_lock()) return;
  std::lock_guard state(state_);
  EndLocked(deadline);
}

bool Pipeline::StartLocked() {
  const auto stages = ReadModeFile(modeFile_);
  if (!stages) return false;

  // Our end of the first stage's input is a socket, so that writing to a
  // stage that has gone fails with EPIPE instead of raising SIGPIPE.
  int feed[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, feed) != 0) return false;
  input_ = feed[0];
  int nextInput = feed[1];

  base::SpawnAttributes attributes;

  bool started = true;
  for (const std::vector<std::string>& stage : *stages) {
    int link[2] = {-1, -1};
    if (::pipe2(link, O_CLOEXEC) != 0) {
      started = false;
      break;
    }
    std::vector<std::string> argv = wrapper_;
    argv.insert(argv.end(), stage.begin(), stage.end());
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, nextInput, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, link[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The first stage leads a new group; the others join it.
    attributes.SetGroup(stages_.empty() ? 0 : stages_.front().pid);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, args[0], &actions, attributes.get(), args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The stage's own ends belong to it now.
    CloseFd(nextInput);
    CloseFd(link[1]);
    nextInput = link[0];
    if (error != 0) {
      started = false;
      break;
    }
    stages_.push_back({pid, static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))});
  }
  output_ = nextInput;
  terminated_ = false;
  return started && !stages_.empty();
}

bool Pipeline::HealthyLocked() const {
  for (const Stage& stage : stages_)
    if (HasEnded(stage.pid)) return false;
  // Anything waiting to be read belongs to no message: the stages are out of step.
  pollfd pending{output_, POLLIN, 0};
  return ::poll(&pending, 1, 0) == 0;
}

void Pipeline::EndLocked(Clock::time_point deadline) {
  if (!stages_.empty()) {
    const pid_t group = stages_.front().pid;
    if (!terminated_) ::kill(-group, SIGTERM);
    // Give the stages until the deadline to end on their own...
    for (;;) {
      std::vector<pollfd> running;
      bool allEnded = true;
      for (const Stage& stage : stages_) {
        if (HasEnded(stage.pid)) continue;
        allEnded = false;
        if (stage.pidFd >= 0) running.push_back({stage.pidFd, POLLIN, 0});
      }
      if (allEnded || Clock::now() >= deadline) break;
      // Without process descriptors, look again in short steps.
      const auto step =
          running.empty() ? std::min(deadline, Clock::now() + std::chrono::milliseconds(5)) : deadline;
      if (running.empty()) {
        PollFor(nullptr, 0, step);
      } else {
        PollFor(running.data(), running.size(), step);
      }
    }
    // ...then kill the rest, including anything a stage started, while the
    // unreaped leader still holds the group id.
    ::kill(-group, SIGKILL);
    for (auto it = stages_.rbegin(); it != stages_.rend(); ++it) {
      Reap(it->pid);
      CloseFd(it->pidFd);
    }
    stages_.clear();
  }
  CloseFd(input_);
  CloseFd(output_);
  terminated_ = false;
}

std::optional<std::string> Pipeline::Exchange(std::string_view payload, std::size_t maxOutput,
                                              Clock::time_point deadline, const std::stop_token& stop) {
  SetNonBlocking(input_);
  SetNonBlocking(output_);
  std::string message(payload);
  message.push_back('\0');
  std::string_view unsent = message;
  std::string answer;
  char chunk[16384];
  for (;;) {
    if (stop.stop_requested()) return std::nullopt;
    pollfd entries[3] = {{abort_, POLLIN, 0}, {output_, POLLIN, 0}, {input_, POLLOUT, 0}};
    const int ready = PollFor(entries, unsent.empty() ? 2 : 3, deadline);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;  // the time bound, or poll failed
    if (entries[0].revents != 0) return std::nullopt;

    if (entries[1].revents != 0) {
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) return std::nullopt;  // a stage ended before answering
      const std::string_view piece(chunk, static_cast<std::size_t>(got));
      const std::size_t end = piece.find('\0');
      if (end == std::string_view::npos) {
        if (answer.size() + piece.size() > maxOutput) return std::nullopt;
        answer.append(piece);
        continue;
      }
      // Exactly one reply, after the whole message: anything else means the
      // stages and we no longer agree on where a message ends.
      if (end + 1 != piece.size() || !unsent.empty() || answer.size() + end > maxOutput) return std::nullopt;
      answer.append(piece.substr(0, end));
      return answer;
    }

    if (!unsent.empty() && entries[2].revents != 0) {
      if ((entries[2].revents & (POLLERR | POLLHUP)) != 0) return std::nullopt;
      const ssize_t sent = ::send(input_, unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (sent <= 0) return std::nullopt;
      unsent.remove_prefix(static_cast<std::size_t>(sent));
      if (unsent.empty()) continue;
    }
  }
}

}  // namespace offline
