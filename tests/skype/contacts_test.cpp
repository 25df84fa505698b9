#include "skype/contacts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/skype/core_fixture.h"

namespace {

using skype::Contact;
using skype::Group;
using skype::GroupPickerEntries;
using skype_test::LinkCore;
using Commands = std::vector<std::string>;
using namespace std::chrono_literals;

TEST(Contacts, LabelsForPickers) {
  EXPECT_EQ(skype::ContactLabel(Contact{L"bob", L"", L"", false}), L"bob");
  EXPECT_EQ(skype::ContactLabel(Contact{L"bob", L"Bob Smith", L"", true}), L"Bob Smith");

  const std::vector<std::wstring> twelve(12, L"x");
  const std::vector<Group> groups = {
      {5, L"Family", L"CUSTOM_GROUP", {}},  // named, no members: still listed, ( 0 )
      {1, L"", L"ALL_FRIENDS", twelve},     // unnamed friends group
      {2, L"", L"ONLINE_FRIENDS", {L"a", L"b"}},
      {3, L"", L"RECENTLY_CONTACTED_USERS", {L"a"}},  // unnamed other type: the type itself
      {4, L"", L"ALL_USERS", {}},                     // neither name nor members: left out
      {6, L"Work", L"ALL_FRIENDS", {L"a"}},           // a name wins over the type
  };
  const auto entries = GroupPickerEntries(groups);
  ASSERT_EQ(entries.size(), 5u);
  const std::pair<std::wstring, int> expected[] = {
      {L"Family ( 0 )", 0},         {L"All my friends ( 12 )", 1},
      {L"Online friends ( 2 )", 2}, {L"RECENTLY_CONTACTED_USERS ( 1 )", 3},
      {L"Work ( 1 )", 5},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].label, expected[i].first);
    EXPECT_EQ(entries[i].groupIndex, expected[i].second);
  }
}

TEST(Contacts, OpenChatWithSendsTheWaitingTextsWhenTheDialogOpens) {
  LinkCore core;
  core.state.SetCurrentUserHandle(L"me");
  core.Feed({L"USERS bob, carol", L"USER carol FULLNAME Carol King"});
  EXPECT_EQ(core.contacts.FindContact(L"carol"), 1);
  EXPECT_EQ(core.contacts.FindContact(L"Carol King"), -1);

  EXPECT_FALSE(core.contacts.OpenChatWith(L"", L"hi"));
  EXPECT_TRUE(core.sink.Take().empty());

  // Two texts before the dialog opens: both arrive, in order.
  EXPECT_TRUE(core.contacts.OpenChatWith(L"carol", L"first"));
  EXPECT_TRUE(core.contacts.OpenChatWith(L"carol", L"Hi Carol\r\nsecond line"));
  EXPECT_EQ(core.sink.Take(), (Commands{"CHAT CREATE carol", "CHAT CREATE carol"}));

  EXPECT_EQ(core.Feed(L"CHAT #me/$carol;abc STATUS DIALOG"),
            (Commands{"OPEN CHAT #me/$carol;abc", "CHATMESSAGE #me/$carol;abc first",
                      "OPEN CHAT #me/$carol;abc", "CHATMESSAGE #me/$carol;abc Hi Carol\r\nsecond line"}));
  EXPECT_EQ(core.chat.OwnTexts().Entries().back(), L"Hi Carol\r\nsecond line");
  // Nothing is left to send when the client reports the chat again.
  EXPECT_TRUE(core.Feed(L"CHAT #me/$carol;abc STATUS DIALOG").empty());

  // The contact may also be the chat's creator.
  core.contacts.OpenChatWith(L"bob", L"news");
  core.sink.Take();
  EXPECT_EQ(core.Feed(L"CHAT #bob/$me;x STATUS DIALOG"),
            (Commands{"OPEN CHAT #bob/$me;x", "CHATMESSAGE #bob/$me;x news"}));
}

