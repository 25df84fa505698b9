#include <X11/Xlib.h>

#include "app/main_app.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) {
  // The Skype link talks to X from its own threads while the toolkit uses X on
  // the GUI thread; Xlib must be told before anything opens a display.
  XInitThreads();
  const int code = wxEntry(argc, argv);
  // A second instance leaves the first alone and ends without complaint.
  return MainApp::FoundAnotherInstance() ? 0 : code;
}
