// The language list file format, and the lists shipped beside the program.

#include "translate/language_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "support/temp_dir.h"
#include "translate/services.h"

namespace {

using namespace translate;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(LanguageListFormat, Lines) {
  // Traced: "Early" comes before any marker and so is a source. "German,,de" and "Lone" keep fewer
  // than three non-empty fields and give nothing, and blank lines give nothing. "OUTPUT:,ignored"
  // still switches to targets. French keeps only its first three fields, and the Spanish line
  // collapses to Spanish,es,es. The second "INPUT:" switches back, and "Back" counts though no
  // line end follows it.
  const LanguageLists lists = ParseLanguageLists(
      L"Early,xx,xx\n"  // before any marker: a source
      L"INPUT:\r\n"
      L"English ,en ,gb \r\n"  // trailing blanks go
      L" Welsh,cy,gb\n"        // a leading blank stays
      L"German,,de\n"          // empty field dropped: two fields, no entry
      L"Lone\n"
      L"\n"
      L"   \t\n"
      L"OUTPUT:,ignored\r"  // lone CR ends a line too
      L"French,fr,fr,extra,more\n"
      L",,Spanish,,es,,es,\n"  // empty fields anywhere are dropped
      L"INPUT:\n"
      L"Back,bk,bk");
  // Four sources in order: Early, English, Welsh, Back. The two targets are French and Spanish.
  ASSERT_EQ(lists.sources.size(), 4u);
  EXPECT_EQ(lists.sources[0].code, L"xx");
  EXPECT_EQ(lists.sources[1].name, L"English");
  EXPECT_EQ(lists.sources[1].code, L"en");
  EXPECT_EQ(lists.sources[1].flagCode, L"gb");
  // Blanks are trimmed only at the end of a field, so the leading blank survives in the name.
  EXPECT_EQ(lists.sources[2].name, L" Welsh");
  EXPECT_EQ(lists.sources[3].code, L"bk");
  ASSERT_EQ(lists.targets.size(), 2u);
  EXPECT_EQ(lists.targets[0].flagCode, L"fr");
  EXPECT_EQ(lists.targets[1].name, L"Spanish");
  EXPECT_EQ(lists.targets[1].code, L"es");
}

TEST(LanguageListFormat, IncomingListHasNoSections) {
  // Here "OUTPUT:" has one field, so it gives no entry and switches nothing. Both real lines land
  // in the one list, with German second.
  const auto list = ParseIncomingLanguages(L"Automatic,AUTO,AUTO\nOUTPUT:\nGerman,de,de\n");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].code, L"de");
}

TEST(LanguageListFormat, Files) {
  TempDir dir;
  // With only an "INPUT:" section the target list stays empty, as for the SysTran pairs.
  WriteFile(dir.path() / "systran.dat", "INPUT:\nEnglish - German,en_de,de\n");
  auto systran = LoadLanguageList(dir.path() / "systran.dat");
  ASSERT_TRUE(systran);
  EXPECT_EQ(systran->sources.size(), 1u);
  EXPECT_TRUE(systran->targets.empty());

  // UTF-16 with a byte-order mark; Latin-1 without one.
  WriteFile(dir.path() / "u16.dat", std::string("\xFF\xFE"
                                                "G\0\xFC\0,\0d\0e\0,\0d\0e\0",
                                                18));
  // The literal written above is given its length, 18, because it holds zero bytes that would
  // otherwise end it early. The file has no line end, yet its one line still becomes a source.
  auto u16 = LoadLanguageList(dir.path() / "u16.dat");
  ASSERT_TRUE(u16);
  ASSERT_EQ(u16->sources.size(), 1u);
  EXPECT_EQ(u16->sources[0].name, L"G\u00fc");
  // The literal is split after the \xE7 escape because a hex escape would otherwise swallow the
  // following "a". With no byte-order mark that byte is read as Latin-1 ç.
  WriteFile(dir.path() / "latin1.dat",
            "Fran\xE7"
            "ais,fr,fr\n");
  EXPECT_EQ(LoadIncomingLanguages(dir.path() / "latin1.dat")->at(0).name, L"Fran\u00e7ais");

  // A missing file and a directory both give an empty result, not an empty list.
  EXPECT_FALSE(LoadLanguageList(dir.path() / "missing.dat"));
  EXPECT_FALSE(LoadLanguageList(dir.path()));
  EXPECT_FALSE(LoadIncomingLanguages(dir.path() / "missing.dat"));
}

