#include "offline/mode_file.h"

#include <gtest/gtest.h>

#include "offline/apertium.h"
#include "support/temp_dir.h"

namespace {

using Stages = std::vector<std::vector<std::string>>;
using offline::ParseModeLine;

TEST(ModeLine, StagesAreArgumentVectorsThatFlushAtEveryMessage) {
  struct Case {
    std::string_view line;
    Stages stages;
  };
  const Case cases[] = {
      // The generator keeps its unknown-word marks; the tagger's extra options go.
      {"lt-proc '/a b/x.bin' | apertium-tagger -g $2 '/p' | lt-proc $1 '/gen.bin'\n",
       {{"lt-proc", "-z", "/a b/x.bin"},
        {"apertium-tagger", "-z", "-g", "/p"},
        {"lt-proc", "-z", "-g", "/gen.bin"}}},
      // Double quotes, quotes inside a word and a backslash outside quotes.
      {"prog \"/with space\" a'b c'd e\\ f", {{"prog", "-z", "/with space", "ab cd", "e f"}}},
      // Quoted, "$1" and a '|' are plain text; a stage that already flushes keeps its own -z.
      {"prog '$1' '|' -z", {{"prog", "$1", "|", "-z"}}},
      {"a|b", {{"a", "-z"}, {"b", "-z"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseModeLine(c.line), c.stages) << c.line;
}

TEST(ModeLine, MoreOfTheShellThanQuotingAndPipesIsRefused) {
  using namespace std::string_view_literals;
  const std::string_view unsafe[] = {
      "lt-proc x.bin; rm -rf ~",
      "lt-proc x.bin > /tmp/out",
      "lt-proc < /etc/passwd",
      "a & b",
      "a `id`",
      "a $(id)",
      "a $HOME",
      "a \"$HOME\"",
      "a \"`id`\"",
      "a *.bin",
      "a ~/x",
      "a | | b",
      "| a",
      "a |",
      "a 'unclosed",
      "a \"unclosed",
      "a\nb",
      "a # comment",
      "a $12",
      "",
      "a \\",
      "(a)",
      "a $1x",
      // A NUL inside quotes would cut the argument when the stage starts.
      "lt-proc 'x.bin\0junk'"sv,
      "lt-proc \"x\0\""sv,
  };
  for (std::string_view line : unsafe) EXPECT_EQ(ParseModeLine(line), std::nullopt) << line;
}

TEST(ModeName, BothNamingsAndVariantsMapToTheProgramsCodes) {
  struct Case {
    std::string_view name;
    std::optional<std::pair<std::wstring, std::wstring>> languages;
    bool variant;
  };
  const Case cases[] = {
      {"eng-spa", {{L"en", L"es"}}, false},
      {"eo-en", {{L"eo", L"en"}}, false},
      {"fr-es", {{L"fr", L"es"}}, false},
      {"spa-eng_US", {{L"es", L"en"}}, true},
      {"oci_aran-cat", {{L"oc", L"ca"}}, true},
      {"nob-nno", {{L"no", L"nn"}}, false},
      {"hbs-eng", {{L"hr", L"en"}}, false},
      {"eng-xyz", std::nullopt, false},         // a language the table does not know
      {"eng-spa-tagger", std::nullopt, false},  // a debugging mode, not a pair
      {"eng", std::nullopt, false},
      {"eng-eng", std::nullopt, false},
      {"eng-spa_", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const auto parsed = offline::ParseModeName(c.name);
    ASSERT_EQ(parsed.has_value(), c.languages.has_value()) << c.name;
    if (!parsed) continue;
    EXPECT_EQ(parsed->from, c.languages->first) << c.name;
    EXPECT_EQ(parsed->to, c.languages->second) << c.name;
    EXPECT_EQ(parsed->variant, c.variant) << c.name;
  }
  EXPECT_EQ(offline::LanguageName(L"es"), L"Spanish");
  EXPECT_EQ(offline::LanguageName(L"xx"), L"xx");
}

TEST(InstalledPairs, EachDirectionOnceOrderedByNamePlainBeforeVariant) {
  testing_support::TempDir folder;
  const std::string stage = "lt-proc '/x.bin'\n";
  for (std::string_view name :
       {"spa-eng_US", "spa-eng", "eng-spa", "en-es", "fr-es", "eo-en", "eng-xyz", "cat-eng_b", "eng-deu"})
    testing_support::WriteFile(folder.path() / (std::string(name) + ".mode"), stage);
  // Present, but not run: a pair whose stages ask for a shell.
  testing_support::WriteFile(folder.path() / "eng-deu.mode", "lt-proc x.bin > /tmp/out\n");
  testing_support::WriteFile(folder.path() / "README", "not a mode");
  std::filesystem::create_symlink(folder.path() / "gone", folder.path() / "eng-ita.mode");
  testing_support::WriteFile(folder.path() / "eng-ita.txt", stage);

  std::vector<std::string> modes;
  for (const offline::ApertiumPair& pair : offline::FindInstalledPairs(folder.path())) {
    modes.push_back(pair.mode);
    EXPECT_EQ(pair.modeFile, folder.path() / (pair.mode + ".mode"));
  }
  // Catalan, English, Esperanto, French, Spanish; the only Catalan mode is a variant.
  EXPECT_EQ(modes, (std::vector<std::string>{"cat-eng_b", "eng-spa", "eo-en", "fr-es", "spa-eng"}));

  EXPECT_TRUE(offline::FindInstalledPairs(folder.path() / "missing").empty());
}

}  // namespace
