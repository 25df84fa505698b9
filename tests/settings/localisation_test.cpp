/*
 * Tests loading interface texts from language files and choosing an interface language.
 * ParseInterfaceTexts splits file contents into one text per line, and InterfaceTexts::Load reads
 * name.txt from a folder into a table that Text indexes, falling back to MISSING TRANSLATION.
 * ScanInterfaceLanguages lists the language files after an AUTO DETECT entry.
 * FindInterfaceLanguage and ChooseInterfaceLanguage map between saved names and menu indices. The
 * locale helpers derive a language code from the environment variables LC_ALL, LC_MESSAGES and
 * LANG.
 */
#include "settings/localisation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;
using Texts = std::vector<std::wstring>;

TEST(InterfaceTexts, ParsesLines) {
  struct Case {
    const wchar_t* contents;
    Texts texts;
    const char* quirk;
  } cases[] = {
      {L"", {}, "an empty file has no texts"},
      {L"one", {L"one"}, "the last line needs no line end"},
      {L"one\n", {L"one"}, "a final line end opens no further text"},
      {L"a\r\nb\rc\nd", {L"a", L"b", L"c", L"d"}, "CR LF, lone CR and LF all end a line"},
      {L"a\n\n\nb", {L"a", L"", L"", L"b"}, "empty lines are texts and keep the numbering"},
      {L"\n", {L""}, "a lone line end is one empty text"},
      {L"  \t padded text \t ", {L"padded text"}, "blanks at both ends go"},
      {L"Line one\\nLine two", {L"Line one\nLine two"}, "backslash-n is a line break"},
      {L"  \\n  ", {L"\n"}, "trimming comes before the line-break expansion"},
      {L"a\\\\nb", {L"a\\\nb"}, "only the pair is replaced"},
      {L"back\\", {L"back\\"}, "a backslash at the end stays"},
  };
  // In a\\\\nb the text holds two backslashes and then n; only the second backslash and the n form
  // the pair, so one backslash stays in front of the newline.
  for (const Case& c : cases) EXPECT_EQ(settings::ParseInterfaceTexts(c.contents), c.texts) << c.quirk;
}

TEST(InterfaceTexts, LoadsFileAndFallsBackToMissingTranslation) {
  TempDir dir;
  // UTF-8 with a byte-order mark and CR LF line ends, as editors on other systems write.
  WriteFile(dir.path() / "Small.txt", "\xEF\xBB\xBFzero\r\n  one  \r\nzwei \xC3\xBC\\nzwei b\r\n\r\n");
  settings::InterfaceTexts texts;
  EXPECT_EQ(texts.Text(0), L"MISSING TRANSLATION") << "nothing loaded yet";
  // The name gets .txt appended, the byte-order mark is dropped, and CR LF ends each line.
  ASSERT_TRUE(texts.Load(dir.path(), L"Small"));
  EXPECT_EQ(texts.Text(0), L"zero");
  EXPECT_EQ(texts.Text(1), L"one");
  // The two-byte UTF-8 sequence reads as one character, and the escaped backslash-n inside the
  // line becomes a real newline.
  EXPECT_EQ(texts.Text(2), L"zwei \u00fc\nzwei b");
  // The file ends with two CR LF pairs: the second closes an empty fourth text. As with any final
  // line end, no fifth text follows, so index 4 and any negative index fall back.
  EXPECT_EQ(texts.Text(3), L"");
  EXPECT_EQ(texts.Text(4), L"MISSING TRANSLATION");
  EXPECT_EQ(texts.Text(-1), L"MISSING TRANSLATION");

  // Each table is its own: loading another leaves this one as it was.
  settings::InterfaceTexts other;
  WriteFile(dir.path() / "Other.txt", "null\n");
  ASSERT_TRUE(other.Load(dir.path(), L"Other"));
  EXPECT_EQ(other.Text(0), L"null");
  EXPECT_EQ(texts.Text(0), L"zero");

  // Loading a file that is not there empties the table instead of keeping the old texts.
  EXPECT_FALSE(texts.Load(dir.path(), L"Absent"));
  EXPECT_EQ(texts.Text(0), L"MISSING TRANSLATION");
  EXPECT_EQ(other.Text(0), L"null");
}

