// Interface languages on a real main window: the language list, the choice
// of the language to load, relabelling and the speech rate texts.

#include "ui/interface_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/localisation.h"
#include "support/temp_dir.h"
#include "ui/main_dialog_base_class.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// The text shown wherever the loaded file supplies no line for a text number.
constexpr const char* kMissing = "MISSING TRANSLATION";

// A language file whose text n is "text n", with a few lines changed.
std::string LanguageFile(int lines, std::vector<std::pair<int, std::string>> changes = {}) {
  // Text n is line n counted from 0, and every line, the last included, ends with CR LF. Each
  // change index must be below lines.
  std::vector<std::string> texts;
  for (int i = 0; i < lines; ++i) texts.push_back("text " + std::to_string(i));
  for (auto& [n, text] : changes) texts[static_cast<size_t>(n)] = text;
  std::string file;
  for (const std::string& t : texts) file += t + "\r\n";
  return file;
}

// Returns the combo's items as UTF-8 strings, so they compare with plain std::string lists.
std::vector<std::string> Items(wxComboBox* combo) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < combo->GetCount(); ++i) items.push_back(combo->GetString(i).utf8_string());
  return items;
}

TEST(InterfaceLanguage, RelabelsTabsAndControlsFromTheFile) {
  TempDir loc;
  // 50 lines: texts 58 and 59 lie past the end of the file.
  WriteFile(loc.path() / "Test.txt",
            LanguageFile(50, {{1, "  \tSwitch it on \t "}, {2, "Hide\\noriginals"}, {14, "Zad&&Adi"}}));
  MainDialogBaseClass w(nullptr);
  settings::InterfaceTexts texts;
  // The width is read before any language is applied; each apply widens the window by one pixel.
  const int width = w.GetSize().x;
  // The saved name "test" differs in case from the file Test.txt; the desktop language is English.
  const auto languages =
      ui::ListInterfaceLanguages(w.GetInterfaceLanguageCombo(), loc.path(), L"test", {L"en_GB", L"English"});
  // The return value uses the file's own spelling, Test, not the name that was asked for.
  EXPECT_EQ(ui::ApplyInterfaceLanguage(w, texts, languages, loc.path()), L"Test");
  EXPECT_EQ(texts.Text(1), L"Switch it on") << "the texts are loaded into the table passed";

  // Page 0 keeps its built-in text. Text 14's "&&" shows as one "&" on a tab, and the two missing
  // pages take texts that lie past the file's 50 lines.
  const char* tabs[] = {"Translation", "text 13", "Zad&Adi", "text 15", kMissing,
                        "text 5",      kMissing,  "text 12", "text 17", "text 16"};
  for (size_t page = 0; page < std::size(tabs); ++page)
    EXPECT_EQ(w.GetNotebook()->GetPageText(page), tabs[page]) << "page " << page;
  const struct {
    wxControl* control;
    const char* label;
  } labels[] = {
      {w.GetEnableTranslationCheck(), "Switch it on"},  // blanks around the line are gone
      {w.GetHideOriginalCheck(), "Hide\noriginals"},    // "\n" is a line break
      {w.GetFunArtMessageLabel(), "Zad&&Adi"},          // label texts keep their mnemonic markup
      {w.GetSpeechRateLabel(), "text 44"},
      {w.GetInterfaceLanguageLabel(), "text 48"},
      {w.GetRunAtStartupCheck(), "text 24"},
      {w.GetShowFlagsCheck(), "Show translation flags"},  // has no interface text
  };
  for (const auto& l : labels) EXPECT_EQ(l.control->GetLabel(), l.label);

  EXPECT_EQ(w.GetSize().x, width + 1) << "widened by one pixel to lay out the new texts";
  ui::ApplyInterfaceLanguage(w, texts, languages, loc.path());
  EXPECT_EQ(w.GetSize().x, width + 2) << "and again on every change";
}

