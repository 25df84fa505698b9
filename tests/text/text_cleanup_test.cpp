// CleanMessageText and DecodeNumericReferences: the rules case by case, the
// unusual inputs that must end, and agreement with the plain search-from-the-
// start versions on many random texts.

#include "text/text_cleanup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/naive_text_cleanup.h"

namespace {

// One table row: the input, the text expected after the call, and a message printed when they
// differ.
struct Case {
  const wchar_t* input;
  const wchar_t* expected;
  const char* why;
};

// The argument is taken by value so that the in-place clean-up can be applied to a literal and its
// result returned.
std::wstring Clean(std::wstring text) {
  text::CleanMessageText(text);
  return text;
}

std::wstring Decode(std::wstring text) {
  text::DecodeNumericReferences(text);
  return text;
}

// A tag is "<name " with a later "</name>"; the closing tag is erased first, then the opening tag
// up to the first '>' after the space, or to the end when there is none. Example: "<b x</b>tail"
// loses "</b>", leaving "<b xtail" with no '>', so everything goes.
TEST(CleanMessageText, Cases) {
  const Case cases[] = {
      {L"<ss type=\"smile\">:)</ss>", L":)", "emoticon tag leaves its text"},
      {L"a <b raw_pre=\"*\">bold</b> c", L"a bold c", "tag with an attribute"},
      {L"&amp;quot;hi&amp;lt;", L"\"hi<", "&amp; first, so escaped entities decode fully"},
      {L"&lt;&gt;&quot;&apos;&amp;", L"<>\"'&", "the five entities"},
      {L"&amp;amp;", L"&amp;", "one level of &amp; only"},
      {L"<a x><b y>t</b></a>", L"t", "nested tags"},
      {L"<b x>1</b><b y>2</b>", L"12", "two tags with the same name"},
      {L"<b x>1<b y>2</b>3</b>", L"123", "first closing tag goes with the outer tag"},
      {L"<b x</b>tail", L"", "opening tag without '>' runs to the end"},
      {L"<q a>x</q>y>z", L"xy>z", "'>' searched after the closing tag is gone"},
      {L"<q a</q>b>z", L"z", "'>' found after the removed closing tag"},
      {L"< x>t</>", L"t", "empty tag name"},
      {L"1 < 2", L"1 < 2", "no closing tag: left as it is"},
      {L"a<b", L"a<b", "no space after '<': left as it is"},
      {L"<<b x>y</b>", L"<y", "the first '<' is skipped, the next one is a tag"},
      {L"x<i a>y</i>", L"xy", "text before a tag is kept"},
      {L"if a<b and <i c>d</i>", L"if a<b and d", "skipped '<' keeps its text, later tag still handled"},
      {L"", L"", "empty"},
  };
  // The row's `why` is streamed into each failure so that the broken row can be identified.
  for (const Case& c : cases) EXPECT_EQ(Clean(c.input), c.expected) << c.why;
}

// A reference runs from "&#" to the first ';' within nine characters. Its digits are read like
// strtol in base 10: 0 removes the reference, a code up to 0x10FFFF outside the surrogates
// replaces it, and any other code is left in place and skipped. Decoded characters can combine
// with their neighbours into new references.
TEST(DecodeNumericReferences, Cases) {
  const Case cases[] = {
      {L"&#1055;&#1088;", L"\u041f\u0440", "two Cyrillic letters"},
      {L"a&#0;b", L"ab", "0 removes the reference"},
      {L"&#38;#65;", L"A", "a decoded '&' starts a new reference"},
      {L"&&#35;65;", L"A", "a decoded '#' joins the '&' before it"},
      {L"&#38;&#35;65;", L"A", "two decoded characters make a reference"},
      {L"&&#0;#65;", L"A", "a removed reference joins its neighbours"},
      {L"&#123456;", L"\U0001E240", "six digits: 9 characters in all"},
      {L"&#12345678;", L"&#12345678;", "10 characters: not decoded"},
      {L"&#65", L"&#65", "no ';'"},
      {L"&#65 and then a late;", L"&#65 and then a late;", "';' too far away"},
      {L"&#-65;", L"&#-65;", "negative"},
      {L"&#55357;", L"&#55357;", "surrogate"},
      {L"&#+65;&# 66;", L"AB", "sign and leading blank read like strtol"},
      {L"&#x41;", L"", "no digits read as 0"},
      {L"&#6x;", L"\u0006", "reading stops at the first non-digit"},
      {L"&#;", L"", "empty number is 0"},
      {L"&#1&#59;", L"\u0001", "the first ';' ends the reference, digits stop at '&'"},
      {L"&#", L"&#", "cut short"},
      {L"x&", L"x&", "lone '&' at the end"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.input), c.expected) << c.why;
}

// 20000 seven-character references, then a chained pair: a search restarting at the start after
// each replacement would take quadratic time on this reply.
TEST(DecodeNumericReferences, LongReplyOfReferencesDecodesWhole) {
  std::wstring reply;
  for (int i = 0; i < 20000; ++i) reply += L"&#1088;";
  reply += L"&#38;#65;";
  const std::wstring decoded = Decode(reply);
  // Each "&#1088;" becomes one character and "&#38;#65;" collapses to 'A': 20000 + 1.
  ASSERT_EQ(decoded.size(), 20001u);
  EXPECT_EQ(decoded.substr(0, 3), L"\u0440\u0440\u0440");
  EXPECT_EQ(decoded.back(), L'A');
}

TEST(CleanMessageText, ManyTagsAndBrokenTagsEnd) {
  std::wstring text;
  // Each repetition keeps ":)" from the emoticon tag, while " <b x <<<" has no closing tag and
  // stays; 5000 copies check that these unmatched '<' are left and the run ends.
  for (int i = 0; i < 5000; ++i) text += L"<ss type=\"smile\">:)</ss> <b x <<<";
  const std::wstring cleaned = Clean(text);
  std::wstring expected;
  for (int i = 0; i < 5000; ++i) expected += L":) <b x <<<";
  EXPECT_EQ(cleaned, expected);
}

// Random texts (naive::RandomText) over a small alphabet rich in the
// characters the rules look at, so that tags, broken tags, chained references
// and junctions are common.
TEST(CleanMessageText, AgreesWithTheStraightforwardVersion) {
  // A fixed seed gives the same random texts on every run, so a failure can be reproduced.
  std::mt19937 rng(20240611);
  // Dense markup characters: tags, broken tags, and closing tags formed anew
  // when a removal joins text (an empty name's "</>" is among them).
  for (const wchar_t* alphabet : {L"<</>  ab>&;", L"<</> a>", L"<</>>  aab"}) {
    for (int i = 0; i < 100000; ++i) {
      // Up to 40 characters keeps the quadratic yardstick cheap across 300000 texts (three
      // alphabets of 100000).
      std::wstring text = naive::RandomText(rng, alphabet, 40);
      std::wstring expected = text;
      naive::CleanMessageText(expected);
      // Each character is narrowed to char for the message; the alphabets are ASCII.
      ASSERT_EQ(Clean(text), expected) << "input: " << std::string(text.begin(), text.end());
    }
  }
  // Long names take a different path: texts pieced together from a few long
  // names, their tags, and loose markup characters.
  for (int i = 0; i < 20000; ++i) {
    // Each name is a random prefix that may hold '<', '>' or '/', followed by a long run of 'a',
    // so names are long and can contain markup.
    const std::wstring names[] = {
        naive::RandomText(rng, L"a<>", 40) + L"<>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        naive::RandomText(rng, L"<>/a", 40) + L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
    std::wstring text;
    // k starts anywhere from 0 to 7 and the loop runs down to 0, giving one to eight pieces.
    for (int k = rng() % 8; k >= 0; --k) {
      const std::wstring& name = names[rng() % 2];
      // cut is below name.size(), so in case 3 substr(cut) keeps at least the last character.
      const std::size_t cut = rng() % name.size();
      switch (rng() % 5) {
        case 0:
          // An opening tag with no closing tag yet; a later piece may supply one.
          text += L"<" + name + L" ";
          break;
        case 1:
          text += L"</" + name + L">";
          break;
        case 2:
          // A closing tag cut short, which later text or a removal may complete.
          text += L"</" + name.substr(0, cut);
          break;
        // The inner tag's removal joins the halves into a closing tag.
        case 3:
          // Traced: "<q x><N </P</q>S>" loses "</q>" and then "<q x>", leaving "<N </PS>", where P
          // followed by S spells N.
          text += L"<q x><" + name + L" </" + name.substr(0, cut) + L"</q>" + name.substr(cut) + L">";
          break;
        default:
          // Loose markup of up to six characters between pieces.
          text += naive::RandomText(rng, L"<</> a>", 6);
      }
    }
    std::wstring expected = text;
    naive::CleanMessageText(expected);
    ASSERT_EQ(Clean(text), expected) << "input: " << std::string(text.begin(), text.end());
  }
}

TEST(DecodeNumericReferences, AgreesWithTheStraightforwardVersion) {
  std::mt19937 rng(20240612);
  for (int i = 0; i < 200000; ++i) {
    // Only reference characters, digits, '-' and space, so chained, zero, negative and overlong
    // references are common in texts of up to 24 characters.
    std::wstring text = naive::RandomText(rng, L"&&##;;0335869- ", 24);
    std::wstring expected = text;
    naive::DecodeNumericReferences(expected);
    ASSERT_EQ(Decode(text), expected) << "input: " << std::string(text.begin(), text.end());
  }
}

}  // namespace
