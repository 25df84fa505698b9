#pragma once
// The main window: builds its state in a fixed order, starts the threads,
// attaches to the client, reacts to every control, and runs the quit
// sequence. The handlers live in one file per page (main_dialog_*.cpp).

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window_events.h"
#include "engine/engine.h"
#include "settings/contact_lists.h"
#include "settings/localisation.h"
#include "settings/settings.h"
#include "skype/contacts.h"
#include "skype/skype_network.h"
#include "translate/language_list.h"
#include "ui/log_pane.h"
#include "ui/main_dialog_base_class.h"

class MyTaskBarIcon;

struct MainDialogOptions {
  // The window sets the engine's title and speech folder itself.
  engine::Engine::Options engine;
  skype::LinkOptions link;
  // Whether to put an icon into the desktop's notification area.
  bool trayIcon = true;
  // Entries the status dashboard keeps before the oldest go.
  std::size_t logPaneEntries = ui::LogPane::kDefaultMaxEntries;
};

class MainDialog : public MainDialogBaseClass {
 public:
  static constexpr const wchar_t* kTitle = L"Tessavo Varenth for Skype";

  explicit MainDialog(wxWindow* parent, MainDialogOptions options = {});
  ~MainDialog() override;

  // The quit sequence after the user said yes, or without asking when no one
  // can answer (a signal, the desktop session ending). The engine is asked to
  // stop and the settings are saved, the window hides, a box that is open
  // closes, then the engine closes (within Engine::kCloseBound, else the
  // process leaves) and the window closes. Never waits for a job, a request
  // or the network. Does nothing the second time.
  void Quit();
  // The quit sequence when the display is gone: the settings are saved and
  // the engine closes (within Engine::kCloseBound), and nothing of the window
  // is touched. The caller ends the process.
  void LeaveWithoutDisplay();
  // Brings a hidden or minimised window back to the front (notification area
  // "Show", a second start of the program).
  void ShowAgain();

  bool Quitting() const { return quitting.load(); }
  settings::Settings CurrentSettings() const { return engine->CurrentSettings(); }
  const std::filesystem::path& SettingsFile() const { return settingsFile; }
  const std::filesystem::path& TempFolder() const { return tempFolder; }
  engine::Engine& Engine() { return *engine; }
  skype::SkypeNetwork& Network() { return *network; }
  WindowGate& Gate() { return gate; }
  const settings::RobotUserList& RobotUsers() const { return robotUsers; }
  const settings::ContactPairList& ContactLanguages() const { return contactLanguages; }
  const std::vector<skype::Contact>& ShownContacts() const { return shownContacts; }
  const std::vector<int>& GroupPickerIndexes() const { return groupPickerIndexes; }
  const ui::LogPane& LogPane() const { return *logPane; }
  const settings::InterfaceTexts& InterfaceTexts() const { return interfaceTexts; }
  // What construction did, in order (for checking the start-up order).
  const std::vector<std::string>& StartupSteps() const { return startupSteps; }

  // Handlers are public so that tests can drive them as the controls do.
  void OnCloseWindow(wxCloseEvent& event) override;
  void OnEnableTranslation(wxCommandEvent& event) override;
  void OnHideOriginalMessages(wxCommandEvent& event) override;
  void OnShowFlags(wxCommandEvent& event) override;
  void OnShowTranslit(wxCommandEvent& event) override;
  void OnTranslateIncoming(wxCommandEvent& event) override;
  void OnLearningMode(wxCommandEvent& event) override;
  void OnGreetingType(wxCommandEvent& event) override;
  void OnGreetingText(wxCommandEvent& event) override;
  void OnSendGreeting(wxCommandEvent& event) override;
  void OnFunArtMessage(wxCommandEvent& event) override;
  void OnSendFunArt(wxCommandEvent& event) override;
  void OnRobotAdd(wxCommandEvent& event) override;
  void OnRobotAddAll(wxCommandEvent& event) override;
  void OnEnableRobot(wxCommandEvent& event) override;
  void OnRobotRemove(wxCommandEvent& event) override;
  void OnRobotRemoveAll(wxCommandEvent& event) override;
  void OnRobotId(wxCommandEvent& event) override;
  void OnRandomRobotId(wxCommandEvent& event) override;
  void OnRobotTranslateAnswer(wxCommandEvent& event) override;
  void OnRobotDelayAnswer(wxCommandEvent& event) override;
  void OnRobotNonEnglish(wxCommandEvent& event) override;
  void OnRobotResetDefaults(wxCommandEvent& event) override;
  void OnBroadcast(wxCommandEvent& event) override;
  void OnNarrator(wxCommandEvent& event) override;
  void OnStopSpeech(wxCommandEvent& event) override;
  void OnSpeechRate(wxCommandEvent& event) override;
  void OnContactAdd(wxCommandEvent& event) override;
  void OnContactAddAll(wxCommandEvent& event) override;
  void OnContactDoubleClick(wxCommandEvent& event) override;
  void OnContactRemove(wxCommandEvent& event) override;
  void OnContactRemoveAll(wxCommandEvent& event) override;
  void OnInterfaceLanguage(wxCommandEvent& event) override;
  void OnIntegrationMode(wxCommandEvent& event) override;
  void OnRunAtStartup(wxCommandEvent& event) override;
  void OnManualUpdateCheck(wxCommandEvent& event) override;
  void OnUseProxy(wxCommandEvent& event) override;
  void OnProxyAutoDetect(wxCommandEvent& event) override;
  void OnProxyApply(wxCommandEvent& event) override;
  void OnCheckForUpdate(wxCommandEvent& event) override;
  void OnHomepage(wxCommandEvent& event) override;
  void OnAbout(wxCommandEvent& event) override;
  void OnQuit(wxCommandEvent& event) override;
  // Bound after the pickers are filled.
  virtual void OnTranslatorPicked(wxCommandEvent& event);
  virtual void OnSourceLanguagePicked(wxCommandEvent& event);
  virtual void OnTargetLanguagePicked(wxCommandEvent& event);
  virtual void OnIncomingLanguagePicked(wxCommandEvent& event);

