/*
 * Starts a program with posix_spawnp in a process group of its own, with optional pipes to its
 * standard streams. It then talks to the program and waits for it, never blocking past a deadline
 * or a stop request. Every wait goes through WaitReady, which polls the descriptor together with
 * an eventfd that a stop callback writes. Write and ReadOutput make their pipe non-blocking and
 * wait around EAGAIN, and WaitFor polls a pidfd before reaping. Stop signals the whole group,
 * escalates to SIGKILL after a grace period and closes every descriptor; the destructor runs it.
 */
#include "base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>

#include "base/process_signals.h"

// Passed to posix_spawnp so the child gets this process's current environment.
extern char** environ;

namespace base {
namespace {

using Clock = std::chrono::steady_clock;

// Resets fd to -1 after closing, so a second call on the same member does nothing; CloseInput
// followed by Stop closes standard input only once.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// An eventfd that becomes readable when `stop` is requested, so that a poll()
// on the child's descriptors also wakes on stop. The callback may run on the
// thread that asks for the stop; it is unregistered (and waited for) before the
// descriptor closes.
class StopWaker {
 public:
  // With a token that can never be stopped no eventfd is made and fd() is -1, so WaitReady polls
  // just one descriptor. If stop was already requested, the callback runs here and the eventfd is
  // readable from the start.
  explicit StopWaker(std::stop_token stop)
      : fd_(stop.stop_possible() ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1) {
    if (fd_ >= 0)
      callback_.emplace(stop, [fd = fd_] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
      });
  }
  // The callback goes first, because removing it waits for a run in progress on another thread, so
  // its write never lands on a closed descriptor.
  ~StopWaker() {
    callback_.reset();
    CloseFd(fd_);
  }
  StopWaker(const StopWaker&) = delete;
  StopWaker& operator=(const StopWaker&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
  std::optional<std::stop_callback<std::function<void()>>> callback_;
};

// Waits until `fd` reports `events` (or an error or hang-up), the deadline
// passes or stop is requested. True only in the first case.
bool WaitReady(int fd, short events, Clock::time_point deadline, const std::stop_token& stop,
               const StopWaker& waker) {
  for (;;) {
    if (stop.stop_requested()) return false;
    // Whole milliseconds, truncated: with 0.4 ms remaining this is 0 and the wait ends as timed
    // out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entries[2] = {{fd, events, 0}, {waker.fd(), POLLIN, 0}};
    // The timeout is capped at the largest int poll takes. A wake from the eventfd alone loops
    // back, where the stop check ends the wait.
    const int ready = ::poll(entries, waker.fd() >= 0 ? 2 : 1,
                             static_cast<int>(std::min<long long>(left.count(), 0x7fffffff)));
    // EINTR retries with the time left recomputed; any other poll error counts as not ready.
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && entries[0].revents != 0) return true;
  }
}

// Exit 3 gives 3 and death by signal 9 gives 137; any other status, such as a stopped child, gives
// -1.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, ChildPipes pipes) {
  // pid_ stays positive until the child is reaped, so a child that ended but was never waited for
  // still refuses a new start.
  if (pid_ > 0 || argv.empty() || argv[0].empty()) return false;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  auto closeAll = [&] {
    for (int* pair : {in, out, err}) {
      CloseFd(pair[0]);
      CloseFd(pair[1]);
    }
  };
  // Close-on-exec pipes keep the parent's ends out of the child; the dup2 copies onto 0, 1 and 2
  // are not close-on-exec, so only those survive the exec.
  if ((pipes.input && ::pipe2(in, O_CLOEXEC) != 0) || (pipes.output && ::pipe2(out, O_CLOEXEC) != 0) ||
      (pipes.errors && ::pipe2(err, O_CLOEXEC) != 0)) {
    closeAll();
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipes.input)
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (pipes.output)
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Unpiped standard error needs no action: the child inherits the parent's.
  if (pipes.errors) posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

  // A group of its own, so Stop reaches its children too.
  const SpawnAttributes attributes;

  std::vector<char*> args;
  // The pointers borrow argv's strings, which outlive the spawn call; the list must end with a
  // null pointer.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns its error number instead of setting errno.
  const int error = ::posix_spawnp(&pid, args[0], &actions, attributes.get(), args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends belong to the child now.
  CloseFd(in[0]);
  CloseFd(out[1]);
  CloseFd(err[1]);
  if (error != 0) {
    closeAll();
    return false;
  }
  pid_ = pid;
  // Can fail and leave -1; WaitFor then falls back to a blocking waitpid.
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  input_ = in[1];
  output_ = out[0];
  errors_ = err[0];
  return true;
}

bool ChildProcess::Write(std::string_view bytes, std::chrono::milliseconds limit, std::stop_token stop) {
  if (input_ < 0) return false;
  const auto deadline = Clock::now() + limit;
  StopWaker waker(stop);
  const SigpipeGuard noSigpipe;
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  // The descriptor is non-blocking, so a full pipe gives EAGAIN and the loop waits for POLLOUT
  // against the one deadline; the flag stays set afterwards.
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(input_, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && errno != EAGAIN) return false;  // EPIPE: the child stopped reading
    if (!WaitReady(input_, POLLOUT, deadline, stop, waker)) return false;
  }
  return true;
}

void ChildProcess::CloseInput() { CloseFd(input_); }

std::optional<std::string> ChildProcess::ReadOutput(std::size_t maxBytes, std::chrono::milliseconds limit,
                                                    std::stop_token stop) {
  if (output_ < 0) return std::nullopt;
  const auto deadline = Clock::now() + limit;
  StopWaker waker(stop);
  ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(output_, chunk, sizeof chunk);
    // End of file before any data yields an empty string, not nothing.
    if (got == 0) return text;
    if (got > 0) {
      // Checked before appending: with maxBytes 5000, chunks of 4096 and 1000 make 5096, and the
      // whole read fails with nothing partial returned.
      if (text.size() + static_cast<std::size_t>(got) > maxBytes) return std::nullopt;
      text.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return std::nullopt;
    if (!WaitReady(output_, POLLIN, deadline, stop, waker)) return std::nullopt;
  }
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds limit, std::stop_token stop) {
  if (pid_ <= 0) return std::nullopt;
  if (pidFd_ >= 0) {
    StopWaker waker(stop);
    if (!WaitReady(pidFd_, POLLIN, Clock::now() + limit, stop, waker)) return std::nullopt;
  }
  int raw = 0;
  // Without a process descriptor (an old kernel) this is the one blocking wait.
  const pid_t reaped = ::waitpid(pid_, &raw, pidFd_ >= 0 ? WNOHANG : 0);
  // WNOHANG gives 0 for a child still running and an interrupted blocking wait gives -1; either
  // way pid_ stays set for a later call.
  if (reaped != pid_) return std::nullopt;
  pid_ = -1;
  CloseFd(pidFd_);
  return StatusOf(raw);
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  // Signalling -pid_ reaches the group the child leads. WaitFor gets no stop token here, so it
  // runs until the child ends or the grace period passes.
  if (pid_ > 0) {
    ::kill(-pid_, SIGTERM);
    if (!WaitFor(grace)) {
      ::kill(-pid_, SIGKILL);
      int raw = 0;
      // After SIGKILL the child must end, so this waits without a limit, retrying only when
      // interrupted.
      while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
  }
  // Needed on the SIGKILL path, where WaitFor never reached its own close.
  CloseFd(pidFd_);
  ClosePipes();
}

void ChildProcess::ClosePipes() {
  CloseFd(input_);
  CloseFd(output_);
  CloseFd(errors_);
}

}  // namespace base
