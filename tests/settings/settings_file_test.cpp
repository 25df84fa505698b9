/*
 * Checks how settings are written to and read from disk, and how SettingsStore hands out copies
 * while another thread updates them. SaveSettings writes every known key once, in the order of
 * Fields(), as UTF-8 lines ending in LF, and scrambles the passwords. ParseSettingsText and
 * LoadSettings read that format back by fixed rules and tolerate damaged files. Several tests pair
 * a save with a load and compare the whole Settings value, so any change to one side of the format
 * must be matched on the other.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "text/text_codec.h"

namespace {

using settings::Settings;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Parses into a default-built Settings, so a key the text leaves out, or whose value is rejected,
// shows its default afterwards; the ParsingRules cases rely on this.
Settings Parsed(const std::wstring& text) {
  Settings s;
  settings::ParseSettingsText(text, s);
  return s;
}

// Splits on LF alone and returns no unterminated tail: "a=1\nb" yields {"a=1"} with start 4
// against size 5, so the EXPECT flags the missing final LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line, the last included, ends with LF";
  return lines;
}

// The loop ties each written key to Fields()[i].key, so the order of Fields() is the file order; a
// field added anywhere but the end moves the fixed indexes 5, 11, 53, 66 and 67 checked here.
TEST(SettingsFile, DefaultsAreSavedAsAllKeysInOrder) {
  TempDir dir;
  const auto file = dir.path() / "TessavoVarenth.ini";
  ASSERT_TRUE(settings::SaveSettings(file, Settings{}));
  const auto lines = Lines(ReadFile(file));
  ASSERT_EQ(lines.size(), 69u);
  EXPECT_EQ(lines.front(), "SmtpSSL=1");
  EXPECT_EQ(lines[5], "SmtpPassword=");  // an empty password stays empty
  EXPECT_EQ(lines[11], "SpeechRate=3");
  EXPECT_EQ(lines[53], "PromtTo=g");
  EXPECT_EQ(lines[66], "AccountPassword=");
  EXPECT_EQ(lines[67], "ApertiumFromLang=en");
  EXPECT_EQ(lines.back(), "ApertiumToLang=es");
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(text::FromUtf8(lines[i].substr(0, lines[i].find('='))), settings::Fields()[i].key);
}

// Each case is parsed from defaults, where SpeechRate is 3, LastUpdateCheck 0 and SmtpSSL 1, so
// "keeps the default" means the value was rejected.
TEST(SettingsFile, ParsingRules) {
  struct Case {
    std::wstring text;
    std::function<bool(const Settings&)> holds;
    const char* why;
  };
  const Case cases[] = {
      {L"Translator=3\nTranslator=5", [](auto& s) { return s.Translator == 5; }, "last occurrence wins"},
      {L"SpeechRate=fast", [](auto& s) { return s.SpeechRate == 3; }, "letters keep the default"},
      {L"SpeechRate= 4", [](auto& s) { return s.SpeechRate == 4; }, "leading blanks allowed"},
      {L"SpeechRate=4x", [](auto& s) { return s.SpeechRate == 3; }, "nothing may follow the digits"},
      {L"SpeechRate=-2", [](auto& s) { return s.SpeechRate == -2; }, "signed"},
      {L"SpeechRate=", [](auto& s) { return s.SpeechRate == 3; }, "empty keeps the default"},
      {L"SpeechRate=2147483648", [](auto& s) { return s.SpeechRate == 3; }, "out of range"},
      {L"SpeechRate=-2147483648", [](auto& s) { return s.SpeechRate == INT32_MIN; }, "lowest int"},
      {L"LastUpdateCheck=1700000000", [](auto& s) { return s.LastUpdateCheck == 1700000000; },
       "the last check as older files wrote it"},
      {L"LastUpdateCheck=2147483648", [](auto& s) { return s.LastUpdateCheck == 2147483648; },
       "the last check after January 2038 does not wrap"},
      {L"LastUpdateCheck=9223372036854775807", [](auto& s) { return s.LastUpdateCheck == INT64_MAX; },
       "the largest 64-bit value"},
      {L"LastUpdateCheck=9223372036854775808", [](auto& s) { return s.LastUpdateCheck == 0; },
       "past 64 bits keeps the default"},
      {L"LastUpdateCheck=-9223372036854775808", [](auto& s) { return s.LastUpdateCheck == INT64_MIN; },
       "the lowest 64-bit value"},
      {L"SpeechRate=5\nSpeechRate=x", [](auto& s) { return s.SpeechRate == 5; },
       "a bad later line keeps the earlier value"},
      {L"RobotID=abc  ", [](auto& s) { return s.RobotID == L"abc"; }, "trailing blanks removed"},
      {L"RobotID=  abc", [](auto& s) { return s.RobotID == L"  abc"; }, "leading blanks kept"},
      {L"MenuLanguage=a=b", [](auto& s) { return s.MenuLanguage == L"a=b"; }, "value may hold '='"},
      {L"MenuLanguage=", [](auto& s) { return s.MenuLanguage.empty(); }, "empty text is a value"},
      {L"SmtpSSL =0", [](auto& s) { return s.SmtpSSL == 1; }, "keys are not trimmed"},
      {L"smtpssl=0", [](auto& s) { return s.SmtpSSL == 1; }, "keys are case-sensitive"},
      {L"SpeechRate=1\r\nShowFlags=0\r\n", [](auto& s) { return s.SpeechRate == 1 && !s.ShowFlags; },
       "CR LF line ends"},
      {L"SpeechRate=1\rShowFlags=0", [](auto& s) { return s.SpeechRate == 1 && !s.ShowFlags; },
       "lone CR line ends, last line without an end"},
      {L"no equals here\nShowFlags=0", [](auto& s) { return !s.ShowFlags; }, "lines without '=' skipped"},
  };
  // A failing case reports its why text, since the lambdas do not name themselves.
  for (const auto& c : cases) EXPECT_TRUE(c.holds(Parsed(c.text))) << c.why;
}

// LoadSettings returns the path it read inside the folder, and saving to it writes known Fields
// only, so the unknown Foo disappears.
TEST(SettingsFile, UnknownKeysAreDroppedAtTheNextSave) {
  TempDir dir;
  const auto folder = settings::SettingsFolder(dir.path());
  std::filesystem::create_directories(folder);
  WriteFile(folder / "TessavoVarenth.ini", "Foo=1\nSpeechRate=2\n");
  Settings s;
  const auto file = settings::LoadSettings(folder, s);
  EXPECT_EQ(file, folder / "TessavoVarenth.ini");
  EXPECT_EQ(s.SpeechRate, 2);
  ASSERT_TRUE(settings::SaveSettings(file, s));
  const std::string saved = ReadFile(file);
  EXPECT_EQ(saved.find("Foo"), std::string::npos);
  // The LF on each side makes this match a whole line, not a longer key that ends in SpeechRate.
  EXPECT_NE(saved.find("\nSpeechRate=2\n"), std::string::npos);
}

// Each value is chosen to exercise scrambling or encoding: '=' and a non-ASCII letter in a
// password, a space, a value past 32 bits, and list and language text.
TEST(SettingsFile, RoundTripKeepsEveryValueAndScramblesPasswords) {
  Settings s;
  s.ProxyPassword = L"s\u00E9cret=1";
  s.AccountPassword = L"p";
  s.SmtpPassword = L"x y";
  s.MenuLanguage = L"Fran\u00E7ais";
  s.Translator = 5;
  s.LastUpdateCheck = 4102444800;  // 2100-01-01, past 32 bits
  s.TranslateOnlyList = L"carol|de,bob|00";
  s.ApertiumFromLang = L"ca";
  s.ApertiumToLang = L"AUTO";
  TempDir dir;
  const auto file = dir.path() / "TessavoVarenth.ini";
  ASSERT_TRUE(settings::SaveSettings(file, s));

  const std::string saved = ReadFile(file);
  EXPECT_EQ(saved.find("s\xC3\xA9"
                       "cret"),
            std::string::npos)
      << "no password in the clear";
  // "p" -> "cA==" -> "Y0E9PQ==" -> "WTBFOVBRPT0="
  EXPECT_NE(saved.find("\nAccountPassword=WTBFOVBRPT0=\n"), std::string::npos);
  EXPECT_NE(saved.find("\nMenuLanguage=Fran\xC3\xA7"
                       "ais\n"),
            std::string::npos)
      << "UTF-8, no BOM";

  Settings loaded;
  settings::LoadSettings(dir.path(), loaded);
  // Comparing the whole Settings means unscrambling must exactly undo scrambling, non-ASCII and
  // '=' included.
  EXPECT_EQ(loaded, s);
}

TEST(SettingsFile, AFileWithoutTheOfflineKeysLoadsWithTheirDefaults) {
  // What a program from before the offline translator wrote: the first 67 keys.
  Settings older;
  older.Translator = 6;
  older.AccountName = L"me";
  TempDir dir;
  const auto file = dir.path() / "TessavoVarenth.ini";
  ASSERT_TRUE(settings::SaveSettings(file, older));
  std::string text = ReadFile(file);
  // Cutting from the first of the two offline keys to the end removes the last two lines, leaving
  // 67.
  text.erase(text.find("ApertiumFromLang="));
  WriteFile(file, text);
  ASSERT_EQ(Lines(text).size(), 67u);

  Settings loaded;
  settings::LoadSettings(dir.path(), loaded);
  EXPECT_EQ(loaded, older) << "every key kept, the new ones at their defaults";
  EXPECT_EQ(loaded.ApertiumFromLang, L"en");
  EXPECT_EQ(loaded.ApertiumToLang, L"es");
}

// Save drops CR and LF from values, so the count stays 69 and the text after the break joins the
// value instead of becoming a ProxyEnable line.
TEST(SettingsFile, LineBreaksInValuesCannotInjectKeys) {
  Settings s;
  s.RobotID = L"bot\nProxyEnable=1\r";
  s.ProxyPassword = L"a\nb";
  TempDir dir;
  const auto file = dir.path() / "TessavoVarenth.ini";
  ASSERT_TRUE(settings::SaveSettings(file, s));
  EXPECT_EQ(Lines(ReadFile(file)).size(), 69u);
  Settings loaded;
  settings::LoadSettings(dir.path(), loaded);
  EXPECT_EQ(loaded.RobotID, L"botProxyEnable=1");
  // ProxyEnable keeps its default 0, which shows no line of its own was read.
  EXPECT_EQ(loaded.ProxyEnable, 0);
  EXPECT_EQ(loaded.ProxyPassword, L"ab");
}

// The file starts out 0644, so a result of 0600 proves the save sets the mode and does not keep
// the old one.
TEST(SettingsFile, SavedFileIsPrivate) {
  TempDir dir;
  const auto file = dir.path() / "TessavoVarenth.ini";
  WriteFile(file, "SpeechRate=1\n");
  ::chmod(file.c_str(), 0644);
  ASSERT_TRUE(settings::SaveSettings(file, Settings{}));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A count of one shows that any temporary file used for the write was renamed over the target or
  // removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "no temporary file left behind";
}

// The first save fails because the parent folder is missing; the second fails at the rename, after
// its data was written.
TEST(SettingsFile, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  const auto file = dir.path() / "TessavoVarenth.ini";
  WriteFile(file, "SpeechRate=1\n");
  Settings s;
  s.SpeechRate = 4;
  EXPECT_FALSE(settings::SaveSettings(dir.path() / "missing" / "TessavoVarenth.ini", s));
  // A target that is a folder cannot be replaced: the rename fails after the write.
  const auto folderTarget = dir.path() / "target";
  std::filesystem::create_directories(folderTarget / "keep");
  EXPECT_FALSE(settings::SaveSettings(folderTarget, s));
  EXPECT_TRUE(std::filesystem::exists(folderTarget / "keep"));
  EXPECT_EQ(ReadFile(file), "SpeechRate=1\n");
  // The two entries are the untouched old file and the target folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
      << "failed saves leave no temporary files";
}

TEST(SettingsFile, BadFilesLoadWhatTheyCan) {
  TempDir dir;
  const auto file = dir.path() / "TessavoVarenth.ini";
  // A fixed seed makes the garbage the same on every run, so a failure can be reproduced.
  std::mt19937 random(11);
  std::string garbage(1 << 16, '\0');
  for (auto& b : garbage) b = static_cast<char>(random());

  const std::pair<std::string, const char*> files[] = {
      {garbage, "binary garbage"},
      {"SpeechRate=2\nShowFla", "truncated mid-line"},
      {"SpeechRate=2\nRobotID=\xE9t\xE9\n", "not UTF-8: read as ISO-8859-1"},
      {"SpeechRate=2\n" + std::string(10 << 20, 'x') + "=1\n", "10 MB line"},
  };
  for (const auto& [bytes, why] : files) {
    WriteFile(file, bytes);
    Settings s;
    settings::LoadSettings(dir.path(), s);
    // Only inputs that begin with a good SpeechRate line have a value to check; for the others, it
    // is enough that the load returns.
    if (bytes.starts_with("SpeechRate=2")) {
      EXPECT_EQ(s.SpeechRate, 2) << why;
    }
  }
  Settings latin;
  WriteFile(file, "RobotID=\xE9t\xE9\n");
  settings::LoadSettings(dir.path(), latin);
  // The bytes are not valid UTF-8, so each one is read as its ISO-8859-1 character.
  EXPECT_EQ(latin.RobotID, L"\u00E9t\u00E9");
}

TEST(SettingsFile, MissingFileGivesDefaults) {
  TempDir dir;
  Settings s;
  s.SpeechRate = 1;
  // With no file found, the Settings passed in is left as it was: the 1 set above survives instead
  // of the default 3.
  settings::LoadSettings(dir.path() / "nowhere", s);
  EXPECT_EQ(s.SpeechRate, 1);
  EXPECT_EQ(Settings{}.MenuLanguage, L"English");
}

TEST(SettingsFile, BadScrambledValueKeepsWhatDecodes) {
  // Each round stops at the first character outside the alphabet.
  EXPECT_EQ(Parsed(L"ProxyPassword=WTBFOVBRPT0=").ProxyPassword, L"p");
  // "!!" fails at its first character, so nothing decodes and the result is empty.
  EXPECT_EQ(Parsed(L"ProxyPassword=!!").ProxyPassword, L"");
}

// Each update sets SpeechRate and RobotID together, so a copy taken halfway through an update
// would show a mismatched pair.
TEST(SettingsStore, ReadersGetConsistentCopies) {
  settings::SettingsStore store;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i)
      store.Update([i](Settings& s) {
        s.SpeechRate = i;
        s.RobotID = std::to_wstring(i);
      });
    stop = true;
  });
  while (!stop) {
    const Settings copy = store.Get();
    // A copy taken before the first update still holds the defaults: an empty RobotID and
    // SpeechRate 3.
    const bool untouched = copy.RobotID.empty() && copy.SpeechRate == 3;
    ASSERT_TRUE(untouched || std::to_wstring(copy.SpeechRate) == copy.RobotID);
  }
  writer.join();
  // After the join, the last update, with i equal to 1999, must be the one in the store.
  EXPECT_EQ(store.Get().SpeechRate, 1999);
}

}  // namespace
