#include "app/main_dialog.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <filesystem>

#include "settings/settings.h"
#include "ui/builtin_images.h"
#include "ui/interface_language.h"

namespace {

// The folder of the running executable: data files ship beside it.
std::filesystem::path ProgramFolder() {
  return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().ToStdString();
}

}  // namespace

MainDialog::MainDialog(wxWindow* parent) : MainDialogBaseClass(parent) {
  SetSize(wxSize(800, 600));
  const settings::Settings defaults;
  const std::filesystem::path programFolder = ProgramFolder();

  m_contactLanguageList->AppendColumn(_("Contact"), wxLIST_FORMAT_LEFT, 350);
  m_contactLanguageList->AppendColumn(_("Status/Language"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
  SetEscapeId(wxID_NONE);
  const wxIcon icon = ui::LoadWindowIcon(wxString((programFolder / "ZedurIruzazadu.ico").native()));
  if (icon.IsOk()) SetIcon(icon);

  const std::filesystem::path languageDir = ui::LanguageDirectory(programFolder);
  interfaceLanguages =
      ui::ListInterfaceLanguages(m_interfaceLanguageCombo, languageDir, defaults.MenuLanguage);
  ui::ApplyInterfaceLanguage(*this, interfaceLanguages, languageDir);
  ui::FillSpeechRates(m_speechRateCombo, defaults.SpeechRate);
  Centre(wxBOTH);
}
