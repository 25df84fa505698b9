/*
 * Opens the default X display and makes a one-pixel window the owner of that screen's system tray
 * selection; closing the display in the destructor gives the selection up.
 */
#include "notification_area.h"

#include <X11/Xlib.h>

#include <string>

namespace app_test {

struct NotificationArea::Connection {
  Display* display = nullptr;
};

NotificationArea::NotificationArea() : connection_(std::make_unique<Connection>()) {
  Display* display = XOpenDisplay(nullptr);
  // With no display, nothing is owned and the destructor closes nothing.
  if (display == nullptr) return;
  connection_->display = display;
  const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  XSetSelectionOwner(display, XInternAtom(display, name.c_str(), False), owner, CurrentTime);
  // Waits for the server, so the selection is owned before the constructor returns.
  XSync(display, False);
}

NotificationArea::~NotificationArea() {
  if (connection_->display != nullptr) XCloseDisplay(connection_->display);
}

}  // namespace app_test
