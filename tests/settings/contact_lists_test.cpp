/*
 * Checks how comma-separated contact lists are read and written: ContactPairList holds key|value
 * pairs and RobotUserList plain handles. Each test builds a list from text, inspects the parsed
 * entries, then writes it back with ToText. ToText emits the entries in reverse order, so a text
 * returns to its first form only after two saves.
 */
#include "settings/contact_lists.h"

#include <gtest/gtest.h>

namespace {

using settings::ContactPairList;
using settings::RobotUserList;
using Pairs = std::vector<ContactPairList::Pair>;

TEST(ContactPairList, ParseAndWrite) {
  struct Case {
    std::wstring text;
    Pairs pairs;
    std::wstring written;
    const char* why;
  };
  // In the first case bob has no value part and gets 00, the empty piece between the commas is
  // skipped, and carol's third part x is dropped. ToText then writes carol, bob, alice, the
  // reverse of reading order.
  const Case cases[] = {
      {L"alice|fr,bob,,carol|de|x",
       {{L"alice", L"fr"}, {L"bob", L"00"}, {L"carol", L"de"}},
       L"carol|de,bob|00,alice|fr",
       "lone key gets 00, empty entries and third parts dropped"},
      {L"alice|de,,bob", {{L"alice", L"de"}, {L"bob", L"00"}}, L"bob|00,alice|de", "double comma"},
      {L"alice|de,alice|fr", {{L"alice", L"de"}}, L"alice|de", "a later duplicate key is ignored"},
      {L"alice |de \t,bob|",
       {{L"alice", L"de"}, {L"bob", L"00"}},
       L"bob|00,alice|de",
       "trailing blanks trimmed from entries and parts"},
      {L" alice|de", {{L" alice", L"de"}}, L" alice|de", "leading blanks stay"},
      {L"|de", {{L"de", L"00"}}, L"de|00", "an empty key part is dropped like any empty part"},
      {L"", {}, L"", "empty text, empty list"},
      {L", ,|,", {}, L"", "nothing but separators"},
  };
  for (const auto& c : cases) {
    const ContactPairList list(c.text);
    EXPECT_EQ(list.Pairs(), c.pairs) << c.why;
    EXPECT_EQ(list.ToText(), c.written) << c.why;
  }
}

TEST(ContactPairList, EverySaveReversesAndTwoSavesRestore) {
  const ContactPairList list(L"a|1,b|2,c|3");
  // One save of a|1,b|2,c|3 yields c|3,b|2,a|1, so once starts with c; saving once again reverses
  // that back to the original text.
  const ContactPairList once(list.ToText());
  EXPECT_EQ(once.ToText(), L"a|1,b|2,c|3");
  EXPECT_EQ(once.Pairs().front().first, L"c");
  EXPECT_EQ(ContactPairList(once.ToText()), list);
}

TEST(ContactPairList, AddFindRemove) {
  ContactPairList list(L"alice|fr");
  // For a key already present AddIfNew returns false and keeps the stored value, so alice stays
  // fr.
  EXPECT_FALSE(list.AddIfNew(L"alice", L"de"));
  EXPECT_TRUE(list.AddIfNew(L"bob", L"00"));
  ASSERT_NE(list.Find(L"alice"), nullptr);
  EXPECT_EQ(*list.Find(L"alice"), L"fr");
  EXPECT_TRUE(list.Remove(L"alice"));
  EXPECT_FALSE(list.Remove(L"alice"));
  EXPECT_EQ(list.Find(L"alice"), nullptr);
  EXPECT_EQ(list.ToText(), L"bob|00");
}

TEST(RobotUserList, ParseAndWrite) {
  const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
      {L"alice,bob,alice", {L"alice", L"bob"}},  // each handle once
      {L"alice,,bob  ,", {L"alice", L"bob"}},    // empty pieces and trailing blanks go
      {L" alice", {L" alice"}},                  // leading blanks stay
      {L"", {}},
  };
  for (const auto& [text, handles] : cases) EXPECT_EQ(RobotUserList(text).Handles(), handles) << text;

  RobotUserList list(L"alice,bob");
  EXPECT_EQ(list.ToText(), L"bob,alice");
  // alice is already present and is skipped; carol is added last, so it leads the reversed text.
  list.AddFromText(L"carol,alice");
  EXPECT_EQ(list.ToText(), L"carol,bob,alice");
  EXPECT_TRUE(list.Remove(L"bob"));
  EXPECT_FALSE(list.Add(L"carol"));
  EXPECT_EQ(list.ToText(), L"carol,alice");
}

}  // namespace
