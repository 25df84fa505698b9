#pragma once
// The notification-area icon: the way back to a window hidden with its close
// box. A click shows the window; the menu offers "Show" and "Quit". On a
// desktop without a notification area the icon simply does not appear.

#include <wx/taskbar.h>

class MainDialog;

class MyTaskBarIcon : public wxTaskBarIcon {
 public:
  MyTaskBarIcon(MainDialog& window, const wxIcon& icon);

  // What the menu entries do; public so that tests can run them.
  void ShowWindow();
  void QuitFromMenu();

 protected:
  wxMenu* CreatePopupMenu() override;

 private:
  MainDialog& window_;
};
