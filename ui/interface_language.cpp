/*
 * Connects the language files in the program's folder to the main window. It works out the
 * desktop's language, fills the "Interface Language :" box from the language folder, loads the
 * chosen file's texts, and writes them onto tab captions, labels and the speech rate list.
 * ListInterfaceLanguages must run before ApplyInterfaceLanguage, because the latter reads the
 * box's selection and maps it through the list the former returned. RelabelWindow and
 * FillSpeechRates only read an InterfaceTexts that is already loaded.
 */
#include "ui/interface_language.h"

#include <wx/intl.h>

#include "ui/main_dialog_base_class.h"

namespace ui {
namespace {

std::wstring Wide(const wxString& text) { return text.ToStdWstring(); }

// Text numbers of the tab texts of pages 1 to 9 (the first tab keeps its text).
constexpr int kTabTexts[] = {13, 14, 15, 59, 5, 58, 12, 17, 16};
constexpr int kFirstSpeechRateText = 27;
constexpr int kSpeechRateCount = 7;

}  // namespace

DesktopLanguage CurrentDesktopLanguage() {
  // The toolkit only knows languages whose locale is installed; the
  // environment still names the desktop's language when it is not.
  const int language = wxLocale::GetSystemLanguage();
  // Neither the unknown nor the default value leads to a language entry, so both fall through to
  // the locale name the environment gives.
  const wxLanguageInfo* info = language == wxLANGUAGE_UNKNOWN || language == wxLANGUAGE_DEFAULT
                                   ? nullptr
                                   : wxLocale::GetLanguageInfo(language);
  const wxString canonical = info ? info->CanonicalName : wxString(settings::LocaleNameFromEnvironment());
  // With no name from either source, both fields of the result stay empty.
  if (canonical.empty()) return {};
  // The English name of the language without its region ("German" for
  // Austrian German), which is what language files are named after.
  const wxLanguageInfo* named = wxLocale::FindLanguageInfo(canonical.BeforeFirst('_'));
  // BeforeFirst returns the whole name when there is no underscore; when the bare language part
  // matches nothing, the full canonical name is tried, and an empty English name is returned if
  // that fails too.
  if (named == nullptr) named = wxLocale::FindLanguageInfo(canonical);
  return {Wide(canonical), named ? Wide(named->Description) : std::wstring()};
}

std::filesystem::path LanguageDirectory(const std::filesystem::path& programFolder) {
  return programFolder / "loc";
}

settings::InterfaceLanguageList ListInterfaceLanguages(wxComboBox* combo,
                                                       const std::filesystem::path& languageDir,
                                                       std::wstring_view wanted,
                                                       const DesktopLanguage& desktop) {
  settings::InterfaceLanguageList list = settings::ScanInterfaceLanguages(languageDir, desktop.englishName);
  combo->Clear();
  for (const std::wstring& name : list.names) combo->Append(wxString(name));
  // The combo's item order is the order of `list.names`, which lets ApplyInterfaceLanguage map a
  // selection index back through the returned list.
  combo->SetSelection(settings::FindInterfaceLanguage(list, wanted));
  return list;
}

std::wstring ApplyInterfaceLanguage(MainDialogBaseClass& window, settings::InterfaceTexts& texts,
                                    const settings::InterfaceLanguageList& languages,
                                    const std::filesystem::path& languageDir) {
  const settings::InterfaceLanguageChoice choice =
      settings::ChooseInterfaceLanguage(languages, window.GetInterfaceLanguageCombo()->GetSelection());
  texts.Load(languageDir, choice.language);
  RelabelWindow(window, texts);
  return choice.menuLanguage;
}

void RelabelWindow(MainDialogBaseClass& window, const settings::InterfaceTexts& texts) {
  const auto text = [&](int n) { return wxString(texts.Text(n)); };
  wxNotebook* notebook = window.GetNotebook();
  // Page 0 keeps its caption; page n takes kTabTexts[n - 1], so page 4 gets text 59. The loop
  // stops at the notebook's page count or at the table's nine entries, whichever comes first, so
  // any further pages keep their captions.
  for (size_t page = 1; page < notebook->GetPageCount() && page <= std::size(kTabTexts); ++page)
    notebook->SetPageText(page, TabText(text(kTabTexts[page - 1])));
  window.GetEnableTranslationCheck()->SetLabel(text(1));
  window.GetHideOriginalCheck()->SetLabel(text(2));
  window.GetFunArtMessageLabel()->SetLabel(text(14));
  window.GetSpeechRateLabel()->SetLabel(text(44));
  window.GetInterfaceLanguageLabel()->SetLabel(text(48));
  window.GetRunAtStartupCheck()->SetLabel(text(24));
  const wxSize size = window.GetSize();
  // The width is never set back, so each call leaves the window one pixel wider than before.
  window.SetSize(size.x + 1, size.y);
}

void FillSpeechRates(wxComboBox* combo, const settings::InterfaceTexts& texts, int rate) {
  combo->Clear();
  // Items 0 to 6 take texts 27 to 33, in that order.
  for (int i = 0; i < kSpeechRateCount; ++i) combo->Append(wxString(texts.Text(kFirstSpeechRateText + i)));
  // A rate below 0 or at or above the item count, such as 7 after seven items, leaves the box with
  // no selection.
  if (rate >= 0 && rate < static_cast<int>(combo->GetCount())) combo->SetSelection(rate);
}

}  // namespace ui