// A text whose chat could not be asked for (no client) is reported as not
// sent and does not turn up later in a chat opened for another reason.
TEST(Contacts, ATextNotAskedForDoesNotWait) {
  LinkCore core;
  core.Feed({L"USERS bob"});
  core.sink.SetAccept(false);
  EXPECT_FALSE(core.contacts.OpenBroadcastChat(L"bob", L"lost"));
  core.sink.SetAccept(true);
  core.contacts.OpenChatWith(L"bob", L"later");
  core.sink.Take();
  EXPECT_EQ(core.Feed(L"CHAT #me/$bob;1 STATUS DIALOG"),
            (Commands{"OPEN CHAT #me/$bob;1", "CHATMESSAGE #me/$bob;1 later"}));
}

// A friend listed earlier whose full name is the chosen contact's handle must
// not receive the text meant for that contact.
TEST(Contacts, AFullNameEqualToAnotherHandleDoesNotRedirectAText) {
  LinkCore core;
  core.Feed({L"USERS zoe, alice", L"USER zoe FULLNAME alice", L"USER alice FULLNAME Alice Smith"});
  EXPECT_TRUE(core.contacts.OpenChatWith(L"alice", L"Happy birthday!"));
  EXPECT_EQ(core.sink.Take(), (Commands{"CHAT CREATE alice"}));
  EXPECT_TRUE(core.Feed(L"CHAT #me/$zoe;1 STATUS DIALOG").empty());
  EXPECT_EQ(core.Feed(L"CHAT #me/$alice;2 STATUS DIALOG"),
            (Commands{"OPEN CHAT #me/$alice;2", "CHATMESSAGE #me/$alice;2 Happy birthday!"}));
}

// A greeting and a broadcast to the same contact, both sent before the client
// confirms the chat, are both written into it, each in its own way.
TEST(Contacts, AGreetingAndABroadcastToOneContactBothArrive) {
  LinkCore core;
  core.Feed({L"USERS bob"});
  core.contacts.OpenChatWith(L"bob", L"Greetings");
  core.contacts.OpenBroadcastChat(L"bob", L"News for all");
  core.sink.Take();
  EXPECT_EQ(core.Feed(L"CHAT #me/$bob;1 STATUS DIALOG"),
            (Commands{"OPEN CHAT #me/$bob;1", "CHATMESSAGE #me/$bob;1 Greetings",
                      "CHATMESSAGE #me/$bob;1 News for all"}));
}

TEST(Contacts, BroadcastChatsAreNeverBroughtToTheFront) {
  LinkCore core;
  // "bob" is also someone else's full name: by handle, the text still goes to bob.
  core.Feed({L"USERS eve, bob", L"USER eve FULLNAME bob"});
  EXPECT_TRUE(core.contacts.OpenBroadcastChat(L"bob", L"Hi Bob"));
  EXPECT_TRUE(core.contacts.OpenBroadcastChat(L"eve", L"Hi Eve"));
  EXPECT_EQ(core.sink.Take(), (Commands{"CHAT CREATE bob", "CHAT CREATE eve"}));
  // However late the chat opens, only the text is written into it.
  EXPECT_EQ(core.Feed(L"CHAT #me/$bob;1 STATUS DIALOG"), (Commands{"CHATMESSAGE #me/$bob;1 Hi Bob"}));
  // A text the user sends to eve before her chat opens brings it to the front;
  // the broadcast's text still arrives first.
  core.contacts.OpenChatWith(L"eve", L"and one more");
  core.sink.Take();
  EXPECT_EQ(core.Feed(L"CHAT #me/$eve;2 STATUS DIALOG"),
            (Commands{"CHATMESSAGE #me/$eve;2 Hi Eve", "OPEN CHAT #me/$eve;2",
                      "CHATMESSAGE #me/$eve;2 and one more"}));
  EXPECT_FALSE(core.contacts.OpenBroadcastChat(L"", L"x"));
}

