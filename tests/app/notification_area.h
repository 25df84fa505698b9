#pragma once
// A notification area as a desktop panel provides one: the owner of the X
// screen's system tray selection, on the display DISPLAY names. Docking
// requests are left unanswered; what counts is that a panel is there.

#include <memory>

namespace app_test {

class NotificationArea {
 public:
  NotificationArea();
  ~NotificationArea();  // gives the selection up
  NotificationArea(const NotificationArea&) = delete;
  NotificationArea& operator=(const NotificationArea&) = delete;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace app_test