TEST(InterfaceTexts, BadFilesNeverBreakTheLookup) {
  TempDir dir;
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "text " + std::to_string(i) + "\n";
  WriteFile(dir.path() / "Many.txt", many);
  WriteFile(dir.path() / "Long.txt", std::string(1 << 20, 'x') + "\nshort\n");
  WriteFile(dir.path() / "Binary.txt", std::string("\x00\xff\xfe\x01\r\x80\n\x9f", 8));
  // One byte over kMaxLanguageFileBytes is enough to refuse the file.
  WriteFile(dir.path() / "Huge.txt", std::string(settings::kMaxLanguageFileBytes + 1, 'a'));
  std::filesystem::create_directory(dir.path() / "Folder.txt");
  WriteFile(dir.path() / "Secret.txt", "outside\n");

  settings::InterfaceTexts texts;
  ASSERT_TRUE(texts.Load(dir.path(), L"Many"));
  // 10000 numbered lines give indices 0 to 9999; 10000 is one past the last.
  EXPECT_EQ(texts.Text(9999), L"text 9999");
  EXPECT_EQ(texts.Text(10000), L"MISSING TRANSLATION");

  ASSERT_TRUE(texts.Load(dir.path(), L"Long"));
  // A line of 1 << 20 characters is cut to kMaxInterfaceTextLength instead of refusing the file,
  // and the next line still gets index 1.
  EXPECT_EQ(texts.Text(0).size(), settings::kMaxInterfaceTextLength);
  EXPECT_EQ(texts.Text(1), L"short");

  ASSERT_TRUE(texts.Load(dir.path(), L"Binary"));
  EXPECT_EQ(texts.Text(2), L"\u009f");  // not UTF-8, so read as Latin-1
  // The bytes split on their CR and LF into three texts, so index 3 falls back.
  EXPECT_EQ(texts.Text(3), L"MISSING TRANSLATION");

  struct Refused {
    const wchar_t* name;
    const char* why;
  } refused[] = {
      {L"Huge", "larger than any language file"}, {L"Folder", "a folder, not a file"}, {L"", "no name"},
      {L"../x/Secret", "a path, not a name"},     {L"..", "a path, not a name"},
  };
  std::filesystem::create_directory(dir.path() / "x");
  // Secret.txt is moved into the subfolder x, so ../x/Secret names a file that exists. The refusal
  // therefore comes from the name being a path, not from a missing file.
  std::filesystem::rename(dir.path() / "Secret.txt", dir.path() / "x" / "Secret.txt");
  for (const Refused& r : refused) {
    // Loading Many before each refused name shows that a refused load empties a filled table.
    ASSERT_TRUE(texts.Load(dir.path(), L"Many"));
    EXPECT_FALSE(texts.Load(dir.path(), r.name)) << r.why;
    EXPECT_EQ(texts.Text(0), L"MISSING TRANSLATION") << r.why;
  }
}

TEST(InterfaceTexts, LookupWhileAnotherThreadLoads) {
  TempDir dir;
  WriteFile(dir.path() / "A.txt", "alpha\nbeta\n");
  settings::InterfaceTexts texts;
  std::thread loader([&] {
    for (int i = 0; i < 200; ++i) texts.Load(dir.path(), L"A");
  });
  for (int i = 0; i < 2000; ++i) {
    const std::wstring text = texts.Text(1);
    // Only the complete second line or the fallback is accepted. Any other value would mean Text
    // read a table while it was half replaced.
    ASSERT_TRUE(text == L"beta" || text == L"MISSING TRANSLATION") << "torn read";
  }
  loader.join();
}

TEST(InterfaceLanguages, ListsFilesInCodePointOrderAfterAutoDetect) {
  TempDir dir;
  for (const char* name : {"english.txt", "Zulu.txt", "German.txt", "Deutsch.TXT", "README"})
    WriteFile(dir.path() / name, "x\n");
  std::filesystem::create_directory(dir.path() / "Folder.txt");
  WriteFile(dir.path() / "Bad\xff.txt", "x\n");

  const settings::InterfaceLanguageList list = settings::ScanInterfaceLanguages(dir.path(), L"GERMAN");
  // Only regular files ending in lowercase .txt with readable names are listed, without the
  // extension. Deutsch.TXT, README, the folder and the name with the invalid byte are left out.
  // Code-point order puts capitals before lower case, so english comes last, and AUTO DETECT stays
  // first.
  EXPECT_EQ(list.names, (Texts{L"AUTO DETECT", L"German", L"Zulu", L"english"}));
  // autoIndex is the entry matching the desktop language GERMAN without regard to case. It is -1
  // when nothing matches, as with French or a folder that does not exist.
  EXPECT_EQ(list.autoIndex, 1);

  EXPECT_EQ(settings::ScanInterfaceLanguages(dir.path(), L"French").autoIndex, -1);
  const auto none = settings::ScanInterfaceLanguages(dir.path() / "no-such-folder", L"German");
  EXPECT_EQ(none.names, Texts{L"AUTO DETECT"});
  EXPECT_EQ(none.autoIndex, -1);
}

