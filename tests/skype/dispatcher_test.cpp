/*
 * Tests the dispatcher by feeding text lines into a LinkCore, where the dispatcher, contact book,
 * chat pipeline and link state share one recording sink, and comparing the commands recorded
 * against the ones expected. Most cases are rows of a table: setup lines, one line under test, the
 * exact commands it must send and an optional check of state afterwards, each row run on a fresh
 * core so no row sees another's contacts, groups or calls. Two further tests check that a PONG
 * moves the link's pong clock and that a list of malformed lines sends nothing and leaves
 * contacts, messages and the current call as they were.
 */
#include "skype/dispatcher.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/skype/core_fixture.h"

namespace {

using skype::Group;
using skype_test::LinkCore;
using Commands = std::vector<std::string>;

struct Row {
  // Passed to SCOPED_TRACE, so a failing row names itself in the test output.
  const char* pins;                      // the behaviour this row holds in place
  // Feed returns and clears what the sink recorded, so these commands never reach the comparison
  // with `sent`.
  std::vector<std::wstring> setup;       // lines fed first; their commands are ignored
  std::wstring line;                     // the line under test
  Commands sent;                         // exactly what it sends, in order
  // nullptr means the row checks only the commands sent.
  std::function<void(LinkCore&)> check;  // state afterwards (optional)
};

// Copies the member list so it can be compared with a vector literal in EXPECT_EQ.
std::vector<std::wstring> Users(const Group& group) { return group.users; }

// Each `sent` is compared as a whole vector, so order matters as well as content: the four
// chat-message queries must come as timestamp, chat name, sender, body.
const Row kRows[] = {
    {"a chat-message line goes to the pipeline, whichever of the two keywords",
     {},
     L"MESSAGE 5 STATUS RECEIVED",
     {"GET CHATMESSAGE 5 TIMESTAMP", "GET CHATMESSAGE 5 CHATNAME", "GET CHATMESSAGE 5 FROM_HANDLE",
      "GET CHATMESSAGE 5 BODY"},
     nullptr},
    {"the signed-in user's handle is the whole rest",
     {},
     L"CURRENTUSERHANDLE alice",
     {},
     [](LinkCore& c) { EXPECT_EQ(c.state.CurrentUserHandle(), L"alice"); }},
    {"a handle line without a value leaves the handle unknown",
     {},
     L"CURRENTUSERHANDLE",
     {},
     [](LinkCore& c) { EXPECT_FALSE(c.state.HasCurrentUserHandle()); }},
    {"status lines are taken and ignored", {}, L"USERSTATUS ONLINE", {}, nullptr},
    {"friends before any group list make one ALL_FRIENDS group",
     {},
     L"USERS bob, carol",
     {"GET USER bob FULLNAME", "GET USER carol FULLNAME"},
     [](LinkCore& c) {
       const auto groups = c.contacts.Groups();
       ASSERT_EQ(groups.size(), 1u);
       EXPECT_EQ(groups[0].type, L"ALL_FRIENDS");
       // The group did not come from a GROUPS line, so it carries skype::kMadeUpGroupId rather
       // than a server id.
       EXPECT_EQ(groups[0].id, skype::kMadeUpGroupId);
       EXPECT_EQ(Users(groups[0]), (std::vector<std::wstring>{L"bob", L"carol"}));
       EXPECT_EQ(c.contacts.Contacts().size(), 2u);
       EXPECT_FALSE(c.contacts.SearchPending());
     }},
    {"a repeated friends list asks only about new friends and replaces the first group's members",
     {L"USERS bob, carol"},
     L"USERS carol dave",
     {"GET USER dave FULLNAME"},
     [](LinkCore& c) {
       // bob leaves the group but stays a contact: bob and carol from setup plus dave make three
       // contacts.
       EXPECT_EQ(Users(c.contacts.Groups()[0]), (std::vector<std::wstring>{L"carol", L"dave"}));
       EXPECT_EQ(c.contacts.Contacts().size(), 3u);
     }},
    {"an empty friends line without a value invents no friend",
     {},
     L"USERS",
     {},
     [](LinkCore& c) { EXPECT_TRUE(c.contacts.Contacts().empty()); }},
    {"a full name keeps its spaces and is followed by the language query",
     {L"USERS bob"},
     L"USER bob FULLNAME Bob  de la Cruz",
     {"GET USER bob LANGUAGE"},
     [](LinkCore& c) {
       // A copy, so the checks below read the contact as it was after the line.
       const auto bob = c.contacts.Contacts()[0];
       EXPECT_EQ(bob.fullName, L"Bob  de la Cruz");
       EXPECT_TRUE(bob.detailsKnown);
     }},
    {"a full name of an unknown user still asks for the language",
     {},
     L"USER zed FULLNAME Zed",
     {"GET USER zed LANGUAGE"},
     [](LinkCore& c) { EXPECT_TRUE(c.contacts.Contacts().empty()); }},
    {"the language code is the first word of the value",
     {L"USERS bob"},
     L"USER bob LANGUAGE de German",
     {},
     [](LinkCore& c) { EXPECT_EQ(c.contacts.Contacts()[0].language, L"de"); }},
    {"an empty language value means English",
     {L"USERS bob"},
     L"USER bob LANGUAGE ",
     {},
     [](LinkCore& c) {
       EXPECT_EQ(c.contacts.Contacts()[0].language, L"en");
       // An empty language still marks the contact's details as known.
       EXPECT_TRUE(c.contacts.Contacts()[0].detailsKnown);
     }},
    {"a one-letter language value means English",
     {L"USERS bob"},
     L"USER bob LANGUAGE x",
     {},
     [](LinkCore& c) { EXPECT_EQ(c.contacts.Contacts()[0].language, L"en"); }},
    {"an authorisation change re-reads the groups",
     {},
     L"USER bob ISAUTHORIZED TRUE",
     {"SEARCH GROUPS ALL"},
     nullptr},
    {"a group list replaces the table and asks type and name of each",
     {L"USERS bob"},
     L"GROUPS 5, 7",
     {"GET GROUP 5 TYPE", "GET GROUP 5 DISPLAYNAME", "GET GROUP 7 TYPE", "GET GROUP 7 DISPLAYNAME"},
     [](LinkCore& c) {
       const auto groups = c.contacts.Groups();
       ASSERT_EQ(groups.size(), 2u);
       EXPECT_EQ(groups[0].id, 5);
       // The table from setup (the made-up ALL_FRIENDS group) is gone, and group 5 has no members
       // until a GROUP 5 USERS line arrives.
       EXPECT_TRUE(groups[0].users.empty());
     }},
    {"a group's display name is the whole rest of the line",
     {L"GROUPS 5"},
     L"GROUP 5 DISPLAYNAME My friends, old",
     {},
     [](LinkCore& c) { EXPECT_EQ(c.contacts.Groups()[0].displayName, L"My friends, old"); }},
    {"a known group type asks for the members",
     {L"GROUPS 5"},
     L"GROUP 5 TYPE CUSTOM_GROUP",
     {"GET GROUP 5 USERS"},
     [](LinkCore& c) { EXPECT_EQ(c.contacts.Groups()[0].type, L"CUSTOM_GROUP"); }},
    {"another group type is kept without asking for members",
     {L"GROUPS 5"},
     L"GROUP 5 TYPE SHARED_GROUP",
     {},
     [](LinkCore& c) { EXPECT_EQ(c.contacts.Groups()[0].type, L"SHARED_GROUP"); }},
    {"group members replace the list; unknown ones become contacts",
     {L"USERS bob", L"GROUPS 5, 7", L"GROUP 7 USERS old"},
     L"GROUP 7 USERS bob, dave",
     {"GET USER dave FULLNAME"},
     [](LinkCore& c) {
       EXPECT_EQ(Users(c.contacts.Groups()[1]), (std::vector<std::wstring>{L"bob", L"dave"}));
       // Contacts are bob (0), old (1) from the setup's GROUP 7 USERS line, then dave, so dave is
       // found at index 2.
       EXPECT_EQ(c.contacts.FindContact(L"dave"), 2);
     }},
    {"members of a group not in the table join the first group",
     {L"GROUPS 5", L"GROUP 5 USERS bob"},
     L"GROUP 9 USERS carol",
     {"GET USER carol FULLNAME"},
     [](LinkCore& c) {
       // Group 9 is unknown, so carol is appended after bob in group 5, the first group.
       EXPECT_EQ(Users(c.contacts.Groups()[0]), (std::vector<std::wstring>{L"bob", L"carol"}));
     }},
    {"a dialog chat with nobody waiting sends nothing",
     {L"USERS bob"},
     L"CHAT #me/$bob;1 STATUS DIALOG",
     {},
     nullptr},
    {"chat activity asks for the chat's messages",
     {},
     L"CHAT #me/$bob;1 ACTIVITY_TIMESTAMP 1700000000",
     {"GET CHAT #me/$bob;1 CHATMESSAGES"},
     nullptr},
    {"of a message list only the first id is asked about",
     {},
     L"CHAT #me/$bob;1 CHATMESSAGES 12, 13",
     {"GET CHATMESSAGE 12 STATUS"},
     nullptr},
    {"a first message id already known is not asked about",
     {L"CHATMESSAGE 12 STATUS SENT"},
     L"CHAT #me/$bob;1 CHATMESSAGES 12, 13",
     {},
     nullptr},
    {"member counts are kept per chat and updated",
     {L"CHAT c MEMBERS a b c"},
     L"CHAT c MEMBERS a b",
     {},
     [](LinkCore& c) {
       // The count is the number of words after MEMBERS: "a b c" gives 3, then "a b" replaces it
       // with 2 under the same chat name, leaving one entry.
       EXPECT_EQ(c.dispatcher.ChatMemberCounts(), (std::vector<std::pair<std::wstring, int>>{{L"c", 2}}));
     }},
    {"a call list takes its first id",
     {},
     L"CALLS 44, 45",
     {"GET CALL 44 STATUS"},
     [](LinkCore& c) { EXPECT_EQ(c.dispatcher.CurrentCallId(), L"44"); }},
    {"a finished call clears the current call",
     {L"CALLS 44"},
     L"CALL 44 STATUS FINISHED",
     {},
     [](LinkCore& c) { EXPECT_EQ(c.dispatcher.CurrentCallId(), L""); }},
    {"a ringing call becomes the current call",
     {},
     L"CALL 46 STATUS RINGING",
     {},
     [](LinkCore& c) { EXPECT_EQ(c.dispatcher.CurrentCallId(), L"46"); }},
    {"other call properties change nothing",
     {L"CALLS 44"},
     L"CALL 44 DURATION 12",
     {},
     [](LinkCore& c) { EXPECT_EQ(c.dispatcher.CurrentCallId(), L"44"); }},
};

TEST(Dispatcher, KeywordTable) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pins);
    // A new core per row keeps contacts, groups and the current call from leaking between rows.
    LinkCore core;
    core.Feed(row.setup);
    // Exact equality, so any extra, missing or reordered command fails the row.
    EXPECT_EQ(core.Feed(row.line), row.sent);
    if (row.check) row.check(core);
  }
}

