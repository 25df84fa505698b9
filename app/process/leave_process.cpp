#include "app/process/leave_process.h"

#include <cstdio>
#include <cstdlib>

#include "app/process/instance_channel.h"

namespace process {

void LeaveProcess(const char* reason) {
  std::fprintf(stderr, "Tessavo: %s; leaving now\n", reason);
  std::fflush(nullptr);
  InstanceChannel::RemoveSocketFileNow();  // the instance lock goes with the process
  std::_Exit(0);
}

}  // namespace process
