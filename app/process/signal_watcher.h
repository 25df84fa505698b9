#pragma once
// Turns termination signals into an ordinary call on a thread of our own, so
// that whatever the program does about them (saving, shutting down) runs
// outside the signal handler. The handler only writes the signal number into
// a pipe, which is async-signal-safe; a thread blocked on the pipe's other
// end calls the callback. Only one watcher may exist at a time.

#include <csignal>
#include <functional>
#include <initializer_list>
#include <stop_token>
#include <vector>

#include "base/cancellation.h"

namespace process {

class SignalWatcher {
 public:
  using Callback = std::function<void(int signal)>;

  // Installs handlers for `signals` and starts the watching thread. The
  // callback runs on that thread, once per signal delivered.
  SignalWatcher(std::initializer_list<int> signals, Callback callback);
  // Puts the previous handlers back, then ends the thread.
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // False when the pipe or a handler could not be set up; signals then keep
  // their previous dispositions.
  bool Active() const { return active_; }

 private:
  void Run(std::stop_token stop);

  const Callback callback_;
  std::vector<std::pair<int, struct sigaction>> previous_;
  int readFd_ = -1;
  int writeFd_ = -1;  // the handler's end; a stop request writes to it too
  bool active_ = false;
  base::StoppableThread thread_;
};

}  // namespace process
