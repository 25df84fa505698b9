#pragma once
// A real main window built in-process on the test's X display, in a fresh
// home and temporary folder, with the questions it would ask answered by the
// test.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "settings/settings_file.h"
#include "support/standin_skype.h"
#include "support/temp_dir.h"

namespace app_test {

using testing_support::StandInSkype;

class TestDialog : public MainDialog {
 public:
  using MainDialog::MainDialog;

  bool answerQuit = true;
  int chosenLanguage = -1;
  // Runs while the contact language dialog would be open.
  std::function<void()> whileChoosing;
  std::vector<std::string> messages;  // texts of message boxes shown
  std::vector<std::string> pagesOpened;

  wxString StatusLine() { return GetBottomBarLabel()->GetLabel(); }
  wxString LogText() { return GetStatusDashboard()->GetValue(); }

 protected:
  bool ConfirmQuit() override { return answerQuit; }
  void ShowMessage(const wxString& text, const wxString&) override { messages.push_back(text.utf8_string()); }
  int ChooseContactLanguage(const wxString&, const std::wstring&) override {
    if (whileChoosing) whileChoosing();
    return chosenLanguage;
  }
  void OpenWebPage(const wxString& address) override { pagesOpened.push_back(address.utf8_string()); }
};

// Handles the window's queued events until `done` holds; false after `limit`.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    wxTheApp->ProcessPendingEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxMilliSleep(10);
  }
}

class DialogTest : public testing::Test {
 protected:
  DialogTest() {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("TMPDIR", home.path().c_str(), 1);
    // Web clients look their hosts up at start-up; keep the resolver (and its
    // time-outs) out of the tests. Nothing listens there; no test sends.
    ::setenv("TESSAVO_SERVICE_ADDRESS", "127.0.0.1:9", 1);
  }
  ~DialogTest() override {
    CloseWindow();
    // The next test's folder goes where this one's did.
    ::setenv("TMPDIR", home.path().parent_path().c_str(), 1);
  }

  std::filesystem::path SettingsFolder() const { return home.path() / "TessavoVarenth"; }
  std::filesystem::path SettingsFile() const { return SettingsFolder() / "TessavoVarenth.ini"; }

  // Writes a settings file holding `lines` ("Key=value\n"...) before start-up.
  void WriteSettings(const std::string& lines) {
    std::filesystem::create_directories(SettingsFolder());
    testing_support::WriteFile(SettingsFile(), lines);
  }
  settings::Settings SavedSettings() {
    settings::Settings saved;
    settings::LoadSettings(SettingsFolder(), saved);
    return saved;
  }

  TestDialog& Open(MainDialogOptions options = {}) {
    options.trayIcon = withTrayIcon;
    window = new TestDialog(nullptr, std::move(options));
    return *window;
  }
  void CloseWindow() {
    if (!window) return;  // also when the quit sequence's window was deleted already
    if (!window->Quitting()) delete window.get();
    window = nullptr;
    wxTheApp->ProcessIdle();  // deletes a window the quit sequence destroyed
  }

  testing_support::TempDir home;
  wxWeakRef<TestDialog> window;
  bool withTrayIcon = false;
};

}  // namespace app_test
