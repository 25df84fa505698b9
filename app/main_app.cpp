#include "app/main_app.h"

#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/display_loss.h"
#include "app/main_dialog.h"
#include "settings/settings_file.h"

namespace {

std::atomic<bool> anotherInstance{false};

// The folder of the single-instance lock and of the socket where the running
// instance listens for later starts: beside the settings, the user's own.
std::filesystem::path InstanceFolder() {
  const std::filesystem::path configDir(wxStandardPaths::Get().GetUserConfigDir().utf8_string());
  return settings::SettingsFolder(configDir);
}

// How long a start whose lock check could not be made asks for a running copy.
constexpr std::chrono::milliseconds kUncheckedAskLimit{1000};

}  // namespace

bool MainApp::FoundAnotherInstance() { return anotherInstance.load(); }

void MainApp::QuitWithoutAsking() {
  if (window) window->Quit();
}

bool MainApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  const std::filesystem::path folder = InstanceFolder();
  const std::filesystem::path socketPath = folder / "instance.socket";
  std::error_code ignored;  // without the folder there is no lock and no channel; see below
  std::filesystem::create_directories(folder, ignored);
  instanceLock = std::make_unique<process::InstanceLock>(folder / "instance.lock");
  switch (instanceLock->state()) {
    case process::InstanceLock::State::kHeldElsewhere:
      anotherInstance = true;
      // Its window may be hidden or minimised: bring it to the front.
      if (!process::InstanceChannel::AskToShow(socketPath, std::chrono::seconds(5)))
        std::fprintf(stderr, "Tessavo Varenth is already running.\n");
      return false;
    case process::InstanceLock::State::kUnavailable:
      // Two copies would translate every message twice: a copy that answers
      // on the socket is running, whatever the lock could not tell.
      if (process::InstanceChannel::AskToShow(socketPath, kUncheckedAskLimit)) {
        anotherInstance = true;
        return false;
      }
      break;
    case process::InstanceLock::State::kAcquired:
      break;
  }
  instanceChannel = process::InstanceChannel::Listen(socketPath, [this] {
    CallAfter([this] {
      if (window) window->ShowAgain();
    });
  });
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);

  // The handler of a signal may do next to nothing; the watcher's thread hands
  // the signal to the GUI thread, where the quit sequence runs as usual.
  signalWatcher =
      std::make_unique<process::SignalWatcher>(std::initializer_list<int>{SIGTERM, SIGINT, SIGHUP},
                                               [this](int) { CallAfter([this] { QuitWithoutAsking(); }); });
  Bind(wxEVT_END_SESSION, [this](wxCloseEvent&) { QuitWithoutAsking(); });
  LeaveWhenTheDisplayIsLost([] {
    if (MainDialog* window = static_cast<MainApp*>(wxTheApp)->window.get()) window->LeaveWithoutDisplay();
  });

  // Not modal: hiding a modal window would end its modal run, and with it the
  // program. The main loop ends when the quit sequence destroys the window.
  window = new MainDialog(nullptr);
  window->Show();
  return true;
}

int MainApp::OnExit() {
  instanceChannel.reset();  // its thread posts to the application object too
  signalWatcher.reset();    // before the application object it posts to goes away
  instanceLock.reset();
  return wxApp::OnExit();
}
