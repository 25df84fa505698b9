// The two catalogues against their fixed names, order and counts, the shape
// of every text, the file format they are read from, and the greeting
// picker's first-line rule.

#include "tools/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/text_codec.h"
#include "tools/catalogue_format.h"

namespace tools {
namespace {

// Only parts ended by CR LF are kept: "a\r\nb" gives {"a"}, and a bare "\n" stays inside its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Splits a line of emoticon codes into its codes: "(...)" or a two-character
// face such as ":)".
std::vector<std::string> Codes(const std::string& line) {
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < line.size();) {
    // Example: "(h):)" finds ')' at 2, so the first code has length 2 + 1 - 0 = 3 and is "(h)";
    // ":)" then takes the default 2.
    const std::size_t length = line[i] == '(' ? line.find(')', i) + 1 - i : 2;
    codes.push_back(line.substr(i, length));
    i += length;
  }
  return codes;
}

// The order is checked exactly because this file reaches entries by index: FunArtCatalogue()[2] is
// "Heart", FunArtText(21) is "Pig" and 38, the last valid index, is "Boombox".
TEST(Catalogue, FunArtNamesInPickerOrder) {
  const std::vector<std::string> expected = {"Christmas tree",
                                             "Sun",
                                             "Heart",
                                             "Camel",
                                             "Cat face",
                                             "OK",
                                             "House",
                                             "Sex",
                                             "Pistol",
                                             "Big Foot",
                                             "Cool",
                                             "I Miss You",
                                             "LOL",
                                             "Big House",
                                             "I Love You",
                                             "Girl",
                                             "Sunny beach",
                                             "Ship",
                                             "Tree",
                                             "Ying Yang",
                                             "Pac-man",
                                             "Pig",
                                             "Giant Finger",
                                             "Devil",
                                             "Bear hug",
                                             "Boobs",
                                             "I love sex",
                                             "Buterfly",
                                             "Drink",
                                             "Me gusta",
                                             "Christmas tree 2",
                                             "LOL 2",
                                             "Fuck you",
                                             "Hate",
                                             "Tank",
                                             "Cute monster",
                                             "Small butterfly",
                                             "House on the beach",
                                             "Boombox"};
  std::vector<std::string> names;
  for (const FunArtEntry& entry : FunArtCatalogue()) names.push_back(entry.name);
  EXPECT_EQ(names, expected);
  // FunArtNames gives wide strings, so it is compared with a wide literal, unlike entry.name.
  EXPECT_EQ(FunArtNames().front(), L"Christmas tree");
}

TEST(Catalogue, GreetingCategoriesAndCounts) {
  // Seven categories with 9 + 9 + 10 + 14 + 13 + 12 + 28 = 95 texts; the vectors are compared as a
  // whole, so order matters too.
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"Mother's Day", 9}, {"Woman's Day", 9}, {"New Year", 10},       {"Funny", 14},
      {"Birthday", 13},    {"Halloween", 12},  {"Valentine's Day", 28}};
  std::vector<std::pair<std::string, std::size_t>> actual;
  for (const GreetingCategory& category : GreetingCatalogue())
    actual.emplace_back(category.name, category.texts.size());
  EXPECT_EQ(actual, expected);
}

TEST(Catalogue, PigIsExactlyItsFourLines) {
  const auto& entries = FunArtCatalogue();
  const auto pig =
      std::find_if(entries.begin(), entries.end(), [](const FunArtEntry& e) { return e.name == "Pig"; });
  ASSERT_NE(pig, entries.end());
  EXPECT_EQ(pig->text, "       \r\n^..^\r\n (oo)\r\n       \r\n");
  // Lines of 7, 4, 5 and 7 characters plus four CR LF pairs: 23 + 8 = 31.
  EXPECT_EQ(pig->text.size(), 31u);
}

TEST(Catalogue, HeartIsTenRowsOfThirteenWithOneKissInTheMiddle) {
  // Index 2 is "Heart" in the picker order above.
  const std::vector<std::string> rows = Lines(FunArtCatalogue()[2].text);
  ASSERT_EQ(rows.size(), 10u);
  int kisses = 0, hearts = 0;
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    const std::vector<std::string> codes = Codes(row);
    // Stops the test before codes[12 - i] below could read past a shorter row.
    ASSERT_EQ(codes.size(), 13u);
    for (const std::string& code : codes) {
      EXPECT_TRUE(code == ":)" || code == "(h)" || code == ":*") << code;
      // Each comparison adds 0 or 1 to the count.
      kisses += code == ":*";
      hearts += code == "(h)";
    }
    // A heart is symmetric about its middle column.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(codes[i] == "(h)", codes[12 - i] == "(h)") << i;
  }
  EXPECT_EQ(kisses, 1);
  // More than 40 of the 130 codes (10 rows of 13) are hearts.
  EXPECT_GT(hearts, 40);
  EXPECT_EQ(Codes(rows.front()), std::vector<std::string>(13, ":)"));  // the background frames it
}

