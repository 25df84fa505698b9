/*
 * Blocks SIGPIPE on the calling thread while a guard lives and builds posix_spawn attributes. The
 * guard's destructor takes back a SIGPIPE raised meanwhile before restoring the mask, so it is
 * never delivered.
 */
#include "base/process_signals.h"

#include <pthread.h>

#include <ctime>
#include <initializer_list>

namespace base {

SigpipeGuard::SigpipeGuard() {
  sigemptyset(&pipeOnly_);
  sigaddset(&pipeOnly_, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE already pending before the guard is left alone; only one raised during its life is
  // taken.
  wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
}

SigpipeGuard::~SigpipeGuard() {
  sigset_t pending;
  sigpending(&pending);
  if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
    const timespec now{0, 0};
    // A zero timeout takes the pending signal without blocking; it must happen before the mask is
    // restored, or unblocking would deliver it.
    sigtimedwait(&pipeOnly_, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

SpawnAttributes::SpawnAttributes(pid_t group) {
  posix_spawnattr_init(&attributes_);
  posix_spawnattr_setflags(&attributes_,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  SetGroup(group);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes_, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored disposition survives exec, so these are reset explicitly.
  for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes_, &defaults);
}

SpawnAttributes::~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }

void SpawnAttributes::SetGroup(pid_t group) { posix_spawnattr_setpgroup(&attributes_, group); }

}  // namespace base
