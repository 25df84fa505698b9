#pragma once
// The desktop program's last resort: leaving the process at once.

namespace process {

// Ends the process without destructors (they would wait for a worker that
// ignored its stop, or talk to a display that is gone), after removing what
// must not outlive it: the instance channel's socket file. `reason` goes to
// standard error.
[[noreturn]] void LeaveProcess(const char* reason);

}  // namespace process
