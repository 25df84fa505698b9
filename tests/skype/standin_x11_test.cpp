// The whole link (connection, dispatcher, chat pipeline, contacts) attached
// to the Python stand-in client on a real X server.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "skype/skype_link.h"
#include "tests/skype/link_fixture.h"
#include "tests/skype/standin.h"

namespace {

using namespace skype_test;
using skype::ChatMessage;

const char kScenario[] = R"({
  "me": {"handle": "me", "fullname": "Me Myself", "language": "en", "language_name": "English"},
  "friends": [
    {"handle": "bob", "fullname": "Bob Stone", "language": "de", "language_name": "German"},
    {"handle": "carol", "fullname": "Carol Ng", "language": "fr", "language_name": "French"},
    {"handle": "dave", "fullname": "", "language": "", "language_name": ""}
  ],
  "groups": [
    {"id": 7, "type": "ALL_FRIENDS", "displayname": ""},
    {"id": 8, "type": "CUSTOM_GROUP", "displayname": "Work mates", "users": ["bob", "dave"]},
    {"id": 9, "type": "CUSTOM_GROUP", "displayname": "Empty", "users": []}
  ],
  "sent_delay_ms": 20
})";

// What the two chat-message hooks were given.
class HookLog {
 public:
  void Install(skype::ChatPipeline& chat) {
    chat.SetIncomingHook([this](const ChatMessage& m) { Add(incoming_, m); });
    chat.SetOutgoingHook([this](const ChatMessage& m) { Add(outgoing_, m); });
  }
  std::vector<ChatMessage> WaitIncoming(std::size_t count) { return Wait(incoming_, count); }
  std::vector<ChatMessage> WaitOutgoing(std::size_t count) { return Wait(outgoing_, count); }

 private:
  void Add(std::vector<ChatMessage>& list, const ChatMessage& m) {
    {
      std::lock_guard lock(mutex_);
      list.push_back(m);
    }
    changed_.notify_all();
  }
  std::vector<ChatMessage> Wait(std::vector<ChatMessage>& list, std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return list.size() >= count; });
    return list;
  }
  std::mutex mutex_;  // guards incoming_, outgoing_
  std::condition_variable changed_;
  std::vector<ChatMessage> incoming_, outgoing_;
};

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

class StandInLink : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new XvfbServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // The stand-in is a Python process: on a busy machine it may take longer than
  // a fast tick to answer, and the link would then repeat its handshake. The
  // first attach does not wait for a tick, so a slower one costs nothing here.
  static skype::LinkTiming StandInTiming() {
    skype::LinkTiming timing = FastTiming();
    timing.tick = 2s;
    return timing;
  }

  // Starts the stand-in and the link, and waits for the signed-in user.
  void StartLink(skype::LinkTiming timing = StandInTiming()) {
    StartStandIn();
    link_ = std::make_unique<skype::SkypeLink>(events_, trace_, skype::LinkOptions{timing, {}});
    hooks_.Install(link_->Chat());
    link_->Start();
    ASSERT_TRUE(events_.WaitForAttaches(1));
    ASSERT_TRUE(Eventually([&] { return link_->State().HasCurrentUserHandle(); }));
  }
  void StartStandIn() {
    if (!standIn_) standIn_ = std::make_unique<StandIn>(server_->name(), kScenario);
  }
  // Everything the link received before this returns has been handled: the
  // stand-in answers in order, and the answer to this query comes last.
  void Sync() {
    const int id = std::stoi(standIn_->Ok("deliver carol sync"));
    ASSERT_TRUE(Eventually([&] {
      const auto message = link_->Chat().Message(id);
      return message && message->state == skype::kMessageHandedOn;
    }));
  }

  static XvfbServer* server_;
  LinkDisplay display_{server_->name()};
  RecordingEvents events_;
  RecordingTrace trace_;
  HookLog hooks_;
  std::unique_ptr<StandIn> standIn_;
  std::unique_ptr<skype::SkypeLink> link_;  // stopped before the stand-in goes

  void TearDown() override { link_.reset(); }
};
XvfbServer* StandInLink::server_ = nullptr;

