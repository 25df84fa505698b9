#include "offline/stream_format.h"

#include <gtest/gtest.h>

namespace {

using offline::DecodeFromStream;
using offline::EncodeForStream;

// A stage that passes its input on unchanged is the identity translation: the
// user's text must come back exactly, NULs aside.
TEST(StreamFormat, TextSurvivesTheRoundTripUnchanged) {
  const std::wstring texts[] = {
      L"plain words",
      L"*bold* #tag @name ^a$ [b] {c} <d> a/b back\\slash ~tilde ~ ]] [[",
      L"  leading and trailing  ",
      L"lines\nand\r\ntabs\there, \x01 controls \x7f\x85 and\x2028separators",
      L"ends with a full stop.",
      L"...",
      L"caf\u00e9 \u65e5\u672c\u8a9e \U0001F600",
      L"*",
  };
  for (const std::wstring& text : texts) {
    const auto back = DecodeFromStream(EncodeForStream(text, "7"), text, "7");
    ASSERT_TRUE(back) << EncodeForStream(text, "7");
    EXPECT_EQ(back->text, text) << EncodeForStream(text, "7");
    EXPECT_EQ(back->unknown, 0u);
  }
  // NUL ends a message for the stages, so it never reaches them.
  const std::wstring withNul(L"a\0b c", 5);
  EXPECT_EQ(EncodeForStream(withNul, "1").find('\0'), std::string::npos);
  EXPECT_EQ(DecodeFromStream(EncodeForStream(withNul, "1"), withNul, "1")->text, L"ab c");
}

// A run longer than the bound reaches the stages only inside a superblank, so
// no stage reads it as words; a run at the bound still goes as words.
TEST(StreamFormat, ARunLongerThanTheBoundTravelsInASuperblank) {
  const std::wstring atBound(10, L'a');
  const std::wstring overBound(11, L'7');
  // Every character the stages treat as their own, in a run over the bound.
  const std::wstring reserved = L"x^y$z/[a]\\b@c<d>{e}";
  struct Case {
    const char* why;
    std::wstring text;
    std::string encoded;
  };
  const Case cases[] = {
      {"at the bound: words", L"Hi " + atBound + L" you", "Hi aaaaaaaaaa you.[1]"},
      {"over the bound: a superblank", L"Hi " + overBound + L" you", "Hi [77777777777] you.[1]"},
      {"the whole run between spaces counts, punctuation too", L"(a,b.c-d?e)!", "[(a,b.c-d?e)!].[1]"},
      {"reserved characters escaped inside it", reserved, "[x\\^y\\$z\\/\\[a\\]\\\\b\\@c\\<d\\>\\{e\\}].[1]"},
      {"'*', '#' and '~' go in superblanks of their own and end a run", L"aaaaaaaaaa*aaaaaaaaaa#",
       "aaaaaaaaaa[*]aaaaaaaaaa[#].[1]"},
      {"NULs are dropped, not counted", std::wstring(L"aaaaa\0\0\0aaaaa b", 15), "aaaaaaaaaa b.[1]"},
      {"line breaks and spaces end a run", L"aaaaaaaaaa\naaaaaaaaaa  aaaaaaaaaa",
       "aaaaaaaaaa[\n]aaaaaaaaaa[  ]aaaaaaaaaa.[1]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeForStream(c.text, "1", 10), c.encoded) << c.why;
    // Passed on unchanged, everything comes back as it was written.
    const auto back = DecodeFromStream(EncodeForStream(c.text, "1", 10), c.text, "1");
    ASSERT_TRUE(back) << c.why;
    std::wstring withoutNuls = c.text;
    std::erase(withoutNuls, L'\0');
    EXPECT_EQ(back->text, withoutNuls) << c.why;
  }
  // A run passed through is no word: it is neither known nor unknown.
  const auto counted = DecodeFromStream(EncodeForStream(L"Hi " + overBound + L"x you", "1", 10), L"x", "1");
  EXPECT_EQ(counted->words, 2u);
}

// Links, e-mail addresses and @names reach the stages only inside superblanks,
// so they come back as typed; the punctuation around them, and everything
// that merely looks a little like them, still goes as words.
TEST(StreamFormat, LinksAddressesAndNamesTravelInSuperblanks) {
  struct Case {
    const char* why;
    std::wstring text;
    std::string encoded;
  };
  const Case cases[] = {
      {"a link between words", L"see http://good.example/morning now",
       "see [http:\\/\\/good.example\\/morning] now.[1]"},
      {"the sentence's full stop is not the link's", L"Go to https://a.example/x.",
       "Go to [https:\\/\\/a.example\\/x]..[1]"},
      {"a link in brackets, and one at the very start", L"http://a.example (or http://b.example/c)!",
       "[http:\\/\\/a.example] (or [http:\\/\\/b.example\\/c])!.[1]"},
      {"a bracket the link opens itself is its own", L"(http://w.example/Foo_(bar))",
       "([http:\\/\\/w.example\\/Foo_(bar)]).[1]"},
      {"'*', '#' and '~' inside a link do not end it; markup around it is no part of it",
       L"*http://a.example/~ann/a*b#top*", "[*][http:\\/\\/a.example\\/~ann\\/a*b#top][*].[1]"},
      {"reserved characters escaped inside it", L"http://a.example/?q=[1]&x=^{y}|\\",
       "[http:\\/\\/a.example\\/?q=\\[1\\]&x=\\^\\{y\\}|\\\\].[1]"},
      {"any scheme; a www. host without one", L"svn+ssh://h.example WWW.shop.example/good.",
       "[svn+ssh:\\/\\/h.example] [WWW.shop.example\\/good]..[1]"},
      {"a link glued to text with no spaces, and its closing punctuation",
       L"\u898b\u3066http://a.example/\u65e5\u672c\u3002",
       "\xe8\xa6\x8b\xe3\x81\xa6[http:\\/\\/a.example\\/\xe6\x97\xa5\xe6\x9c\xac]\xe3\x80\x82.[1]"},
      {"quotes around a link", L"\u201chttp://a.example\u201d \"http://b.example\"",
       "\xe2\x80\x9c[http:\\/\\/a.example]\xe2\x80\x9d \"[http:\\/\\/b.example]\".[1]"},
      {"a no-break space ends a link", L"voir http://a.example\u00a0:",
       "voir [http:\\/\\/a.example]\xc2\xa0:.[1]"},
      {"e-mail addresses, with the full stop after one left out",
       L"mail ann.lee+chat@mail.example, bob@x.example.",
       "mail [ann.lee+chat\\@mail.example], [bob\\@x.example]..[1]"},
      {"an @name, without the comma or the 's after it", L"@bob, ask @ann_lee's cat",
       "[\\@bob], ask [\\@ann_lee]'s cat.[1]"},
      {"an @name with its server", L"hi @bob@social.example.", "hi [\\@bob\\@social.example]..[1]"},
      // What must still go as words.
      {"abbreviations and numbers", L"e.g. 3.5 i.e. www.", "e.g. 3.5 i.e. www..[1]"},
      {"an '@' that is no address nor name", L"a @ b, ann@localhost, user@, x@1.2, meet@noon",
       "a \\@ b, ann\\@localhost, user\\@, x\\@1.2, meet\\@noon.[1]"},
      {"a scheme with nothing after it, or no scheme", L"http://. ://a.example",
       "http:\\/\\/. :\\/\\/a.example.[1]"},
      {"a link over the bound keeps the part after its '#'",
       L"http://a.example/" + std::wstring(90, L'q') + L"#morning x",
       "[http:\\/\\/a.example\\/" + std::string(90, 'q') + "#morning] x.[1]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeForStream(c.text, "1", 100), c.encoded) << c.why;
    const auto back = DecodeFromStream(EncodeForStream(c.text, "1", 100), c.text, "1");
    ASSERT_TRUE(back) << c.why;
    EXPECT_EQ(back->text, c.text) << c.why;
  }
  // A link is no word: neither known nor unknown.
  const auto counted =
      DecodeFromStream(EncodeForStream(L"see http://a.example/good and @bob", "1"), L"x", "1");
  EXPECT_EQ(counted->words, 2u);
}

TEST(StreamFormat, ApertiumsMarksGoAndAreCounted) {
  struct Case {
    std::string_view output;
    std::wstring text;
    std::size_t words, unknown;
  };
  const Case cases[] = {
      {"Hola *xyzzq Mundo.[]", L"Hola xyzzq Mundo", 3, 1},
      // '#' (no form) and '@' (not in the dictionary) go without making a word unknown.
      {"#casas @perro *qq.[]", L"casas perro qq", 3, 1},
      // The user's own characters come back escaped or in superblanks.
      {"[*]*x[*] \\@*z [#]tag \\^Un\\$ \\[*b\\].[]", L"*x* @z #tag ^Un$ [b]", 5, 3},
      // Numbers are no words; a pronoun left out leaves no leading space.
      {" Tengo 3 perros.[]", L"Tengo 3 perros", 2, 0},
      {"Hola.[]", L"Hola", 1, 0},
      {"Adi\xc3\xb3s[\n]amigo..[]", L"Adi\u00f3s\namigo.", 2, 0},
  };
  for (const Case& c : cases) {
    const auto result = DecodeFromStream(c.output, L"source", "");
    ASSERT_TRUE(result) << c.output;
    EXPECT_EQ(result->text, c.text) << c.output;
    EXPECT_EQ(result->words, c.words) << c.output;
    EXPECT_EQ(result->unknown, c.unknown) << c.output;
  }
}

TEST(StreamFormat, WhatNoStageWritesIsNotATranslation) {
  const std::string_view outputs[] = {
      "Hola",                  // no closing superblank
      "Hola.[] y m\xc3\xa1s",  // text after it
      "Hola.[x]",              // a closing superblank that is not ours
      "Hola.[6]",              // the answer to an earlier message
      "\xff\xfe Hola.[]",      // invalid UTF-8
      "^Hola<ij>$.[]",         // lexical units: a stage's output left over
      "Hola\\",                // an unfinished escape
      "Hola [abierto.[]",      // an unfinished superblank
      "Hola] .[]",
      "",
  };
  for (std::string_view output : outputs)
    EXPECT_EQ(DecodeFromStream(output, L"x", "7"), std::nullopt) << output;
  EXPECT_EQ(DecodeFromStream("Hola.[7]", L"x", "7")->text, L"Hola");
}

}  // namespace
