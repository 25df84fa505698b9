#pragma once
// The window side of interface localisation: the "Interface Language :"
// choices, applying a language to the main window, and the lists whose items
// come from the language file.

#include <wx/combobox.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/localisation.h"

class MainDialogBaseClass;

namespace ui {

// The desktop's language as a canonical locale name ("de_DE") and the
// language's English name ("German"); either may be empty when unknown.
struct DesktopLanguage {
  std::wstring canonicalName;
  std::wstring englishName;
};

// What the toolkit and the environment say the desktop's language is.
DesktopLanguage CurrentDesktopLanguage();

// The language folder beside the program.
std::filesystem::path LanguageDirectory(const std::filesystem::path& programFolder);

// Lists the languages of `languageDir` into `combo` ("AUTO DETECT" first),
// selects the one named `wanted` (ignoring case; automatic when none is), and
// records the desktop's language code for automatic translation targets.
settings::InterfaceLanguageList ListInterfaceLanguages(
    wxComboBox* combo, const std::filesystem::path& languageDir, std::wstring_view wanted,
    const DesktopLanguage& desktop = CurrentDesktopLanguage());

// Loads the language selected in the window's "Interface Language :" box into
// `texts` and relabels the window. Returns the value the "MenuLanguage"
// setting takes.
std::wstring ApplyInterfaceLanguage(MainDialogBaseClass& window, settings::InterfaceTexts& texts,
                                    const settings::InterfaceLanguageList& languages,
                                    const std::filesystem::path& languageDir);

// Sets the tab texts and labels that have interface texts, then widens the
// window by one pixel so that the toolkit lays it out again for the new texts.
void RelabelWindow(MainDialogBaseClass& window, const settings::InterfaceTexts& texts);

// Fills the speech rate box with its seven texts and selects `rate` when it
// is one of them (otherwise nothing is selected).
void FillSpeechRates(wxComboBox* combo, const settings::InterfaceTexts& texts, int rate);

}  // namespace ui