TEST_F(StandInLink, HandshakeFillsContactsAndGroups) {
  StartLink();
  EXPECT_EQ(link_->State().CurrentUserHandle(), L"me");
  // The handle's answer can overtake the stand-in's record of the last commands.
  std::vector<std::string> received;
  ASSERT_TRUE(Eventually([&] {
    received = standIn_->Received();
    return received.size() >= 5;
  }));
  EXPECT_EQ(std::vector<std::string>(received.begin(), received.begin() + 5),
            (std::vector<std::string>{"NAME Tessavo", "PROTOCOL 8", "GET CURRENTUSERHANDLE",
                                      "GET UI_LANGUAGE", "SEARCH FRIENDS"}));
  ASSERT_TRUE(events_.WaitForRefreshRequests(1));  // posted after the last command
  EXPECT_EQ(events_.RefreshRequests(), 1);

  // The authorisation notices that answer the friend search make the link ask
  // for the groups once per friend, and every answer empties the group table.
  // The refresh returns only when the last list has its members and every
  // contact some detail: the tables are read once, with no waiting here.
  link_->RefreshContacts(1h, 1h);
  std::vector<std::wstring> labels;
  for (const auto& entry : skype::GroupPickerEntries(link_->Contacts().Groups()))
    labels.push_back(entry.label);
  EXPECT_EQ(labels,
            (std::vector<std::wstring>{L"All my friends ( 3 )", L"Work mates ( 2 )", L"Empty ( 0 )"}));
  const auto afterwards = standIn_->Received();
  EXPECT_EQ(std::count(afterwards.begin(), afterwards.end(), "SEARCH GROUPS ALL"), 3);
  const auto contacts = link_->Contacts().Contacts();
  ASSERT_EQ(contacts.size(), 3u);
  EXPECT_TRUE(std::all_of(contacts.begin(), contacts.end(), [](const auto& c) { return c.detailsKnown; }));

  // A full name is enough for the refresh; the languages follow.
  const auto contact = [&](const wchar_t* handle) {
    const auto all = link_->Contacts().Contacts();
    const int index = link_->Contacts().FindContact(handle);
    return index < 0 ? skype::Contact{} : all.at(static_cast<std::size_t>(index));
  };
  ASSERT_TRUE(Eventually([&] {
    return contact(L"bob").language == L"de" && contact(L"bob").fullName == L"Bob Stone" &&
           contact(L"carol").fullName == L"Carol Ng" && !contact(L"dave").language.empty();
  }));
  EXPECT_EQ(skype::ContactLabel(contact(L"dave")), L"dave");  // no full name: listed by handle
  EXPECT_EQ(contact(L"dave").language, L"en");                // no profile language
}

TEST_F(StandInLink, StoppingTheLinkEndsARefreshAtOnce) {
  StartLink();
  link_->RefreshContacts(1h, 1h);  // no answers to the handshake's questions left to come
  standIn_->Ok("mute SEARCH FRIENDS");
  const auto searches = [&] {
    const auto r = standIn_->Received();
    return std::count(r.begin(), r.end(), "SEARCH FRIENDS");
  };
  const auto before = searches();
  // With limits of an hour, only Stop() lets the refresh return.
  std::thread work([&] { link_->RefreshContacts(1h, 1h); });
  // Once its search has gone out the refresh is waiting for the answer. (The
  // search-pending flag alone says nothing here: late member answers of the
  // first refresh's groups clear it, and the refresh still waits for its own.)
  const bool waiting = Eventually([&] { return searches() > before; });
  link_->Stop();
  work.join();
  EXPECT_TRUE(waiting);
}