  // The window events of the worker threads.
  void OnContactsChanged(wxCommandEvent& event);
  void OnLinkState(wxCommandEvent& event);
  void OnLogLine(wxCommandEvent& event);
  void OnStatus(wxCommandEvent& event);
  void OnProgress(wxCommandEvent& event);
  void OnChatLog(wxCommandEvent& event);
  void OnNotice(wxCommandEvent& event);
  void OnRobotSettingsChanged(wxCommandEvent& event);

 protected:
  // Where the window asks the user; tests answer instead.
  virtual bool ConfirmQuit();
  virtual void ShowMessage(const wxString& text, const wxString& caption);
  // Index of the contact language chosen in the dialog, or -1 for none.
  virtual int ChooseContactLanguage(const wxString& label, const std::wstring& code);
  // Opens `address` in the desktop's browser (the toolkit's launcher, the
  // address as an argument); a missing browser gives a status line.
  virtual void OpenWebPage(const wxString& address);
  // Every modal box goes through these, so that the quit sequence can close it.
  int MessageBox(const wxString& text, const wxString& caption, long style);
  int RunModal(wxDialog& dialog);

 private:
  // The second half of the quit sequence, once no box is open.
  void FinishQuit();
  // Saves the settings once per run, and only once they were read.
  void SaveAtEnd();

  // Start-up steps (main_dialog.cpp).
  void Step(const char* name) { startupSteps.emplace_back(name); }
  void DetermineFolders();
  void EnlargeFonts();
  void SetControlsFromSettings();
  void BuildLists();
  void FillPickers();
  // The pictures and greetings, each page showing its first entry.
  void FillCataloguePages();
  // The "no narrator" entry and the voices; selects `selection` when the list
  // has such an entry, else the first.
  void FillNarratorList(int selection);

  // Helpers shared by the pages.
  void ShowStatus(const wxString& text);
  // Whether the session's autostart entry is there.
  static bool RunsAtStartup();
  void AppendLogLine(const wxString& text, bool italic);
  // Writes the log entries the threads queued, in one layout.
  void FlushLog();
  // Writes the settings file now.
  void SaveNow();
  void UpdateSettings(const std::function<void(settings::Settings&)>& change) {
    engine->ChangeSettings(change);
  }
  void SetFlag(int settings::Settings::*field, bool on);
  // The contact of a picker's selection, or null when nothing valid is chosen.
  const skype::Contact* PickedContact(wxComboBox* picker) const;
  const skype::Contact* ContactAt(long index) const;
  void SendToContact(wxComboBox* picker, wxTextCtrl* text);

  // Translation page (main_dialog_translation.cpp).
  void EnableOutgoingControls(bool enable);
  void EnableIncomingControls(bool enable);
  void SelectTranslator(int service);
  // The flag image of a language entry; none when it has no flag.
  wxBitmap FlagImage(const translate::LanguageEntry& entry) const;
  // Fills the Output picker from languageLists.targets.
  void FillTargetPicker(std::optional<std::size_t> selection);
  // The offline service's Output picker for a newly chosen source.
  void RefillOfflineTargets(const std::wstring& source);
  void FillIncomingLanguagePicker(const std::wstring& code);

  // Robot and Contacts Filter pages.
  bool AddRobotUser(long contactIndex);
  void RebuildRobotUserList();
  bool AddContactLanguage(long contactIndex);
  // The contact language list's row of the contact `handle`, or -1.
  long ContactLanguageRow(const std::wstring& handle) const;
  void RebuildTranslateOnlyList();

  // Settings page.
  void EnableProxyControls(bool enable);

  // Contact rebuild (main_dialog_contacts.cpp).
  void RebuildContactPickers();

  std::filesystem::path settingsFolder;
  std::filesystem::path tempFolder;
  std::filesystem::path programFolder;

  settings::RobotUserList robotUsers;
  settings::ContactPairList contactLanguages;
  settings::ContactPairList mailerList;
  // The contact table as of the last rebuild; picker items carry indexes into it.
  std::vector<skype::Contact> shownContacts;
  // The group table as of the last rebuild; groupPickerIndexes index into it.
  std::vector<skype::Group> shownGroups;
  std::vector<int> groupPickerIndexes;

  settings::InterfaceLanguageList interfaceLanguages;
  settings::InterfaceTexts interfaceTexts;  // of the language chosen last
  translate::LanguageLists languageLists;
  std::vector<translate::LanguageEntry> incomingLanguages;

  // Cleared once construction is far enough. Written on the GUI thread only;
  // atomic because tests read it from a job.
  std::atomic<bool> quitting{true};
  MainDialogOptions options;
  std::unique_ptr<ui::LogPane> logPane;
  // The engine reports through the gate, and works the Skype network; both
  // outlive it.
  WindowGate gate;
  std::unique_ptr<skype::TraceSink> linkTrace;
  std::unique_ptr<skype::SkypeNetwork> network;
  std::unique_ptr<engine::Engine> engine;
  // Where the settings were read from and are written to.
  std::filesystem::path settingsFile;
  // The settings are saved once at the end of a run, once they were read.
  bool saveAtEndPending = false;
  std::unique_ptr<MyTaskBarIcon> trayIcon;
  std::vector<std::string> startupSteps;
  // The modal boxes open now, innermost last (GUI thread only).
  std::vector<wxDialog*> openModals;
  bool finishing = false;  // FinishQuit has begun
};