// The shipped lists must agree with the tables, or flags and code conversions
// silently stop applying.
class ShippedData : public ::testing::Test {
 protected:
  // Tests that need the shipped data skip rather than fail when the variable is unset, since the
  // data directory is found only through it.
  void SetUp() override {
    const char* source = std::getenv("TESSAVO_SOURCE_DIR");
    if (source == nullptr) GTEST_SKIP() << "TESSAVO_SOURCE_DIR is set when run through ctest";
    data_ = std::filesystem::path(source) / "data";
  }

  std::filesystem::path data_;

  std::filesystem::path Flag(std::wstring_view code) const {
    // Each wide character is narrowed into a char, which leaves ASCII flag codes as they are. A
    // flag code names a bitmap under data/flags.
    return data_ / "flags" / (std::string(code.begin(), code.end()) + ".bmp");
  }
  void ExpectFlagFile(std::wstring_view code) const {
    EXPECT_TRUE(std::filesystem::is_regular_file(Flag(code))) << Flag(code);
  }
  // An entry's flag is what the tables give its code; automatic entries say "AUTO".
  void ExpectAgrees(Translator service, const LanguageEntry& entry) const {
    const std::string code(entry.code.begin(), entry.code.end());
    // An automatic entry has no table row, so its flag must be kAutoCode itself. Any other entry
    // must carry the table's flag for its code, and either way the bitmap must exist.
    if (entry.code == kAutoCode) {
      EXPECT_EQ(entry.flagCode, kAutoCode) << code;
    } else {
      EXPECT_EQ(entry.flagCode, FlagCode(service, entry.code)) << static_cast<int>(service) << " " << code;
    }
    ExpectFlagFile(entry.flagCode);
  }
};

TEST_F(ShippedData, ServiceListsAgreeWithTables) {
  const settings::Settings defaults;
  for (const Service& info : Services()) {
    if (info.listFile.empty()) continue;  // the offline service lists what is installed
    // The list file name is narrowed the same way as flag codes and read from the data directory.
    const auto lists = LoadLanguageList(data_ / std::string(info.listFile.begin(), info.listFile.end()));
    ASSERT_TRUE(lists) << static_cast<int>(info.translator);
    EXPECT_FALSE(lists->sources.empty());
    // defaults.*info.sourceKey reads, through a pointer to member, the setting this service uses
    // for its source, so the default choice must be one the picker offers.
    EXPECT_TRUE(FindLastByCode(lists->sources, defaults.*info.sourceKey)) << "default source listed";
    // SysTran lists language pairs in one section. Their codes are shaped "xx_yy", five characters
    // with "_" third, and have no table flag, so only the bitmap is checked.
    if (info.translator == Translator::kSysTran) {
      EXPECT_TRUE(lists->targets.empty());
      for (const LanguageEntry& pair : lists->sources) {
        EXPECT_EQ(pair.code.size(), 5u);
        EXPECT_EQ(pair.code[2], L'_');
        ExpectFlagFile(pair.flagCode);
      }
      continue;
    }
    EXPECT_TRUE(FindLastByCode(lists->targets, defaults.*info.targetKey)) << "default target listed";
    for (const LanguageEntry& entry : lists->sources) ExpectAgrees(info.translator, entry);
    for (const LanguageEntry& entry : lists->targets) ExpectAgrees(info.translator, entry);
  }
}

TEST_F(ShippedData, IncomingListAndImages) {
  const auto incoming = LoadIncomingLanguages(data_ / "incoming.dat");
  ASSERT_TRUE(incoming);
  // The default incoming language must be offered, and incoming entries are held to Google's
  // table.
  EXPECT_TRUE(FindLastByCode(*incoming, settings::Settings{}.TranslateIncomingLanguage));
  for (const LanguageEntry& entry : *incoming) ExpectAgrees(Translator::kGoogle, entry);
  // Every flag any table can produce, and each service's image under res, must ship.
  for (std::wstring_view code : AllFlagCodes()) ExpectFlagFile(code);
  for (const Service& info : Services())
    EXPECT_TRUE(std::filesystem::is_regular_file(data_ / "res" /
                                                 std::string(info.imageFile.begin(), info.imageFile.end())));
}

}  // namespace
