#include "app/process/signal_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace process {
namespace {

// The write end of the pipe of the one live watcher, for the handler.
std::atomic<int> signalPipe{-1};

// Byte that tells the watching thread to end; signal numbers are never 0.
constexpr unsigned char kStopByte = 0;

extern "C" void WriteSignalToPipe(int signal) {
  const int savedErrno = errno;
  const int fd = signalPipe.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Non-blocking: with the pipe full, further signals of a burst are dropped,
    // which is fine, one is enough to act on.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

SignalWatcher::SignalWatcher(std::initializer_list<int> signals, Callback callback)
    : callback_(std::move(callback)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  readFd_ = fds[0];
  writeFd_ = fds[1];
  ::fcntl(writeFd_, F_SETFL, ::fcntl(writeFd_, F_GETFL) | O_NONBLOCK);
  int expected = -1;
  if (!signalPipe.compare_exchange_strong(expected, writeFd_)) return;  // another watcher is live
  try {
    thread_.Start([this](std::stop_token stop) { Run(stop); });
  } catch (const std::system_error&) {
    return;  // no thread, no watching: the signals keep their default effect
  }
  active_ = true;
  for (int signal : signals) {
    struct sigaction action {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction old {};
    if (::sigaction(signal, &action, &old) == 0)
      previous_.emplace_back(signal, old);
    else
      active_ = false;
  }
}

SignalWatcher::~SignalWatcher() {
  for (auto& [signal, old] : previous_) ::sigaction(signal, &old, nullptr);
  // The thread is joined before the pipe it reads is closed.
  thread_.RequestStop();
  thread_.Join();
  int self = writeFd_;
  signalPipe.compare_exchange_strong(self, -1);
  if (readFd_ >= 0) ::close(readFd_);
  if (writeFd_ >= 0) ::close(writeFd_);
}

void SignalWatcher::Run(std::stop_token stop) {
  // The stop byte goes behind the signals already in the pipe, so each of
  // them still reaches the callback before the thread ends.
  std::stop_callback wake(stop, [this] {
    const unsigned char byte = kStopByte;
    // The pipe is empty or nearly so once the handlers are gone; retry on EINTR.
    while (::write(writeFd_, &byte, 1) < 0 && errno == EINTR) {
    }
  });
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = ::read(readFd_, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == kStopByte) return;
    callback_(byte);
  }
}

}  // namespace process
