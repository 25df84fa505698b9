#include "app/main_app.h"

#include <X11/Xlib.h>

#include "app/main_dialog.h"

namespace {
// Set when the main window's modal run ended the normal way. wxEntry reports
// "OnInit returned false" as a failure, and that is how this program ends.
bool mainWindowClosed = false;
}  // namespace

bool MainApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  auto* dialog = new MainDialog(nullptr);
  dialog->ShowModal();
  dialog->Destroy();
  mainWindowClosed = true;
  // No event loop of our own: the program ends with the main window's modal run.
  return false;
}

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) {
  // The Skype link talks to X from its own threads while the toolkit uses X on
  // the GUI thread; Xlib must be told before anything opens a display.
  XInitThreads();
  const int code = wxEntry(argc, argv);
  return mainWindowClosed ? 0 : code;
}
