#pragma once
// A program the system starts (the audio player, an offline translator): an
// argument vector, never a shell line; optional pipes to its standard input,
// output and error; a process group of its own, so that ending it also ends
// whatever it started; and waits that are bounded and end on a stop request.
//
//   base::ChildProcess player;
//   if (!player.Start({"mplayer", "-really-quiet", file})) return;   // not installed
//   if (!player.WaitFor(std::chrono::minutes(5), stop)) player.Stop();

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Which of the child's standard streams the caller talks to through a pipe.
struct ChildPipes {
  bool input = false;   // else standard input reads /dev/null
  bool output = false;  // else standard output goes to /dev/null
  bool errors = false;  // else standard error is the program's own
};

class ChildProcess {
 public:
  ChildProcess() = default;
  // Ends the group (Stop) if it is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0], looked up on PATH when it holds no slash. False when there
  // is nothing to run, it could not be started (not installed), or a child is
  // already running.
  bool Start(const std::vector<std::string>& argv, ChildPipes pipes = {});

  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0; }

  // Writes all of `bytes` to its standard input; false when it is not piped,
  // the child stopped reading, `limit` passed or `stop` was requested.
  bool Write(std::string_view bytes, std::chrono::milliseconds limit, std::stop_token stop = {});
  // Closes its standard input, so that a filter sees the end of its text.
  void CloseInput();
  // Reads its standard output until it is closed. Nothing when it is not piped,
  // more than `maxBytes` arrive, `limit` passes or `stop` is requested.
  std::optional<std::string> ReadOutput(std::size_t maxBytes, std::chrono::milliseconds limit,
                                        std::stop_token stop = {});
  // The error pipe, for a caller that wants to read it; -1 when not piped.
  int ErrorFd() const { return errors_; }

  // Waits for the child to end: its exit status (128 + signal number when a
  // signal ended it), or nothing when `limit` passed or `stop` was requested
  // first. A child that ended is reaped here.
  std::optional<int> WaitFor(std::chrono::milliseconds limit, std::stop_token stop = {});

  // Ends the whole process group: SIGTERM, then SIGKILL when it has not ended
  // within `grace`; reaps the child and closes the pipes. Returns at once when
  // nothing runs.
  void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(200));

 private:
  void ClosePipes();

  pid_t pid_ = -1;
  int pidFd_ = -1;  // becomes readable when the child ends
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
};

}  // namespace base
