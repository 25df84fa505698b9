#include "app/tray_icon.h"

#include <X11/Xlib.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <string>

#include "app/main_dialog.h"

namespace {
enum { kShowItem = wxID_HIGHEST + 1, kQuitItem };
}

MyTaskBarIcon::MyTaskBarIcon(MainDialog& window, const wxIcon& icon) : window_(window) {
  if (icon.IsOk()) SetIcon(icon, _(MainDialog::kTitle));
  Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) { ShowWindow(); });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { ShowWindow(); }, kShowItem);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { QuitFromMenu(); }, kQuitItem);
}

bool MyTaskBarIcon::IsShownInNotificationArea() const {
  if (!IsIconInstalled()) return false;
  // The toolkit docks the icon with the program that owns the X selection
  // "_NET_SYSTEM_TRAY_S<screen>" (the panel's notification area). Asked each
  // time: a panel may start or stop while the program runs.
  const wxDisplayInfo display = wxGetDisplayInfo();
  if (display.type != wxDisplayX11 || display.dpy == nullptr) return false;
  Display* x = static_cast<Display*>(display.dpy);
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
  return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

wxMenu* MyTaskBarIcon::CreatePopupMenu() {
  auto* menu = new wxMenu;
  menu->Append(kShowItem, _("Show"));
  menu->Append(kQuitItem, _("Quit"));
  return menu;
}

void MyTaskBarIcon::ShowWindow() { window_.ShowAgain(); }

void MyTaskBarIcon::QuitFromMenu() {
  // The quit sequence removes this icon; run it after the menu's handler has
  // returned. The window comes back first so that the question has a parent.
  MainDialog* window = &window_;
  window->CallAfter([window] {
    window->ShowAgain();
    wxCommandEvent event(wxEVT_BUTTON);
    window->OnQuit(event);
  });
}
