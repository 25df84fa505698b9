#include "skype/chat_pipeline.h"

#include <gtest/gtest.h>

#include "tests/skype/core_fixture.h"

namespace {

using skype::ChatMessage;
using skype_test::LinkCore;
using Commands = std::vector<std::string>;

// A pipeline with both hooks recording what they receive.
struct Chat : LinkCore {
  explicit Chat(std::size_t messageLimit = 10000)
      : LinkCore({.messageLimit = messageLimit, .placeholderWait = std::chrono::milliseconds(0)}) {
    state.SetCurrentUserHandle(L"me");
    chat.SetIncomingHook([this](const ChatMessage& m) { incoming.push_back(m); });
    chat.SetOutgoingHook([this](const ChatMessage& m) { outgoing.push_back(m); });
  }
  // The client's answers to the four detail queries of message `id`.
  void Details(int id, const std::wstring& from, const std::wstring& body) {
    const std::wstring prefix = L"CHATMESSAGE " + std::to_wstring(id) + L" ";
    Feed({prefix + L"TIMESTAMP 1700000000", prefix + L"CHATNAME #me/$bob;0123",
          prefix + L"FROM_HANDLE " + from, prefix + L"BODY " + body});
  }
  int State(int id) { return chat.Message(id).value().state; }

  std::vector<ChatMessage> incoming;
  std::vector<ChatMessage> outgoing;
};

TEST(ChatPipeline, IncomingMessageIsQueriedAndHandedOnOnce) {
  Chat c;
  EXPECT_EQ(c.Feed(L"CHATMESSAGE 7 STATUS RECEIVED"),
            (Commands{"GET CHATMESSAGE 7 TIMESTAMP", "GET CHATMESSAGE 7 CHATNAME",
                      "GET CHATMESSAGE 7 FROM_HANDLE", "GET CHATMESSAGE 7 BODY"}));
  // A second status while the details are on their way changes nothing.
  EXPECT_TRUE(c.Feed(L"CHATMESSAGE 7 STATUS READ").empty());
  c.Details(7, L"bob", L"Hola, ¿qué tal?  ");
  ASSERT_EQ(c.incoming.size(), 1u);
  const ChatMessage& m = c.incoming[0];
  EXPECT_EQ(m.messageId, 7);
  EXPECT_EQ(m.body, L"Hola, ¿qué tal?  ");
  EXPECT_FALSE(m.outgoing);
  EXPECT_EQ(m.fromHandle, L"bob");
  EXPECT_EQ(m.partner, L"bob");
  EXPECT_EQ(m.chatName, L"#me/$bob;0123");
  EXPECT_EQ(m.timestamp, 1700000000);
  EXPECT_EQ(c.State(7), skype::kMessageHandedOn);
  // Later status changes of a handed-on message are ignored.
  EXPECT_TRUE(c.Feed({L"CHATMESSAGE 7 STATUS READ", L"CHATMESSAGE 7 BODY again"}).empty());
  EXPECT_EQ(c.incoming.size(), 1u);
  EXPECT_TRUE(c.outgoing.empty());
}

TEST(ChatPipeline, OwnMessageThenTheEchoOfOurEditIsDropped) {
  Chat c;
  c.Feed(L"CHATMESSAGE 8 STATUS SENDING");
  c.Details(8, L"me", L"Hello");
  ASSERT_EQ(c.outgoing.size(), 1u);
  EXPECT_TRUE(c.outgoing[0].outgoing);

  // The translation writes the message back; its echo must not come round again.
  c.chat.AddOwnText(L"Hello\r\nHallo");
  EXPECT_TRUE(c.chat.EditMessage(8, L"Hello\r\nHallo"));
  EXPECT_EQ(c.sink.Take(), Commands{"SET CHATMESSAGE 8 BODY Hello\r\nHallo"});
  EXPECT_EQ(c.Feed(L"CHATMESSAGE 8 EDITED_TIMESTAMP 1700000005"), Commands{"GET CHATMESSAGE 8 BODY"});
  c.Feed(L"CHATMESSAGE 8 BODY Hello\r\nHallo");
  EXPECT_EQ(c.outgoing.size(), 1u);
  EXPECT_TRUE(c.chat.OwnTexts().Entries().empty());

  // A message the user types that we did not write is handed on.
  c.Feed(L"CHATMESSAGE 9 STATUS SENT");
  c.Details(9, L"me", L"Bye");
  EXPECT_EQ(c.outgoing.size(), 2u);
}

TEST(ChatPipeline, SendersEditIsHandedOnAgainOnlyWhenChanged) {
  Chat c;
  c.Feed(L"CHATMESSAGE 10 STATUS RECEIVED");
  c.Details(10, L"bob", L"Hola");
  ASSERT_EQ(c.incoming.size(), 1u);

  c.Feed({L"CHATMESSAGE 10 EDITED_TIMESTAMP 1", L"CHATMESSAGE 10 BODY Hola"});
  EXPECT_EQ(c.incoming.size(), 1u);
  EXPECT_EQ(c.State(10), skype::kMessageFinished);

  c.Feed({L"CHATMESSAGE 10 EDITED_TIMESTAMP 2", L"CHATMESSAGE 10 BODY Hola amigo"});
  ASSERT_EQ(c.incoming.size(), 2u);
  EXPECT_EQ(c.incoming[1].body, L"Hola amigo");
}

TEST(ChatPipeline, PlaceholderBody) {
  const std::wstring placeholder = L"CHATMESSAGE 11 BODY Crypting message...";
  {
    SCOPED_TRACE("on first reading the message is given up");
    Chat c;
    c.Feed(L"CHATMESSAGE 11 STATUS RECEIVED");
    c.Details(11, L"bob", L"Crypting message...");
    EXPECT_TRUE(c.incoming.empty());
    EXPECT_EQ(c.State(11), skype::kMessageFinished);
  }
  {
    SCOPED_TRACE("after an edit it is read again until the real body comes");
    Chat c;
    c.Feed(L"CHATMESSAGE 11 STATUS RECEIVED");
    c.Details(11, L"bob", L"Hola");
    c.Feed(L"CHATMESSAGE 11 EDITED_TIMESTAMP 1");
    EXPECT_EQ(c.Feed(placeholder), Commands{"GET CHATMESSAGE 11 BODY"});
    EXPECT_EQ(c.Feed(placeholder), Commands{"GET CHATMESSAGE 11 BODY"});
    c.Feed(L"CHATMESSAGE 11 BODY Hola de nuevo");
    ASSERT_EQ(c.incoming.size(), 2u);
    EXPECT_EQ(c.incoming[1].body, L"Hola de nuevo");
  }
  {
    SCOPED_TRACE("re-reading is bounded");
    Chat c;
    c.Feed(L"CHATMESSAGE 11 STATUS RECEIVED");
    c.Details(11, L"bob", L"Hola");
    c.Feed(L"CHATMESSAGE 11 EDITED_TIMESTAMP 1");
    int rereads = 0;
    for (int i = 0; i < 20; ++i) rereads += static_cast<int>(c.Feed(placeholder).size());
    EXPECT_EQ(rereads, 9);
    EXPECT_EQ(c.State(11), skype::kMessageFinished);
  }
  {
    SCOPED_TRACE("the user's own placeholder is never waited for");
    Chat c;
    c.Feed(L"CHATMESSAGE 12 STATUS SENDING");
    c.Details(12, L"me", L"Crypting message...");
    EXPECT_TRUE(c.outgoing.empty());
    EXPECT_EQ(c.State(12), skype::kMessageFinished);
  }
}

TEST(ChatPipeline, PartnerIsTheOtherPartyOfTheChatName) {
  struct Case {
    std::wstring me, chatName, partner;
  } cases[] = {
      {L"alice", L"#alice/$bob;0123", L"bob"},
      {L"bob", L"#alice/$bob;0123", L"alice"},
      {L"alice", L"#alice/bob", L""},   // no "/$": not a dialog name
      {L"alice", L"#alice/$bob", L""},  // no ";"
  };
  for (const Case& k : cases) {
    Chat c;
    c.state.SetCurrentUserHandle(k.me);
    c.Feed({L"CHATMESSAGE 1 STATUS RECEIVED", L"CHATMESSAGE 1 CHATNAME " + k.chatName});
    EXPECT_EQ(c.chat.Message(1)->partner, k.partner) << std::string(k.chatName.begin(), k.chatName.end());
    EXPECT_EQ(c.chat.Message(1)->chatName, k.chatName);
  }
}

// A clock the test moves by hand.
struct FakeClock {
  skype::OwnTextList::Clock::time_point now{std::chrono::hours(1000)};
  skype::OwnTextList::ClockFunction Function() {
    return [this] { return now; };
  }
};

TEST(ChatPipeline, OwnTextListForgetsTheTenOldestWhenAnEchoIsFound) {
  FakeClock clock;
  skype::OwnTextList list(clock.Function());
  for (int i = 0; i < 12; ++i) list.AddOwnText(L"stale " + std::to_wstring(i));
  list.AddOwnText(L"Hallo Welt");
  // Every entry "contains" an empty body; it is never an echo and takes nothing.
  EXPECT_FALSE(list.RemoveEcho(L""));
  EXPECT_FALSE(list.ContainsEchoAndTrim(L""));
  clock.now += std::chrono::minutes(2);
  EXPECT_FALSE(list.RemoveEcho(L"nothing like it"));
  EXPECT_EQ(list.Entries().size(), 13u);
  EXPECT_TRUE(list.RemoveEcho(L"Welt"));  // a substring of an entry counts
  EXPECT_EQ(list.Entries(), (std::deque<std::wstring>{L"stale 10", L"stale 11"}));

  // The hook's variant keeps the entry but trims all the same.
  clock.now += std::chrono::minutes(2);
  for (int i = 0; i < 10; ++i) list.AddOwnText(L"more " + std::to_wstring(i));
  clock.now += std::chrono::minutes(2);
  EXPECT_TRUE(list.ContainsEchoAndTrim(L"more 9"));
  EXPECT_EQ(list.Entries().size(), 2u);
  EXPECT_EQ(list.Entries().back(), L"more 9");
}

// A broadcast writes one text per member, and the members' chats open one by
// one: the last echoes come many trims after their texts were added.
TEST(ChatPipeline, OwnTextListKeepsTextsYoungerThanAMinute) {
  FakeClock clock;
  skype::OwnTextList list(clock.Function());
  for (int i = 0; i < 5; ++i) list.AddOwnText(L"old " + std::to_wstring(i));
  clock.now += std::chrono::seconds(61);
  for (int member = 0; member < 30; ++member) list.AddOwnText(L"News for member " + std::to_wstring(member));
  clock.now += std::chrono::seconds(59);
  for (int member = 0; member < 30; ++member)
    EXPECT_TRUE(list.RemoveEcho(L"News for member " + std::to_wstring(member))) << member;
  // The five old ones went with the first trim; nothing younger did.
  EXPECT_TRUE(list.Entries().empty());

  // Once a minute has passed, the trim takes the ten oldest again.
  for (int i = 0; i < 15; ++i) list.AddOwnText(L"text " + std::to_wstring(i));
  clock.now += std::chrono::seconds(60);
  list.AddOwnText(L"fresh");
  EXPECT_FALSE(list.ContainsEchoAndTrim(L"unknown"));
  const auto left = list.Entries();
  ASSERT_EQ(left.size(), 6u);
  EXPECT_EQ(left.front(), L"text 10");
  EXPECT_EQ(left.back(), L"fresh");
}

// With "hide the original" in new-message mode the program empties the typed
// message and posts the translation. The client reports the emptied message
// with an empty body: that must neither reach the outgoing hook nor use up the
// translation's entry, whose echo would then be translated again.
TEST(ChatPipeline, EmptiedOwnMessageIsNoEchoAndNoNewWork) {
  for (const wchar_t* emptyBody : {L"CHATMESSAGE 8 BODY ", L"CHATMESSAGE 8 BODY"}) {
    Chat c;
    c.Feed(L"CHATMESSAGE 8 STATUS SENT");
    c.Details(8, L"me", L"Hello");
    ASSERT_EQ(c.outgoing.size(), 1u);

    c.chat.EditMessage(8, L"");
    c.chat.AddOwnText(L"Hallo");
    c.chat.SendChatMessage(L"#me/$bob;0123", L"Hallo");
    c.Feed({L"CHATMESSAGE 8 EDITED_TIMESTAMP 1700000005", emptyBody});
    EXPECT_EQ(c.outgoing.size(), 1u);
    EXPECT_EQ(c.chat.OwnTexts().Entries(), std::deque<std::wstring>{L"Hallo"});

    c.Feed(L"CHATMESSAGE 9 STATUS SENDING");
    c.Details(9, L"me", L"Hallo");
    EXPECT_EQ(c.outgoing.size(), 1u);  // the translation's echo
    EXPECT_TRUE(c.chat.OwnTexts().Entries().empty());
  }
}

TEST(ChatPipeline, MessageTableKeepsOnlyTheNewestRecords) {
  Chat c(3);
  for (int id = 1; id <= 5; ++id) c.Feed(L"CHATMESSAGE " + std::to_wstring(id) + L" STATUS RECEIVED");
  EXPECT_EQ(c.chat.MessageCount(), 3u);
  EXPECT_EQ(c.chat.FindMessage(1), -1);
  EXPECT_EQ(c.chat.FindMessage(5), 2);
  EXPECT_EQ(c.chat.FindMessage(3), 0);
  // The answers for a message that is still being filled in find their record.
  c.Details(5, L"bob", L"Hola");
  EXPECT_EQ(c.incoming.size(), 1u);
}

TEST(ChatPipeline, CommandsTravelAsUtf8) {
  Chat c;
  c.chat.EditMessage(-3, L"Grüße");
  c.chat.SendChatMessage(L"#me/$bob;1", L"日本語");
  EXPECT_EQ(c.sink.Take(), (Commands{"SET CHATMESSAGE -3 BODY Gr\xC3\xBC\xC3\x9F"
                                     "e",
                                     "CHATMESSAGE #me/$bob;1 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}));
}

}  // namespace
