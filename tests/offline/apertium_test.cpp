// The engine with the real English-Spanish pair, where it is installed.
#include "offline/apertium.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using namespace std::string_literals;

const std::filesystem::path kSystemModes = "/usr/share/apertium/modes";

class RealPair : public testing::Test {
 protected:
  static void SetUpTestSuite() { engine_ = new offline::ApertiumEngine(kSystemModes); }
  static void TearDownTestSuite() {
    delete engine_;
    engine_ = nullptr;
  }
  void SetUp() override {
    if (!engine_->Find(L"en", L"es") || !engine_->Find(L"es", L"en"))
      GTEST_SKIP() << "apertium-eng-spa is not installed";
  }
  static std::optional<offline::OfflineResult> English(std::wstring_view text) {
    return engine_->Translate(*engine_->Find(L"en", L"es"), text);
  }

  static offline::ApertiumEngine* engine_;
};
offline::ApertiumEngine* RealPair::engine_ = nullptr;

std::size_t Count(std::wstring_view text, wchar_t c) { return std::count(text.begin(), text.end(), c); }

TEST_F(RealPair, TranslatesASentence) {
  const auto result = English(L"Hello world, the cat is red.");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text, L"Hola Mundo, el gato es rojo.");
  EXPECT_EQ(result->words, 6u);
  EXPECT_EQ(result->unknown, 0u);

  const auto spanish = engine_->Translate(*engine_->Find(L"es", L"en"), L"El perro es grande.");
  ASSERT_TRUE(spanish);
  EXPECT_EQ(spanish->text, L"The dog is big.");
}

TEST_F(RealPair, UnknownWordsAreCountedAndLoseTheirMarks) {
  const auto result = English(L"Hello xyzzq world");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text, L"Hola xyzzq Mundo");
  EXPECT_EQ(result->words, 3u);
  EXPECT_EQ(result->unknown, 1u);
}

TEST_F(RealPair, TheUsersOwnMarksAndFormattingSurvive) {
  const std::wstring texts[] = {
      L"*x #y @z ^a$ [b]",
      L"The ^house$ is [big] and {red} <ok> a/b c\\d ~e *bold* #1 @home",
      L"^dog<n><sg>$ [[x]] \\[ \\",
      L"***",
  };
  for (const std::wstring& text : texts) {
    const auto result = English(text);
    ASSERT_TRUE(result) << testing::PrintToString(text);
    for (wchar_t c : std::wstring_view(L"*#@^$[]{}<>/\\~"))
      EXPECT_EQ(Count(result->text, c), Count(text, c))
          << testing::PrintToString(text) << " -> " << testing::PrintToString(result->text);
  }
  EXPECT_EQ(English(L"*x #y @z ^a$ [b]")->text, L"*x #y @z ^Un$ [b]");
}

TEST_F(RealPair, LineBreaksSpacesAndControlCharactersComeBackInPlace) {
  const std::wstring text = L"Good morning\n\nmy  friend\tand\x01the dog\0\r\n"s;
  const auto result = English(text);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text,
            L"Buenos d\u00edas\n\nMi  amigo\ty\x01"
            L"el perro\r\n");
}

TEST_F(RealPair, ALongMessageIsTranslatedWholeOrNotAtAll) {
  std::wstring text;
  while (text.size() < 100 * 1000) text += L"The cat is red and the dog is blue. ";
  text += L"Goodbye.";
  const auto result = English(text);
  if (result) {
    EXPECT_EQ(Count(result->text, L'.'), Count(text, L'.'));
    EXPECT_TRUE(result->text.ends_with(L"Adi\u00f3s.")) << "the end of the message is there";
  }
  // Either way the pair goes on working.
  EXPECT_EQ(English(L"The dog.")->text, L"El perro.");
}

// Runs that would hold the analyser for seconds (its time grows far faster
// than a word's length) come back exactly as written, without delay, and the
// sentences around them are translated as usual.
TEST_F(RealPair, ALongRunPassesThroughAndTheRestIsTranslated) {
  // A bound on the message far above these, so only the bound on runs acts.
  offline::ApertiumEngine roomy(kSystemModes, {.longestMessage = 1 << 20});
  const offline::ApertiumPair& english = *roomy.Find(L"en", L"es");
  const std::wstring digits(40000, L'7');
  const std::wstring letters(120000, L'b');
  // A link-like run holding every character the stages give a meaning to.
  std::wstring link = L"https://example.org/a^b$c[d]e\\f@g<h>{i}/j";
  while (link.size() <= 100) link += L"k=l&";
  struct Case {
    const char* why;
    std::wstring text, translation;
    std::size_t words, unknown;
  };
  const Case cases[] = {
      {"digits alone", digits, digits, 0, 0},
      {"one long word alone", letters, letters, 0, 0},
      {"digits between sentences", L"The dog is big. " + digits + L" The cat is red.",
       L"El perro es grande. " + digits + L" El gato es rojo.", 8, 0},
      {"a long word in a sentence", L"The dog " + letters + L" is big.",
       L"El perro " + letters + L" es grande.", 4, 0},
      {"a link", L"The link is " + link + L" now", L"El enlace es " + link + L" ahora", 4, 0},
      // The bound: a run of 100 characters still goes to the analyser (which
      // marks it unknown), one of 101 does not.
      {"a run at the bound", L"The dog is big " + std::wstring(100, L'q'),
       L"El perro es grande " + std::wstring(100, L'q'), 5, 1},
      {"a run over the bound", L"The dog is big " + std::wstring(101, L'q'),
       L"El perro es grande " + std::wstring(101, L'q'), 4, 0},
  };
  for (const Case& c : cases) {
    const auto result = roomy.Translate(english, c.text);
    ASSERT_TRUE(result) << c.why;
    EXPECT_TRUE(result->text == c.translation)
        << c.why << ": " << testing::PrintToString(result->text.substr(0, 80));
    EXPECT_EQ(result->words, c.words) << c.why;
    EXPECT_EQ(result->unknown, c.unknown) << c.why;
  }
  // A received message of one long run is no translation.
  EXPECT_EQ(offline::TranslateReceived(roomy, digits, L"es", L""), std::nullopt);
  EXPECT_EQ(offline::TranslateReceived(roomy, letters, L"en", L""), std::nullopt);
}