TEST_F(StandInLink, ChatMessagesReachTheHooksOnceAndEchoesAreDropped) {
  StartLink();
  // A friend's message.
  const std::string bobId = standIn_->Ok("deliver bob Hallo, wie geht's?");
  auto incoming = hooks_.WaitIncoming(1);
  ASSERT_EQ(incoming.size(), 1u);
  EXPECT_EQ(incoming[0].messageId, std::stoi(bobId));
  EXPECT_EQ(incoming[0].body, L"Hallo, wie geht's?");
  EXPECT_EQ(incoming[0].fromHandle, L"bob");
  EXPECT_EQ(incoming[0].partner, L"bob");
  EXPECT_FALSE(incoming[0].outgoing);

  // The user's own message, then the program rewrites it in place.
  const std::string ownId = standIn_->Ok("type bob Good morning");
  auto outgoing = hooks_.WaitOutgoing(1);
  ASSERT_EQ(outgoing.size(), 1u);
  EXPECT_EQ(outgoing[0].body, L"Good morning");
  EXPECT_EQ(outgoing[0].partner, L"bob");
  EXPECT_TRUE(outgoing[0].outgoing);
  link_->Chat().AddOwnText(L"Good morning\r\n(flag:de)  Guten Morgen");
  link_->Chat().EditMessage(std::stoi(ownId), L"Good morning\r\n(flag:de)  Guten Morgen");
  ASSERT_TRUE(Eventually(
      [&] { return standIn_->Ok("body " + ownId) == "Good morning\\r\\n(flag:de)  Guten Morgen"; }));

  // The sender edits: handed on again when the text changed, not when it did not.
  standIn_->Ok("edit " + bobId + " Hallo!");
  incoming = hooks_.WaitIncoming(2);
  ASSERT_EQ(incoming.size(), 2u);
  EXPECT_EQ(incoming[1].body, L"Hallo!");
  standIn_->Ok("edit " + bobId + " Hallo!");
  // A placeholder while the sender rewrites is read again, never handed on.
  standIn_->Ok("edit --placeholder 120 " + bobId + " Tschüss");
  incoming = hooks_.WaitIncoming(3);
  ASSERT_EQ(incoming.size(), 3u);
  EXPECT_EQ(incoming[2].body, L"Tschüss");

  // A message the program sends into the chat comes back as the user's own.
  link_->Chat().AddOwnText(L"Automatic reply");
  link_->Chat().SendChatMessage(outgoing[0].chatName, L"Automatic reply");
  // Sync() below is a barrier only for what the stand-in has already received.
  ASSERT_TRUE(Eventually([&] {
    const auto r = standIn_->Received();
    return std::any_of(r.begin(), r.end(),
                       [](const std::string& l) { return l.ends_with(" Automatic reply"); });
  }));

  Sync();
  EXPECT_EQ(hooks_.WaitOutgoing(1).size(), 1u);  // neither echo reached the hook
  EXPECT_EQ(hooks_.WaitIncoming(4).size(), 4u);  // bob's three and the sync message
  EXPECT_TRUE(link_->Chat().OwnTexts().Entries().empty());
}

TEST_F(StandInLink, PendingTextIsSentWhenTheDialogOpens) {
  StartLink();
  link_->RefreshContacts();
  ASSERT_TRUE(link_->Contacts().OpenChatWith(L"carol", L"Bonjour\r\nCarol"));
  ASSERT_TRUE(
      Eventually([&] { return standIn_->Ok("messages").find("Bonjour\\r\\nCarol") != std::string::npos; }));
  const auto received = standIn_->Received();
  const auto create = std::find(received.begin(), received.end(), "CHAT CREATE carol");
  ASSERT_NE(create, received.end());
  const auto open = std::find_if(create, received.end(),
                                 [](const std::string& l) { return l.starts_with("OPEN CHAT #me/$carol;"); });
  ASSERT_NE(open, received.end());
  ASSERT_NE(open + 1, received.end());
  EXPECT_EQ(open[1], "CHATMESSAGE " + open->substr(10) + " Bonjour\r\nCarol");
  Sync();
  EXPECT_TRUE(hooks_.WaitOutgoing(0).empty());  // our own message is no new work
}