TEST(InterfaceLanguage, ListChoiceAndAutomaticLanguage) {
  // Three files: a capitalised German, a lower-case english and a Zulu, but no English.txt.
  TempDir loc;
  WriteFile(loc.path() / "German.txt", LanguageFile(3, {{1, "Deutsch"}}));
  WriteFile(loc.path() / "english.txt", LanguageFile(3, {{1, "english file"}}));
  WriteFile(loc.path() / "Zulu.txt", LanguageFile(3, {{1, "Zulu file"}}));
  // AUTO DETECT comes first, then the file names in code-point order, where capitals sort before
  // lower case.
  const std::vector<std::string> listed{"AUTO DETECT", "German", "Zulu", "english"};
  const ui::DesktopLanguage german{L"de_DE", L"German"}, french{L"fr_FR", L"French"};

  const struct {
    const wchar_t* wanted;
    ui::DesktopLanguage desktop;
    int selected;
    const wchar_t* menuLanguage;
    const char* text1;
    const char* code;
    const char* quirk;
  } cases[] = {
      {L"ENGLISH", german, 3, L"english", "english file", "de", "the saved name matches ignoring case"},
      {L"Zulu", german, 2, L"Zulu", "Zulu file", "de", "code-point order puts Zulu before english"},
      {L"AUTO DETECT", german, 0, L"AUTO DETECT", "Deutsch", "de", "automatic: the desktop's language"},
      {L"Klingon", german, 0, L"AUTO DETECT", "Deutsch", "de", "a language without a file is automatic"},
      {L"AUTO DETECT", french, 0, L"AUTO DETECT", kMissing, "fr",
       "no file for the desktop: the fallback English.txt is not english.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quirk);
    // A fresh window and text table are made for each case, so nothing carries over from the
    // previous case.
    MainDialogBaseClass w(nullptr);
    settings::InterfaceTexts texts;
    wxComboBox* combo = w.GetInterfaceLanguageCombo();
    const auto languages = ui::ListInterfaceLanguages(combo, loc.path(), c.wanted, c.desktop);
    EXPECT_EQ(Items(combo), listed);
    // Row 0 is AUTO DETECT. It is chosen both when that is the saved name and when the saved name
    // matches no file.
    EXPECT_EQ(combo->GetSelection(), c.selected);
    // With the automatic choice, the desktop's language name picks the file. For French nothing
    // matches, and the fallback English.txt differs in case from english.txt, so every text stays
    // missing.
    EXPECT_EQ(ui::ApplyInterfaceLanguage(w, texts, languages, loc.path()), c.menuLanguage);
    EXPECT_EQ(w.GetEnableTranslationCheck()->GetLabel(), c.text1);
    // The desktop's language code, which the window gives the engine for
    // automatic translation targets.
    EXPECT_EQ(settings::LanguageCodeFromLocaleName(c.desktop.canonicalName), wxString(c.code).ToStdWstring());
  }
}

TEST(InterfaceLanguage, NoLanguageFolderLeavesEveryTextMissing) {
  TempDir home;
  MainDialogBaseClass w(nullptr);
  settings::InterfaceTexts texts;
  // The language folder does not exist; listing still offers AUTO DETECT alone.
  const auto languages = ui::ListInterfaceLanguages(w.GetInterfaceLanguageCombo(), home.path() / "loc",
                                                    L"English", {L"en_US", L"English"});
  EXPECT_EQ(Items(w.GetInterfaceLanguageCombo()), std::vector<std::string>{"AUTO DETECT"});
  EXPECT_EQ(ui::ApplyInterfaceLanguage(w, texts, languages, home.path() / "loc"), L"AUTO DETECT");
  // Both tab texts and control labels that come from the file show the missing marker.
  EXPECT_EQ(w.GetNotebook()->GetPageText(1), kMissing);
  EXPECT_EQ(w.GetEnableTranslationCheck()->GetLabel(), kMissing);
}

TEST(InterfaceLanguage, SpeechRatesComeFromTheLanguage) {
  TempDir loc;
  // The file has 34 lines, so texts 27 to 33 exist.
  WriteFile(loc.path() / "Rates.txt", LanguageFile(34));
  settings::InterfaceTexts texts;
  // Load reports whether the file was read.
  ASSERT_TRUE(texts.Load(loc.path(), L"Rates"));
  MainDialogBaseClass w(nullptr);
  wxComboBox* rates = w.GetSpeechRateCombo();
  const struct {
    int rate;
    int selected;
  } cases[] = {{3, 3}, {0, 0}, {6, 6}, {7, wxNOT_FOUND}, {-1, wxNOT_FOUND}};
  for (const auto& c : cases) {
    // The combo is refilled for each rate and still holds exactly the seven texts, so a refill
    // replaces the items.
    ui::FillSpeechRates(rates, texts, c.rate);
    EXPECT_EQ(Items(rates), (std::vector<std::string>{"text 27", "text 28", "text 29", "text 30", "text 31",
                                                      "text 32", "text 33"}));
    // Rates 0 to 6 select their own row; 7 and -1 lie outside that range and select nothing.
    EXPECT_EQ(rates->GetSelection(), c.selected) << "rate " << c.rate;
  }
}

TEST(InterfaceLanguage, ShippedLanguagesHaveEveryText) {
  const char* source = std::getenv("TESSAVO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // The shipped files live under data/loc, in the source tree named by TESSAVO_SOURCE_DIR.
  const std::filesystem::path loc = std::filesystem::path(source) / "data" / "loc";
  for (const char* language : {"English", "German", "French", "Spanish", "Russian"}) {
    SCOPED_TRACE(language);
    settings::InterfaceTexts texts;
    ASSERT_TRUE(texts.Load(loc, wxString(language).ToStdWstring()));
    // Every shipped file must cover texts 0 to 59 and nothing past them.
    for (int n = 0; n <= 59; ++n) EXPECT_NE(texts.Text(n), L"MISSING TRANSLATION") << n;
    EXPECT_EQ(texts.Text(60), L"MISSING TRANSLATION") << "no stray lines";
    // The update notice fills in the version: exactly one "%s" and no other conversion.
    const std::wstring notice = texts.Text(settings::text::kVersionAvailable);
    // find and rfind agree only when there is at most one "%s". The count of '%' characters rules
    // out any other conversion.
    EXPECT_EQ(notice.find(L"%s"), notice.rfind(L"%s"));
    EXPECT_EQ(std::count(notice.begin(), notice.end(), L'%'), 1);
  }
}

}  // namespace
