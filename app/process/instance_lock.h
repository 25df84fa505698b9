#pragma once
// Which start of the program is the running instance. The lock is an advisory
// lock (flock) on a file beside the settings: the kernel lets go of it when
// the process ends, however it ends, so an abrupt end (a worker that ignored
// its stop, the display gone, a crash) leaves nothing that could keep later
// starts out. A lock file that merely names a process id would, once another
// process has that id (likely after a reboot).

#include <filesystem>

namespace process {

class InstanceLock {
 public:
  enum class State {
    kAcquired,       // this start is the running instance
    kHeldElsewhere,  // another running start holds the lock
    kUnavailable,    // the check could not be made (e.g. the folder is not writable)
  };

  // Tries once, without waiting. The file is made 0600 when missing.
  explicit InstanceLock(const std::filesystem::path& path);
  ~InstanceLock();  // lets go of the lock; the file stays (removing it would race a later start)
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }

 private:
  int fd_ = -1;
  State state_ = State::kUnavailable;
};

}  // namespace process