TEST_F(StandInLink, LinkLetsGoOfASilentClientAndReattaches) {
  StartStandIn();
  skype::LinkTiming timing = FastTiming();
  timing.tick = 50ms;
  timing.pongTimeout = MeasuredPongTimeout();
  const auto detachLimit = timing.pongTimeout + 10s;
  StartLink(timing);

  const auto count = [&](const std::string& line) {
    const auto received = standIn_->Received();
    return std::count(received.begin(), received.end(), line);
  };
  // Counted from here on: the measuring link had its own handshake, and one of
  // this link's may still have been under way when the user became known. The
  // next PING comes after it.
  const auto pings = count("PING");
  ASSERT_TRUE(Eventually([&] { return count("PING") > pings; }));
  const auto handshakes = count("NAME Tessavo");
  standIn_->Ok("ping off");
  ASSERT_TRUE(events_.WaitForDetaches(1, detachLimit));
  ASSERT_TRUE(events_.WaitForAttaches(2));  // at once, the stand-in is still there
  ASSERT_TRUE(Eventually([&] { return count("NAME Tessavo") == handshakes + 1; }));
  standIn_->Ok("ping on");

  // The client goes away: its window vanishes, pings go unanswered.
  standIn_->Ok("leave");
  ASSERT_TRUE(events_.WaitForDetaches(2, detachLimit));
  ASSERT_TRUE(trace_.WaitFor("Skype instance not found"));
  EXPECT_FALSE(link_->SendCommand("PING"));
  standIn_->Ok("return");
  ASSERT_TRUE(events_.WaitForAttaches(3));
  ASSERT_TRUE(Eventually([&] { return count("NAME Tessavo") == handshakes + 2; }));
  EXPECT_EQ(standIn_->Ok("attached"), "1");
  // And it works again.
  standIn_->Ok("deliver bob Wieder da");
  EXPECT_EQ(hooks_.WaitIncoming(1).size(), 1u);
}

TEST_F(StandInLink, FramingAgainstAnIndependentPeer) {
  StartLink();
  const std::vector<std::string> sent = {"", std::string(19, 'a'), std::string(20, 'b'),
                                         std::string(45, 'c')};
  for (const std::string& command : sent) EXPECT_TRUE(link_->SendCommand(command));
  link_->SendCommand("GET USERSTATUS");
  ASSERT_TRUE(Eventually([&] {
    const auto r = standIn_->Received();
    return std::find(r.begin(), r.end(), "GET USERSTATUS") != r.end();
  }));
  // In order, though the link's own queries may come in between.
  auto position = standIn_->Received();
  auto from = position.begin();
  for (const std::string& command : sent) {
    from = std::find(from, position.end(), command);
    ASSERT_NE(from, position.end()) << command;
  }

  // Incoming: a line ending exactly at a piece boundary, a character split over
  // two events, a continuation with nothing collected, bad bytes, a line that
  // never ends in time. The signed-in user's handle shows what arrived: it is
  // read once at the start and not asked for again.
  const auto handleAfter = [&](const std::string& command) {
    standIn_->Ok(command);
    Sync();
    return link_->State().CurrentUserHandle();
  };
  const std::string forty = "CURRENTUSERHANDLE 0123456789abcdefghijk0";
  ASSERT_EQ(forty.size(), 40u);
  EXPECT_EQ(handleAfter("raw " + forty), L"0123456789abcdefghijk0");
  // "é" is bytes 19 and 20.
  EXPECT_EQ(handleAfter("rawhex " + Hex("CURRENTUSERHANDLE X\xC3\xA9lodie")), L"X\u00e9lodie");
  EXPECT_EQ(handleAfter("rawevent " + Hex("CURRENTUSERHANDLE q") + " next"), L"q");
  EXPECT_EQ(handleAfter("rawhex " + Hex("CURRENTUSERHANDLE N\xFF")), L"q");
  EXPECT_EQ(handleAfter("rawhex " + Hex("CURRENTUSERHANDLE ") + std::string(2 << 20, '4')), L"q");
  EXPECT_TRUE(link_->Connected());
  EXPECT_EQ(trace_.Count("line with invalid UTF-8 dropped"), 1);
}

}  // namespace
