#pragma once
// Signal handling shared by every place that writes to another process or
// starts one.

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

namespace base {

// Writing to a peer that has gone (a child that stopped reading, an X server
// that closed) raises SIGPIPE, which would end the whole program. Any thread
// may write, so instead of ignoring the signal process-wide it is blocked for
// this thread while a guard lives, and one raised meanwhile is taken back; the
// write then fails with EPIPE.
class SigpipeGuard {
 public:
  SigpipeGuard();
  ~SigpipeGuard();
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipeOnly_;
  sigset_t previous_;
  bool wasPending_ = false;
};

// Spawn attributes for a child: no blocked signals, the default action for the
// signals the program itself handles or ignores, and the process group
// `group` (0: a group of its own, led by the child), so that ending the group
// reaches everything the child starts.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(pid_t group = 0);
  ~SpawnAttributes();
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  void SetGroup(pid_t group);
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace base