TEST(InterfaceLanguages, MatchesWantedLanguageIgnoringCase) {
  const settings::InterfaceLanguageList list{{L"AUTO DETECT", L"English", L"German", L"english"}, -1};
  struct Case {
    const wchar_t* wanted;
    int index;
    const char* quirk;
  } cases[] = {
      {L"German", 2, "exact name"},
      {L"GERMAN", 2, "case is ignored"},
      {L"ENGLISH", 3, "of two matches the last wins"},
      {L"Klingon", 0, "no file: automatic choice"},
      {L"AUTO DETECT", 0, "the saved automatic choice"},
      {L"", 0, "nothing saved"},
  };
  // Index 0, the automatic entry, answers any name without a file. With English at 1 and english
  // at 3, ENGLISH yields 3.
  for (const Case& c : cases) EXPECT_EQ(settings::FindInterfaceLanguage(list, c.wanted), c.index) << c.quirk;
}

TEST(InterfaceLanguages, ChoosingAnEntry) {
  const settings::InterfaceLanguageList withGerman{{L"AUTO DETECT", L"English", L"German"}, 2};
  const settings::InterfaceLanguageList noMatch{{L"AUTO DETECT", L"German"}, -1};
  struct Case {
    const settings::InterfaceLanguageList& list;
    int selected;
    const wchar_t* language;
    const wchar_t* menuLanguage;
    const char* quirk;
  } cases[] = {
      {withGerman, 1, L"English", L"English", "a named language is saved by name"},
      {withGerman, 0, L"German", L"AUTO DETECT", "automatic: the desktop's language"},
      {noMatch, 0, L"English", L"AUTO DETECT", "automatic without a match falls back"},
      {withGerman, -1, L"German", L"AUTO DETECT", "no selection counts as automatic"},
      {withGerman, 3, L"German", L"AUTO DETECT", "an index past the list counts as automatic"},
  };
  for (const Case& c : cases) {
    // Index 0 and any index outside the list count as automatic. Then menuLanguage records AUTO
    // DETECT, and language takes the entry at autoIndex, or English when autoIndex is -1.
    const settings::InterfaceLanguageChoice choice = settings::ChooseInterfaceLanguage(c.list, c.selected);
    EXPECT_EQ(choice.language, c.language) << c.quirk;
    EXPECT_EQ(choice.menuLanguage, c.menuLanguage) << c.quirk;
  }
}

TEST(SystemLanguage, CodeFromLocaleName) {
  struct Case {
    const wchar_t* name;
    const wchar_t* code;
  } cases[] = {
      {L"de_DE", L"de"}, {L"pt_BR", L"pt"}, {L"zh_Hans_CN", L"zh"},
      {L"en", L"en"},    {L"_DE", L"_DE"},  {L"", L"en"},
  };
  // The code is the part before the first underscore. A name beginning with an underscore is
  // returned whole, and an empty name gives en.
  for (const Case& c : cases) EXPECT_EQ(settings::LanguageCodeFromLocaleName(c.name), c.code) << c.name;
}

TEST(SystemLanguage, LocaleNameFromEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const wchar_t* name;
    const char* quirk;
  } cases[] = {
      {"", "", "de_DE.UTF-8", L"de_DE", "the codeset goes"},
      {"fr_FR@euro", "", "de_DE", L"fr_FR", "LC_ALL first; the modifier goes"},
      {nullptr, "ru_RU.UTF-8", "de_DE", L"ru_RU", "LC_MESSAGES before LANG"},
      {nullptr, nullptr, "C.UTF-8", L"", "the C locale names no language"},
      {nullptr, nullptr, nullptr, L"", "nothing set"},
  };
  for (const Case& c : cases) {
    const auto set = [](const char* variable, const char* value) {
      if (value)
        setenv(variable, value, 1);
      else
        unsetenv(variable);
    };
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LANG", c.lang);
    // Each case sets or unsets all three variables, so nothing carries over from the case before.
    // An empty value counts as unset, which is why LANG decides the first case.
    EXPECT_EQ(settings::LocaleNameFromEnvironment(), c.name) << c.quirk;
  }
}

}  // namespace
