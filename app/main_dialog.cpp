#include "app/main_dialog.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
// Needs wx/msgdlg.h first.
#include <wx/generic/msgdlgg.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/process/leave_process.h"
#include "app/tray_icon.h"
#include "app/window_events.h"
#include "net/debug_log.h"
#include "settings/settings_file.h"
#include "text/text_cleanup.h"
#include "ui/about_base.h"
#include "ui/builtin_images.h"
#include "ui/contact_filter_dialog.h"
#include "ui/interface_language.h"

namespace {

std::filesystem::path ToPath(const wxString& text) { return std::filesystem::path(text.utf8_string()); }

// The folder of the running executable: data files ship beside it. The
// kernel's link names the real file, so a start through the installed link
// in bin/ (or a link of the user's) still finds the data, from any working
// folder.
std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && self.is_absolute()) return self.parent_path();
  return ToPath(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
}

// The Skype link's trace lines go to the debug log (standard error with
// TESSAVO_DEBUG=1), beside the web clients' own.
class DebugLogTrace final : public skype::TraceSink {
 public:
  void Trace(std::string_view category, std::string_view text) override {
    net::ProcessDebugLog().Write(category, text);
  }
};

std::unique_ptr<skype::TraceSink> LinkTrace() {
  if (!net::ProcessDebugLog().enabled()) return nullptr;
  return std::make_unique<DebugLogTrace>();
}

}  // namespace

