#include "app/process/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace process {

InstanceLock::InstanceLock(const std::filesystem::path& path) {
  // Close-on-exec: a player or translator we start must not keep holding the
  // lock after we have gone. No following a link planted in our place.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  int result;
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0)
    state_ = State::kAcquired;
  else if (errno == EWOULDBLOCK)
    state_ = State::kHeldElsewhere;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace process