// Every text as the chat client must get it: valid UTF-8, every line (the
// last included) ended by CR LF and no bare line feed, within the sizes the
// pictures are drawn to.
TEST(Catalogue, EveryTextIsUtf8WithCrLfLines) {
  // An ASSERT in this lambda returns only from the lambda, so a too-short text skips its other
  // shape checks while the loops go on.
  auto checkShape = [](const std::string& label, const std::string& text) {
    SCOPED_TRACE(label);
    EXPECT_TRUE(text::IsValidUtf8(text));
    ASSERT_GE(text.size(), 2u);
    // The text must end in CR LF, so its last line is ended too.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        // i > 0 keeps text[i - 1] in range when the text starts with '\n'.
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
      } else if (text[i] == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
      }
    }
  };
  for (const FunArtEntry& entry : FunArtCatalogue()) {
    checkShape(entry.name, entry.text);
    EXPECT_GE(entry.text.size(), 31u) << entry.name;  // "Pig" is the smallest picture
    EXPECT_LE(entry.text.size(), 1867u) << entry.name;
  }
  // Emoticon faces; any '(' counts as a code by itself, as in "(h)".
  const std::vector<std::string> faces = {":)", ":D", ":*", ":P", ":O", ";(", "8-)", "|-)", "]:)"};
  for (const GreetingCategory& category : GreetingCatalogue())
    for (std::size_t i = 0; i < category.texts.size(); ++i) {
      const std::string& text = category.texts[i];
      const std::string label = category.name + " #" + std::to_string(i);
      checkShape(label, text);
      // The first line names the greeting in the picker; a few lines in all.
      EXPECT_GT(text.find("\r\n"), 10u) << label;
      // Lines counts only CR LF-ended lines, at most four here.
      EXPECT_LE(Lines(text).size(), 4u) << label;
      const bool hasCode = text.find('(') != std::string::npos ||
                           std::any_of(faces.begin(), faces.end(), [&](const std::string& f) {
                             return text.find(f) != std::string::npos;
                           });
      EXPECT_TRUE(hasCode) << label;
    }
}

TEST(Catalogue, LookupsOutsideTheCatalogueGiveNothing) {
  // 39 entries give valid indices 0 to 38, so -1 and 39 find nothing.
  EXPECT_FALSE(FunArtText(-1));
  EXPECT_FALSE(FunArtText(39));
  ASSERT_TRUE(FunArtText(38));
  // The same four lines as the byte string in PigIsExactlyItsFourLines, returned here as wide
  // characters.
  EXPECT_EQ(*FunArtText(21), L"       \r\n^..^\r\n (oo)\r\n       \r\n");
  // Text art beyond ASCII is decoded, not shown as bytes.
  EXPECT_NE(FunArtText(20)->find(L'\u15E7'), std::wstring::npos);

  // Mother's Day has 9 texts, so 8 is the last valid index.
  EXPECT_FALSE(GreetingText(L"Mother's Day", 9));
  EXPECT_FALSE(GreetingText(L"Mother's Day", -1));
  EXPECT_TRUE(GreetingText(L"Mother's Day", 8));
  EXPECT_FALSE(GreetingText(L"mother's day", 0));  // names compare exactly
  EXPECT_FALSE(GreetingText(L"", 0));
  EXPECT_FALSE(GreetingChoiceItems(L"Easter"));

  EXPECT_EQ(GreetingCategoryNames().size(), 7u);
  const auto valentines = GreetingChoiceItems(L"Valentine's Day");
  ASSERT_TRUE(valentines);
  ASSERT_EQ(valentines->size(), 28u);
  // The item is the first line followed by "...", as the next test shows case by case.
  EXPECT_EQ(valentines->front(), L"Happy Valentine's Day! (h)...");
}

// The item is the text before the first "\r" with "..." added; when there is no "\r", or it stands
// first, the whole text is shown unchanged.
TEST(Catalogue, GreetingPickerShowsTheFirstLine) {
  struct Case {
    const wchar_t* text;
    const wchar_t* item;
  } const cases[] = {
      {L"Hi mom (hug)\r\nsecond line\r\n", L"Hi mom (hug)..."},  // the line end is not shown
      {L"One line only\r\n", L"One line only..."},
      {L"No line end at all", L"No line end at all"},                  // no "\r": shown whole, no dots
      {L"\r\nstarts with a line end", L"\r\nstarts with a line end"},  // "\r" first: whole
      {L"bare\nline feed\r\n", L"bare\nline feed..."},                 // only "\r" ends the first line
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(GreetingChoiceItem(c.text), c.item) << c.item;
}

// Sections start at "@@@ name" lines and their texts are split at "~~~"; lines are joined with CR
// LF, empty lines at either end of a text are trimmed, empty texts are dropped and anything before
// the first section is skipped.
TEST(CatalogueFormat, SectionsTextsAndLineEnds) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<CatalogueSection> expected;
  } const cases[] = {
      {"comment before the first section is skipped", "about this file\n~~~\n@@@ A\nx\n", {{"A", {"x\r\n"}}}},
      {"empty lines at the ends of a text go, inside and of spaces stay",
       "@@@ A\n\n\n  \nx\n\ny\n\n\n@@@ B\n",
       {{"A", {"  \r\nx\r\n\r\ny\r\n"}}, {"B", {}}}},
      {"separators split texts; empty texts are dropped",
       "@@@ A\none\n~~~\n~~~\n\ntwo\nlines\n~~~\n",
       {{"A", {"one\r\n", "two\r\nlines\r\n"}}}},
      {"a file saved with CR LF reads the same", "@@@ A\r\nx\r\n\r\ny\r\n", {{"A", {"x\r\n\r\ny\r\n"}}}},
      {"no line end after the last line", "@@@ A\nx", {{"A", {"x\r\n"}}}},
      {"a lone CR inside a line is kept", "@@@ A\na\rb\n", {{"A", {"a\rb\r\n"}}}},
      {"nothing but a comment", "just words\n", {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    // Labels every failure with the case name.
    SCOPED_TRACE(c.name);
    const std::vector<CatalogueSection> sections = ParseCatalogue(c.file);
    // Matching counts keep c.expected[i] in range below; a mismatch ends the whole test.
    ASSERT_EQ(sections.size(), c.expected.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
      EXPECT_EQ(sections[i].name, c.expected[i].name);
      EXPECT_EQ(sections[i].texts, c.expected[i].texts);
    }
  }
}

}  // namespace
}  // namespace tools