// A refresh empties the contact table while chats asked for are still opening.
TEST(Contacts, PendingTextsOutliveARefresh) {
  LinkCore core;
  core.Feed({L"USERS bob, carol"});
  core.contacts.OpenChatWith(L"bob", L"to bob");
  core.contacts.OpenBroadcastChat(L"carol", L"to carol");
  core.contacts.BeginRefresh();
  core.contacts.OpenBroadcastChat(L"dave", L"to dave");  // not listed at the moment
  core.sink.Take();

  // bob's chat opens before the friends are listed again, dave's and carol's after.
  EXPECT_EQ(core.Feed(L"CHAT #me/$bob;1 STATUS DIALOG"),
            (Commands{"OPEN CHAT #me/$bob;1", "CHATMESSAGE #me/$bob;1 to bob"}));
  core.Feed({L"USERS carol, dave"});
  EXPECT_EQ(core.Feed(L"CHAT #me/$carol;2 STATUS DIALOG"), (Commands{"CHATMESSAGE #me/$carol;2 to carol"}));
  EXPECT_EQ(core.Feed(L"CHAT #me/$dave;3 STATUS DIALOG"), (Commands{"CHATMESSAGE #me/$dave;3 to dave"}));
  // Each text went once.
  for (const char* chat : {"#me/$bob;1", "#me/$carol;2", "#me/$dave;3"})
    EXPECT_TRUE(
        core.Feed(L"CHAT " + std::wstring(chat, chat + std::strlen(chat)) + L" STATUS DIALOG").empty());
}

TEST(Contacts, RefreshWaitsForTheFriendsAndTheirDetails) {
  LinkCore core;
  core.Feed({L"USERS old"});
  core.contacts.BeginRefresh();
  EXPECT_TRUE(core.contacts.Contacts().empty());
  EXPECT_TRUE(core.contacts.SearchPending());
  EXPECT_FALSE(core.contacts.WaitForSearch(1ms));

  std::thread client([&] {
    core.dispatcher.Dispatch(L"USERS bob, carol");
    core.dispatcher.Dispatch(L"USER bob FULLNAME Bob");
    core.dispatcher.Dispatch(L"USER carol LANGUAGE fr French");
  });
  EXPECT_TRUE(core.contacts.WaitForSearch(10s));
  EXPECT_TRUE(core.contacts.WaitForDetails(10s));
  client.join();
  EXPECT_EQ(core.contacts.Contacts().size(), 2u);
}

