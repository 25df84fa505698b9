#include "app/main_app.h"

#include <wx/image.h>
#include <wx/utils.h>

#include <atomic>
#include <csignal>

#include "app/main_dialog.h"

namespace {

std::atomic<bool> anotherInstance{false};

// Runs on the GUI thread. Nobody is there to answer a question: quit at once.
void QuitWithoutAsking() {
  if (MainDialog* window = theMainDialog.load()) window->Quit();
}

}  // namespace

bool MainApp::FoundAnotherInstance() { return anotherInstance.load(); }

bool MainApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  instanceChecker = std::make_unique<wxSingleInstanceChecker>();
  if (instanceChecker->Create(wxString::Format("TessavoVarenth-%s", wxGetUserId())) &&
      instanceChecker->IsAnotherRunning()) {
    anotherInstance = true;
    return false;
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);

  // The handler of a signal may do next to nothing; the watcher's thread hands
  // the signal to the GUI thread, where the quit sequence runs as usual.
  signalWatcher = std::make_unique<appcore::SignalWatcher>(
      std::initializer_list<int>{SIGTERM, SIGINT, SIGHUP}, [this](int) { CallAfter([] { QuitWithoutAsking(); }); });
  Bind(wxEVT_END_SESSION, [](wxCloseEvent&) { QuitWithoutAsking(); });

  // Not modal: hiding a modal window would end its modal run, and with it the
  // program. The main loop ends when the quit sequence destroys the window.
  auto* window = new MainDialog(nullptr);
  window->Show();
  return true;
}

int MainApp::OnExit() {
  signalWatcher.reset();  // before the application object it posts to goes away
  instanceChecker.reset();
  return wxApp::OnExit();
}