TEST(Dispatcher, PongKeepsTheLinkAlive) {
  LinkCore core;
  // A clock left long ago, as after a quiet spell: only the PONG can move it.
  const skype::LinkClock::time_point longAgo = skype::LinkClock::now() - std::chrono::hours(1);
  // Pushing the pong clock an hour back means LastPong can only reach `before` if the PONG line
  // sets it.
  core.state.NotePong(longAgo);
  // Taken before the PONG is fed, so LastPong() >= before shows the clock was set at dispatch
  // time.
  const skype::LinkClock::time_point before = skype::LinkClock::now();
  EXPECT_TRUE(core.Feed(L"PONG").empty());  // a PONG with no rest
  EXPECT_GE(core.state.LastPong(), before);
}

TEST(Dispatcher, IgnoresMalformedLines) {
  LinkCore core;
  // One contact and one group exist first, so a bad line that adds, drops or alters them shows in
  // the checks at the end.
  core.Feed({L"USERS bob", L"GROUPS 5"});
  const auto contactsBefore = core.contacts.Contacts().size();
  // Empty and blank lines, a lower-case keyword, lines cut short, non-numeric ids, a message id
  // too large for a 32-bit int, 100000 commas and a name holding a replacement character.
  const std::wstring bad[] = {
      L"",
      L" ",
      L"NOSUCHKEYWORD 1 2 3",
      L"users bob",
      L"USER",
      L"USER bob",
      L"GROUP 5",
      L"GROUP x TYPE ALL_FRIENDS",
      L"GROUP 5 TYPE",
      L"GROUP 5 DISPLAYNAME",
      L"CHAT a b",
      L"CALLS",
      L"CALLS ",
      L"CALL 1 STATUS",
      L"CHATMESSAGE abc STATUS RECEIVED",
      L"CHATMESSAGE",
      L"GROUPS x",
      L"CHAT c CHATMESSAGES x",
      L"CHATMESSAGE 99999999999 STATUS RECEIVED",
      std::wstring(100000, L','),
      std::wstring(L"USER bob FULLNAME ") + wchar_t(0xFFFD),
  };
  for (const std::wstring& line : bad) {
    // Only the first 40 characters are traced, each narrowed to char, so the 100000-comma line
    // does not flood the output.
    SCOPED_TRACE(std::string(line.begin(), line.begin() + std::min<std::size_t>(line.size(), 40)));
    const Commands sent = core.Feed(line);
    // Only the full-name line of a known user may ask for the language.
    if (line.starts_with(L"USER bob FULLNAME"))
      EXPECT_EQ(sent, Commands{"GET USER bob LANGUAGE"});
    else
      EXPECT_TRUE(sent.empty());
  }
  // The full-name line only changes bob's name, so the contact count must not move.
  EXPECT_EQ(core.contacts.Contacts().size(), contactsBefore);
  EXPECT_EQ(core.contacts.Groups().size(), 0u);  // "GROUPS x" emptied the table
  // None of the malformed chat-message lines may have stored a message.
  EXPECT_EQ(core.chat.MessageCount(), 0u);
  // Neither "CALLS" without an id nor a STATUS without a value may set a current call.
  EXPECT_EQ(core.dispatcher.CurrentCallId(), L"");
}

}  // namespace
