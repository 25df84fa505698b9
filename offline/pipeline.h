#pragma once
// One language pair's stages, running as child processes connected by pipes
// and kept alive between messages. Each message goes in followed by '\0'; the
// stages, started with "-z", answer it followed by '\0'. All stages share one
// process group of their own, so ending the group ends them and whatever they
// started.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace offline {

class Pipeline {
 public:
  using Clock = std::chrono::steady_clock;

  // `modeFile` is read when the stages start. `wrapper`, when not empty, goes
  // before every stage's argument vector (a program that makes the stage write
  // its output unbuffered: some stages flush at '\0' only into their own buffer).
  Pipeline(std::filesystem::path modeFile, std::vector<std::string> wrapper, std::chrono::milliseconds grace);
  // Waits for a message in progress (Abort first to make that quick), then
  // ends the group.
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Sends `payload` (which holds no '\0') and returns the answer without its
  // '\0'. Starts the stages when they are not running or one of them has
  // ended. Nothing — and the group ended, to start again next time — when a
  // stage cannot start, ends, or does not answer exactly one '\0'-terminated
  // reply within `limit` (counted once the pipeline is this message's) and
  // `maxOutput` bytes, before `latest`, or `stop` or Abort cuts in. When
  // `latest` has passed before the message could be sent, nothing, and the
  // stages are left as they were. One message at a time: a second caller
  // waits for the first.
  std::optional<std::string> Run(std::string_view payload, std::size_t maxOutput,
                                 std::chrono::milliseconds limit, std::stop_token stop,
                                 Clock::time_point latest = Clock::time_point::max());

  // From any thread, at once: asks the group to end (SIGTERM) and wakes a Run
  // in progress, which then returns nothing. Does not wait.
  void Abort();

  // Ends the group after its answer turned out not to be a translation; waits
  // for a message in progress first.
  void Discard();

  // Ends the group unless a message is in progress (Abort has reached that
  // one): waits for the stages until `deadline`, then kills what is left and
  // reaps it.
  void EndIfIdle(Clock::time_point deadline);

 private:
  struct Stage {
    pid_t pid = -1;
    int pidFd = -1;  // readable once the stage has ended; -1 on kernels without pidfd
  };

  bool StartLocked();
  bool HealthyLocked() const;
  void EndLocked(Clock::time_point deadline);
  std::optional<std::string> Exchange(std::string_view payload, std::size_t maxOutput,
                                      Clock::time_point deadline, const std::stop_token& stop);

  const std::filesystem::path modeFile_;
  const std::vector<std::string> wrapper_;
  const std::chrono::milliseconds grace_;

  // One message at a time. Held for a whole Run; whoever holds it may also
  // start and end the stages and use their descriptors.
  std::mutex use_;
  // Guards stages_, the descriptors and terminated_ against Abort, which does
  // not take use_. Held only briefly (at most the grace period while ending).
  mutable std::mutex state_;
  std::vector<Stage> stages_;  // stages_[0] leads the process group
  int input_ = -1;             // our end of the first stage's standard input (a socket: no SIGPIPE)
  int output_ = -1;            // the last stage's standard output
  bool terminated_ = false;    // SIGTERM has gone to the group
  int abort_ = -1;             // eventfd: Abort or a stop request wakes the Run in progress
};

}  // namespace offline