TEST(Contacts, TablesAreCompleteOnlyWithTheLastGroupListAndTheRefreshsOwnFriendList) {
  LinkCore core;
  core.contacts.BeginRefresh();
  EXPECT_FALSE(core.contacts.GroupsPending());  // nothing asked for yet
  // Every authorisation notice asks for the groups again, and each answer
  // empties the group table: members of an earlier round do not count.
  const struct {
    const wchar_t* line;
    bool pending;  // after the line
  } steps[] = {
      {L"USER bob ISAUTHORIZED TRUE", true},
      {L"USER carol ISAUTHORIZED TRUE", true},
      {L"USERS bob, carol", true},
      {L"GROUPS 7, 8, 9", true},
      {L"GROUP 7 TYPE ALL_FRIENDS", true},
      {L"GROUP 8 TYPE CUSTOM_GROUP", true},
      {L"GROUP 9 TYPE RECENTLY_CONTACTED_USERS", true},  // members never asked for
      {L"GROUP 8 USERS", true},                          // an empty group is answered too
      {L"GROUP 7 USERS bob, carol", true},               // the second list is still to come
      {L"GROUPS 7, 8, 9", true},
      {L"GROUP 9 TYPE RECENTLY_CONTACTED_USERS", true},
      {L"GROUP 8 DISPLAYNAME Travel", true},
      {L"GROUP 8 USERS bob", true},
      {L"GROUP 7 USERS bob, carol", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    core.dispatcher.Dispatch(step.line);
    EXPECT_EQ(core.contacts.GroupsPending(), step.pending);
  }
  EXPECT_FALSE(core.contacts.WaitForTables(0ms));  // bob and carol have no details yet
  core.Feed({L"USER bob FULLNAME Bob", L"USER carol FULLNAME Carol", L"GROUPS 7", L"GROUP 7 USERS bob"});
  EXPECT_TRUE(core.contacts.WaitForTables(0ms));
  ASSERT_EQ(core.contacts.Groups().size(), 1u);  // the last list holds 7 alone
  EXPECT_EQ(core.contacts.Groups()[0].users, std::vector<std::wstring>{L"bob"});

  // Answers that never come are given up on once, not waited for at every refresh.
  core.sink.Take();
  core.Feed({L"USER bob ISAUTHORIZED TRUE", L"GROUPS 3", L"GROUP 3 TYPE CUSTOM_GROUP"});
  EXPECT_FALSE(core.contacts.WaitForTables(1ms));
  EXPECT_FALSE(core.contacts.GroupsPending());
  // A search the client refused is not waited for at all.
  core.sink.SetAccept(false);
  core.Feed(L"USER bob ISAUTHORIZED TRUE");
  EXPECT_FALSE(core.contacts.GroupsPending());
  core.sink.SetAccept(true);

  // A member list answering an earlier question, here of an empty group, ends
  // the search wait; the tables still wait for this refresh's own friend list.
  core.contacts.BeginRefresh();
  core.Feed(L"GROUP 3 USERS");
  EXPECT_FALSE(core.contacts.SearchPending());
  EXPECT_FALSE(core.contacts.WaitForTables(1ms));
  core.Feed({L"USERS bob", L"USER bob LANGUAGE de"});
  EXPECT_TRUE(core.contacts.WaitForTables(0ms));
}

TEST(Contacts, StoppingEndsEveryRefreshWaitAtOnce) {
  // Limits of an hour: only StopWaiting() lets this test finish.
  LinkCore core;
  core.contacts.BeginRefresh();
  core.Feed(L"USER bob ISAUTHORIZED TRUE");
  std::vector<bool> results;
  std::thread refresh([&] {
    results.push_back(core.contacts.WaitForSearch(1h));
    core.dispatcher.Dispatch(L"USERS bob");  // bob's details never come
    results.push_back(core.contacts.WaitForDetails(1h));
    results.push_back(core.contacts.WaitForTables(1h));
  });
  core.contacts.StopWaiting();
  refresh.join();
  EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(core.contacts.WaitForSearch(1h));  // and every later wait
}

// Readers on other threads get consistent copies while the receive thread
// writes; run under ThreadSanitizer this shows any unguarded access.
TEST(Contacts, ReadersAndTheReceiveThreadShareTheTables) {
  LinkCore core;
  std::atomic<bool> done{false};
  std::thread receiver([&] {
    for (int round = 0; round < 200; ++round) {
      const std::wstring n = std::to_wstring(round);
      core.dispatcher.Dispatch(L"USERS a" + n + L", b" + n);
      core.dispatcher.Dispatch(L"USER a" + n + L" FULLNAME Name " + n);
      core.dispatcher.Dispatch(L"GROUPS " + n);
      core.dispatcher.Dispatch(L"GROUP " + n + L" USERS a" + n);
      core.dispatcher.Dispatch(L"CHAT #me/$a" + n + L";1 STATUS DIALOG");
      core.dispatcher.Dispatch(L"CHATMESSAGE " + n + L" STATUS RECEIVED");
    }
    done = true;
  });
  std::thread window([&] {
    while (!done) {
      for (const Group& group : core.contacts.Groups()) GroupPickerEntries({group});
      for (const Contact& contact : core.contacts.Contacts()) skype::ContactLabel(contact);
      core.contacts.OpenChatWith(L"a1", L"hello");
      core.chat.AddOwnText(L"text");
      core.chat.FindMessage(3);
    }
  });
  receiver.join();
  window.join();
  EXPECT_EQ(core.contacts.Contacts().size(), 400u);
}

}  // namespace