// Links, addresses and @names are not translated (the words in them would
// be), and the sentence around them is, with its spacing and punctuation.
TEST_F(RealPair, LinksAddressesAndNamesComeBackAsTyped) {
  const auto result =
      English(L"Good morning, see http://good.example/morning and mail me at ann@mail.example or ask @bob.");
  ASSERT_TRUE(result);
  EXPECT_EQ(
      result->text,
      L"Buenos d\u00edas, ve http://good.example/morning y correo me en ann@mail.example o pedir @bob.");
  EXPECT_EQ(result->unknown, 0u);

  const std::wstring_view cases[][2] = {
      // An @name opening the message, with a colon after it.
      {L"@bob: Hello, the dog is big.", L"@bob: Hola, el perro es grande."},
      // A link at the very start, its colon left to the sentence.
      {L"www.a.example/good: The dog is big.", L"www.a.example/good: El perro es grande."},
      // A link in brackets that has brackets of its own.
      {L"The dog (see http://a.example/Dog_(pet)) is big.",
       L"El perro (ve http://a.example/Dog_(pet)) es grande."},
      // A www. host with a comma after it, in a message with no full stop.
      {L"Read www.good.example/news, the dog is big",
       L"Le\u00eddo www.good.example/news, el perro es grande"},
      // Letters outside ASCII in the link and around it; a full stop after it.
      {L"The caf\u00e9 is at http://caf\u00e9.example/men\u00fa.",
       L"La cafeter\u00eda es en http://caf\u00e9.example/men\u00fa."},
      // Two links, the second at the very end.
      {L"See http://a.example/good and http://b.example/morning",
       L"Ve http://a.example/good y http://b.example/morning"},
  };
  for (const auto& [text, translation] : cases) {
    const auto got = English(text);
    ASSERT_TRUE(got) << testing::PrintToString(std::wstring(text));
    EXPECT_EQ(got->text, translation);
    EXPECT_EQ(got->unknown, 0u) << testing::PrintToString(std::wstring(text));
  }
}

TEST_F(RealPair, TwoThreadsShareTheEngine) {
  auto work = [](std::wstring_view from, std::wstring_view to, std::wstring_view text,
                 std::wstring_view want) {
    for (int i = 0; i < 20; ++i) {
      const auto result = engine_->Translate(*engine_->Find(from, to), text);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->text, want);
    }
  };
  std::thread one(work, L"en", L"es", L"The dog.", L"El perro.");
  std::thread two(work, L"en", L"es", L"The cat.", L"El gato.");
  work(L"es", L"en", L"El perro.", L"The dog.");
  one.join();
  two.join();
}

TEST_F(RealPair, AReceivedMessageIsTranslatedWhenItsLanguageIsGuessedOrKnown) {
  struct Case {
    std::wstring_view text, target, known;
    std::optional<std::string_view> mode;  // the pair used; nothing: left as it is
  };
  const Case cases[] = {
      {L"Good morning, how are you today?", L"es", L"", "eng-spa"},
      {L"Good morning, how are you today?", L"es", L"en", "eng-spa"},
      // A profile naming the target language itself says nothing: guessed.
      {L"Good morning, how are you today?", L"es", L"es", "eng-spa"},
      {L"El perro es grande y el gato es negro.", L"en", L"", "spa-eng"},
      // Already in the target language.
      {L"Buenos d\u00edas, \u00bfc\u00f3mo est\u00e1s?", L"es", L"", std::nullopt},
      {L"Buenos d\u00edas, \u00bfc\u00f3mo est\u00e1s?", L"es", L"es", std::nullopt},
      {L"Hello my friend", L"en", L"en", std::nullopt},
      // Neither language knows it.
      {L"Xqzt vbrk plonf zzyq.", L"es", L"", std::nullopt},
      // No pair into the target.
      {L"Good morning", L"de", L"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto received = offline::TranslateReceived(*engine_, c.text, c.target, c.known);
    ASSERT_EQ(received.has_value(), c.mode.has_value()) << testing::PrintToString(std::wstring(c.text));
    if (received) {
      EXPECT_EQ(received->pair->mode, *c.mode);
      EXPECT_EQ(received->result.unknown, 0u);
    }
  }
}

}  // namespace
