/*
 * Routes Xlib's fatal I/O errors: the window's display runs the leave callback and ends the
 * process, and any other display goes to the handler installed before.
 */
#include "app/display_loss.h"

#include <X11/Xlib.h>
#include <wx/utils.h>

#include <atomic>

#include "app/process/leave_process.h"

namespace {

std::atomic<Display*> windowDisplay{nullptr};
std::atomic<XIOErrorHandler> previousHandler{nullptr};
std::atomic<void (*)()> leaveNow{nullptr};

int OnDisplayLost(Display* display) {
  if (display != windowDisplay.load()) {
    XIOErrorHandler previous = previousHandler.load();
    return previous ? previous(display) : 0;
  }
  if (void (*leave)() = leaveNow.load()) leave();
  // No destructors: they would talk to the display that is gone.
  process::LeaveProcess("the display is gone");
}

}  // namespace

void LeaveWhenTheDisplayIsLost(void (*leave)()) {
  const wxDisplayInfo info = wxGetDisplayInfo();
  if (info.type != wxDisplayX11 || info.dpy == nullptr) return;
  windowDisplay = static_cast<Display*>(info.dpy);
  leaveNow = leave;
  XIOErrorHandler previous = XSetIOErrorHandler(OnDisplayLost);
  // Not storing our own handler keeps a second call from making OnDisplayLost call itself for
  // other displays.
  if (previous != OnDisplayLost) previousHandler = previous;
}