MainDialog::MainDialog(wxWindow* parent, MainDialogOptions givenOptions)
    : MainDialogBaseClass(parent, wxID_ANY, _(kTitle)),
      options(std::move(givenOptions)),
      logPane(std::make_unique<ui::LogPane>(m_statusDashboard, options.logPaneEntries)) {
  Step("layout");
  // Events posted from now on wait in the queue until construction is over
  // and the event loop runs, so no thread can reach a half-built window.
  gate.Open(this, options.logPaneEntries);
  DetermineFolders();
  Step("folders");
  SetSize(wxSize(800, 600));

  settings::Settings loaded;
  settingsFile = settings::LoadSettings(settingsFolder, loaded);
  saveAtEndPending = true;
  Step("settings");

  options.engine.title = kTitle;
  options.engine.systemLanguage =
      settings::LanguageCodeFromLocaleName(ui::CurrentDesktopLanguage().canonicalName);
  // Left-over audio files of an earlier run are removed as speech starts.
  options.engine.speechFolder = tempFolder;
  linkTrace = LinkTrace();
  network = std::make_unique<skype::SkypeNetwork>(linkTrace ? *linkTrace : skype::NullTrace(), options.link);
  engine = std::make_unique<engine::Engine>(gate, *network, std::move(loaded), options.engine);
  Bind(wxEVT_TEXT, &MainDialog::OnContactsChanged, this, kContactsChangedEvent);
  Bind(wxEVT_TEXT, &MainDialog::OnLinkState, this, kLinkStateEvent);
  Bind(wxEVT_TEXT, &MainDialog::OnLogLine, this, kLogLineEvent);
  Bind(wxEVT_TEXT, &MainDialog::OnStatus, this, kStatusEvent);
  Bind(wxEVT_TEXT, &MainDialog::OnProgress, this, kProgressEvent);
  Bind(wxEVT_TEXT, &MainDialog::OnChatLog, this, kChatLogEvent);
  Bind(wxEVT_TEXT, &MainDialog::OnNotice, this, kNoticeEvent);
  Bind(wxEVT_TEXT, &MainDialog::OnRobotSettingsChanged, this, kRobotSettingsEvent);

  EnlargeFonts();

  SetControlsFromSettings();
  Step("controls");
  BuildLists();
  Step("lists");
  m_contactLanguageList->AppendColumn(_("Contact"), wxLIST_FORMAT_LEFT, 350);
  m_contactLanguageList->AppendColumn(_("Status/Language"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);

  quitting = false;
  SetEscapeId(wxID_NONE);
  const wxIcon icon = ui::LoadWindowIcon(wxString((programFolder / "ZedurIruzazadu.ico").native()));
  if (icon.IsOk()) SetIcon(icon);
  if (options.trayIcon) trayIcon = std::make_unique<MyTaskBarIcon>(*this, icon);

  FillPickers();
  Step("pickers");

  // Last: from here on the threads run and the client's messages become jobs.
  engine->Start();
  Step("engine");
  // Lay every page out before the window is first shown: GTK would otherwise
  // allocate the controls of pages that were never sized at 0×0 and warn
  // about the negative sizes that leaves their inner parts.
  Layout();
  for (std::size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
    wxWindow* page = m_notebook->GetPage(i);
    page->SetSize(m_notebook->GetClientSize());
    page->Layout();
  }
  Centre(wxBOTH);
}

MainDialog::~MainDialog() {
  gate.Close();
  engine.reset();
  network.reset();
  trayIcon.reset();
}

void MainDialog::SaveNow() {
  if (!settingsFile.empty()) settings::SaveSettings(settingsFile, engine->CurrentSettings());
}

void MainDialog::SaveAtEnd() {
  if (std::exchange(saveAtEndPending, false)) SaveNow();
}

void MainDialog::DetermineFolders() {
  settingsFolder = settings::SettingsFolder(ToPath(wxStandardPaths::Get().GetUserConfigDir()));
  tempFolder = ToPath(wxStandardPaths::Get().GetTempDir()) / "TessavoVarenth";
  programFolder = ExecutableFolder();
  net::ProcessDebugLog().Write("Folders", "Program folder: " + programFolder.string());
  // The speech folder is made by the speech player, private to us (it sits in
  // a directory every user can write to).
  std::error_code error;  // a folder that cannot be made does not stop start-up
  std::filesystem::create_directories(settingsFolder, error);
}

void MainDialog::EnlargeFonts() {
  for (wxWindow* control :
       std::initializer_list<wxWindow*>{m_greetingMessageText, m_funArtMessageText, m_massMessageText,
                                        m_voiceChangerText, m_recorderText}) {
    wxFont font = control->GetFont();
    font.SetPointSize(static_cast<int>(font.GetPointSize() * 1.5));
    control->SetFont(font);
    // The page was laid out for the smaller text; a label would be cut. The
    // toolkit's own idea of the label's size follows the font only later,
    // so the room is measured here with the new font.
    if (auto* label = dynamic_cast<wxStaticText*>(control)) {
      wxClientDC dc(label);
      dc.SetFont(font);
      // Two pixels for rounding between this measure and the toolkit's.
      label->SetMinSize(dc.GetMultiLineTextExtent(label->GetLabel()) + wxSize(2, 0));
    }
    control->InvalidateBestSize();
    control->GetParent()->Layout();
  }
}

void MainDialog::BuildLists() {
  const settings::Settings s = engine->CurrentSettings();
  contactLanguages.Parse(s.TranslateOnlyList);
  mailerList.Parse(s.MailerList);
  robotUsers = settings::RobotUserList(s.RobotUserList);
}

void MainDialog::OnCloseWindow(wxCloseEvent& event) {
  if (quitting) {
    gate.Close();
    Destroy();
    if (wxTheApp && wxTheApp->IsMainLoopRunning()) wxTheApp->ExitMainLoop();
    return;
  }
  if (!event.CanVeto()) return;
  event.Veto();
  // Hidden only where the notification area icon can bring it back (as can a
  // second start of the program); elsewhere a hidden window would be lost to
  // the user, so it is minimised instead.
  if (trayIcon && trayIcon->IsShownInNotificationArea())
    Hide();
  else
    Iconize(true);
}

void MainDialog::ShowAgain() {
  if (quitting) return;
  Show(true);
  Iconize(false);
  Raise();
}

void MainDialog::OnQuit(wxCommandEvent&) {
  if (quitting) return;
  if (!ConfirmQuit()) return;
  Quit();
}

bool MainDialog::ConfirmQuit() {
  return MessageBox(_("Do you want to quit?"), _("Tessavo"), wxYES_NO) == wxID_YES;
}

int MainDialog::MessageBox(const wxString& text, const wxString& caption, long style) {
  // The generic box is a real dialog of the toolkit, so the quit sequence can
  // end it like any other (the native one runs a loop of its own).
  wxGenericMessageDialog box(this, text, caption, style);
  return RunModal(box);
}

int MainDialog::RunModal(wxDialog& dialog) {
  if (quitting) return wxID_CANCEL;
  openModals.push_back(&dialog);
  const int answer = dialog.ShowModal();
  openModals.pop_back();
  if (!quitting) return answer;
  // The quit sequence ended this box; it goes on once every box has gone.
  if (openModals.empty()) CallAfter([this] { FinishQuit(); });
  return wxID_CANCEL;
}

void MainDialog::Quit() {
  if (quitting.exchange(true)) return;
  // Everything that waits (a job on a silent service, the update check's
  // pause, a contact refresh) ends its wait now; none of it is waited for.
  // The settings are saved as they are at this moment.
  ShowStatus(_("Saving state..."));
  // The stop first: no queued job starts while the file is written.
  engine->RequestClose();
  SaveAtEnd();
  Hide();
  if (trayIcon) trayIcon->RemoveIcon();
  if (!openModals.empty()) {
    // A box open at this moment ("Do you want to quit?", a notice, About)
    // closes first; its modal run returns, and RunModal finishes the quit.
    for (wxDialog* dialog : openModals) dialog->EndModal(wxID_CANCEL);
    return;
  }
  FinishQuit();
}

void MainDialog::FinishQuit() {
  if (finishing) return;
  finishing = true;
  // A worker that ignored its stop request: the settings are saved and the
  // window is gone; the process leaves without destroying what it uses.
  if (!engine->Close(engine::Engine::Clock::now() + engine::Engine::kCloseBound))
    process::LeaveProcess("a worker did not stop in time");
  ShowStatus(_("Bye!"));
  Close(true);
}

void MainDialog::LeaveWithoutDisplay() {
  quitting = true;
  // Saves (unless the quit sequence already did, or the settings were not
  // loaded yet), and stops the workers so that what they started (the
  // player, an offline translation) ends with them rather than outliving the
  // program.
  if (!engine) return;
  engine->RequestClose();
  SaveAtEnd();
  engine->Close(engine::Engine::Clock::now() + engine::Engine::kCloseBound);
}

void MainDialog::SetFlag(int settings::Settings::*field, bool on) {
  UpdateSettings([&](settings::Settings& s) { s.*field = on ? 1 : 0; });
}

void MainDialog::ShowStatus(const wxString& text) {
  // The title comes back once, a few seconds after the last status text;
  // setting an unchanged label would still make GTK lay out the whole window.
  if (m_bottomBarLabel->GetLabel() != text) m_bottomBarLabel->SetLabel(text);
}

void MainDialog::AppendLogLine(const wxString& text, bool italic) {
  FlushLog();  // what the threads wrote before comes first
  logPane->AppendLine(text, italic);
}

void MainDialog::FlushLog() {
  std::deque<LogEntry> entries = gate.TakeLog();
  if (entries.empty()) return;
  ui::LogPane::Batch batch(*logPane);
  for (const LogEntry& entry : entries) {
    if (!entry.chat) {
      logPane->AppendLine(entry.line, false);
      continue;
    }
    std::wstring body = entry.chat->body;
    text::CleanMessageText(body);
    logPane->AppendChatEntry(entry.chat->header, body,
                             entry.chat->incoming ? wxColour(0, 121, 202) : wxColour(153, 153, 153));
  }
}

// --- Window events from the worker threads.

void MainDialog::OnStatus(wxCommandEvent& event) { ShowStatus(static_cast<WindowEvent&>(event).Text()); }

// Both kinds of log event only say that entries are waiting.
void MainDialog::OnLogLine(wxCommandEvent&) { FlushLog(); }

void MainDialog::OnProgress(wxCommandEvent& event) {
  m_massMessageGauge->SetValue(std::clamp(event.GetInt(), 0, m_massMessageGauge->GetRange()));
}

void MainDialog::ShowMessage(const wxString& text, const wxString& caption) {
  MessageBox(text, caption, wxOK);
}

int MainDialog::ChooseContactLanguage(const wxString& label, const std::wstring& code) {
  ContactFilterDialog dialog(this);
  dialog.SetContact(label, code);
  if (RunModal(dialog) != wxID_OK) return -1;
  return dialog.SelectedLanguage();
}

void MainDialog::OnAbout(wxCommandEvent&) {
  About about(this);
  RunModal(about);
}

void MainDialog::OnChatLog(wxCommandEvent&) { FlushLog(); }
