// The "Settings" page and the bottom bar's update button.

#include <wx/stdpaths.h>

#include <cstdlib>
#include <filesystem>

#include "app/main_dialog.h"
#include "app/process/autostart.h"
#include "app/window_events.h"
#include "settings/text_util.h"
#include "ui/interface_language.h"
#include "ui/layout_helpers.h"

void MainDialog::OnInterfaceLanguage(wxCommandEvent&) {
  const std::wstring menuLanguage = ui::ApplyInterfaceLanguage(*this, interfaceTexts, interfaceLanguages,
                                                               ui::LanguageDirectory(programFolder));
  UpdateSettings([&](settings::Settings& s) { s.MenuLanguage = menuLanguage; });
  // The speech rates and the "no narrator" entry are interface texts too.
  ui::FillSpeechRates(m_speechRateCombo, interfaceTexts, engine->CurrentSettings().SpeechRate);
  ui::layout::FitToItems(m_speechRateCombo, ui::layout::kContactComboWidth);
  if (m_narratorList->GetCount() > 0)
    m_narratorList->SetString(0, interfaceTexts.Text(settings::text::kNoNarrator));
}

void MainDialog::OnIntegrationMode(wxCommandEvent&) {
  const int selection = m_integrationModeCombo->GetSelection();
  if (selection == wxNOT_FOUND) return;
  UpdateSettings([&](settings::Settings& s) { s.SkypeIntegration = selection; });
}

namespace {

std::filesystem::path OurAutostartFolder() {
  return process::AutostartFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace

bool MainDialog::RunsAtStartup() { return process::AutostartEntryExists(OurAutostartFolder()); }

// The entry is written or removed only here, when the user toggles the box,
// so an entry the user edited stays as it is until then.
void MainDialog::OnRunAtStartup(wxCommandEvent&) {
  const bool wanted = m_runAtStartupCheck->IsChecked();
  const std::filesystem::path executable(wxStandardPaths::Get().GetExecutablePath().utf8_string());
  const auto failure = process::SetAutostart(OurAutostartFolder(), wanted, process::LaunchPath(executable));
  if (!failure) return;
  m_runAtStartupCheck->SetValue(RunsAtStartup());
  engine->ShowStatus(wxString::FromUTF8(*failure).ToStdWstring());
}

void MainDialog::OnManualUpdateCheck(wxCommandEvent&) {
  SetFlag(&settings::Settings::ManualUpdateCheck, m_manualUpdateCheck->IsChecked());
}

void MainDialog::EnableProxyControls(bool enable) {
  for (wxWindow* control : std::initializer_list<wxWindow*>{
           m_proxyTypeCombo, m_proxyAddressText, m_proxyPortText, m_proxyUserText, m_proxyPasswordText})
    control->Enable(enable);
}

// Takes effect at once for every web client: unchecked, they connect directly
// from their next request on; checked, they use the stored proxy values (not
// what the fields show before "Apply").
void MainDialog::OnUseProxy(wxCommandEvent&) {
  const bool on = m_useProxyCheck->IsChecked();
  SetFlag(&settings::Settings::ProxyEnable, on);
  EnableProxyControls(on);
  engine->ApplyProxySettings();
}

void MainDialog::OnProxyAutoDetect(wxCommandEvent&) {}

void MainDialog::OnProxyApply(wxCommandEvent&) {
  if (!m_useProxyCheck->IsChecked()) return;
  const int type = m_proxyTypeCombo->GetSelection();
  const std::wstring address = m_proxyAddressText->GetValue().ToStdWstring();
  const std::wstring portText = m_proxyPortText->GetValue().ToStdWstring();
  UpdateSettings([&](settings::Settings& s) {
    if (type != wxNOT_FOUND) s.ProxyType = type;
    s.ProxyAddress = settings::TrimTrailing(address);
    settings::ParseInt(portText, s.ProxyPort);  // not a number: the port stays
    s.ProxyUsername = m_proxyUserText->GetValue().ToStdWstring();
    s.ProxyPassword = m_proxyPasswordText->GetValue().ToStdWstring();
  });
  SaveNow();
  engine->ApplyProxySettings();
}

void MainDialog::OnCheckForUpdate(wxCommandEvent&) { engine->CheckForUpdateNow(); }
