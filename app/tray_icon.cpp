#include "app/tray_icon.h"

#include <wx/menu.h>

#include "app/main_dialog.h"

namespace {
enum { kShowItem = wxID_HIGHEST + 1, kQuitItem };
}

MyTaskBarIcon::MyTaskBarIcon(MainDialog& window, const wxIcon& icon) : window_(window) {
  if (icon.IsOk()) SetIcon(icon, _(MainDialog::kTitle));
  Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) { ShowWindow(); });
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowWindow(); }, kShowItem);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { QuitFromMenu(); }, kQuitItem);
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
