#pragma once
// The notification-area icon: the way back to a window hidden with its close
// box. A click shows the window; the menu offers "Show" and "Quit". On a
// desktop without a notification area the icon does not appear, and the
// close box minimises the window instead of hiding it.

#include <wx/taskbar.h>

class MainDialog;

class MyTaskBarIcon : public wxTaskBarIcon {
 public:
  MyTaskBarIcon(MainDialog& window, const wxIcon& icon);

  // Whether a user can see the icon: it is set and a notification area is
  // there to show it. A desktop without one (GNOME without an extension,
  // many tiling window managers) shows nothing at all.
  bool IsShownInNotificationArea() const;

  // What the menu entries do; public so that tests can run them.
  void ShowWindow();
  void QuitFromMenu();

 protected:
  wxMenu* CreatePopupMenu() override;

 private:
  MainDialog& window_;
};
