// The link's transport and connect thread on a real X server, against a raw
// Xlib peer that frames lines with its own code.

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "skype/x11_transport.h"
#include "tests/skype/link_fixture.h"

namespace {

using namespace skype_test;

class LinkX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new XvfbServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static std::string Display() { return server_->name(); }

  // Starts the link and waits until the peer has its handshake.
  static void Attach(ConnectionUnderTest& link, RawPeer& peer) {
    link.connection.Start();
    ASSERT_TRUE(link.events.WaitForAttaches(1));
    ASSERT_GE(peer.WaitForLines(5).size(), 5u);
  }

  static XvfbServer* server_;
  LinkDisplay display_{Display()};
};
XvfbServer* LinkX11::server_ = nullptr;

TEST_F(LinkX11, CommandsAreCutInto20BytePiecesOnTheWire) {
  RawPeer peer(Display());
  skype::LinkTiming slow = FastTiming();
  slow.tick = 1h;  // nothing but what the test sends
  ConnectionUnderTest link(slow);
  Attach(link, peer);
  EXPECT_EQ(peer.Lines(), (std::vector<std::string>{"NAME Tessavo", "PROTOCOL 8", "GET CURRENTUSERHANDLE",
                                                    "GET UI_LANGUAGE", "SEARCH FRIENDS"}));
  ASSERT_TRUE(link.events.WaitForRefreshRequests(1));  // posted after the last command
  EXPECT_EQ(link.events.RefreshRequests(), 1);
  peer.ClearLines();

  const std::string commands[] = {"", std::string(19, 'a'), std::string(20, 'b'), std::string(45, 'c')};
  for (const std::string& command : commands) EXPECT_TRUE(link.connection.SendCommand(command));
  const auto events = peer.WaitForEvents(7);
  ASSERT_EQ(events.size(), 7u);
  const bool begins[] = {true, true, true, false, true, false, false};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].begin, begins[i]) << "event " << i;
    EXPECT_EQ(events[i].window, peer.linkWindow());
  }
  EXPECT_EQ(events[0].data[0], '\0');   // empty command: NUL first
  EXPECT_EQ(events[1].data[19], '\0');  // 19 bytes: NUL last
  EXPECT_EQ(events[3].data[0], '\0');   // 20 bytes: the second event carries only the NUL
  EXPECT_EQ(peer.Lines(), std::vector<std::string>(std::begin(commands), std::end(commands)));
}

TEST_F(LinkX11, IncomingPiecesBecomeLines) {
  RawPeer peer(Display());
  skype::LinkTiming timing = FastTiming();
  timing.tick = 1h;
  timing.maxLine = 100;
  ConnectionUnderTest link(timing);
  Attach(link, peer);

  const std::string forty = "CHATMESSAGE 1234 BODY 0123456789abcdefgh";  // exactly 40 bytes
  ASSERT_EQ(forty.size(), 40u);
  peer.SendPiece(forty.substr(0, 20), 0);
  peer.SendPiece(forty.substr(20), 1);
  peer.SendPiece("", 1);  // only now is the line complete

  // "é" is two bytes, the 20th and the 21st: split over two events.
  const std::string straddle = std::string(19, 'x') + "\xC3\xA9" + "nd";
  peer.SendLine(straddle);

  peer.SendPiece("PONG", 1);                    // a continuation with nothing collected
  peer.SendLine("USER bob FULLNAME \xFF\xFE");  // not UTF-8: dropped
  peer.SendPiece("GET SOMETHING", 2);           // an atom the protocol does not use
  for (int i = 0; i < 6; ++i) peer.SendPiece(std::string(20, 'z'), i == 0 ? 0 : 1);
  peer.SendPiece("end", 1);  // 123 bytes, over the limit: dropped
  peer.SendLine("LAST");

  const auto lines = link.WaitForLines(4);
  EXPECT_EQ(lines, (std::vector<std::wstring>{std::wstring(forty.begin(), forty.end()),
                                              std::wstring(19, L'x') + L"\u00e9nd", L"PONG", L"LAST"}));
  EXPECT_EQ(link.trace.Count("line with invalid UTF-8 dropped"), 1);
  const auto traces = link.trace.Lines();
  EXPECT_TRUE(std::any_of(traces.begin(), traces.end(), [](const auto& line) {
    return line.first == "Skype_x11" && line.second.starts_with("unknown message type: ");
  }));
  EXPECT_TRUE(link.connection.Connected());
}

// A line must reach the handler without waiting for a later event or for the
// receive thread's safety-net wake-up, here an hour away: a line Xlib has
// already read must never sit in its queue while the thread sleeps on an empty
// socket. The window for that is a few microseconds just after the thread has
// handled a line and one pair in a few thousand hits it, so the peer sends many
// pairs of lines with a gap that sweeps over the window, and the second line of
// each pair is waited for.
TEST_F(LinkX11, EveryLineArrivesWithoutWaitingForALaterEvent) {
  RawPeer peer(Display());
  skype::LinkTiming timing = FastTiming();
  timing.tick = 1h;
  timing.receiveWaitLimit = 1h;
  ConnectionUnderTest link(timing);
  Attach(link, peer);
  std::size_t expected = link.WaitForLines(0).size();
  for (int i = 0; i < 50000; ++i) {
    peer.SendLine("A");
    const auto gapEnd = std::chrono::steady_clock::now() + std::chrono::nanoseconds(i * 97 % 40000);
    while (std::chrono::steady_clock::now() < gapEnd) {
    }
    peer.SendLine("B");
    expected += 2;
    // Generous: a slow machine takes milliseconds, a stuck line an hour.
    ASSERT_TRUE(link.WaitForLineCount(expected, 30s)) << "pair " << i << " is still incomplete";
  }
}

TEST_F(LinkX11, HandshakeRepeatsUntilTheUserHandleIsKnown) {
  std::atomic<bool> answerHandle{false};
  RawPeer peer(Display(), [&](const std::string& line) {
    if (line == "GET CURRENTUSERHANDLE" && answerHandle)
      return std::vector<std::string>{"CURRENTUSERHANDLE alice"};
    return std::vector<std::string>{};
  });
  ConnectionUnderTest link;
  link.connection.Start();
  ASSERT_TRUE(link.events.WaitForRefreshRequests(3));
  auto lines = peer.Lines();
  EXPECT_GE(CountOf(lines, "NAME Tessavo"), 2u);
  EXPECT_GE(CountOf(lines, "PING"), 1u);

  answerHandle = true;
  ASSERT_TRUE(Eventually([&] { return link.state.HasCurrentUserHandle(); }));
  // Any handshake already under way is out before the next PING.
  std::size_t pings = CountOf(peer.Lines(), "PING");
  ASSERT_TRUE(Eventually([&] { return CountOf(peer.Lines(), "PING") > pings; }));
  const std::size_t handshakes = CountOf(peer.Lines(), "NAME Tessavo");
  pings = CountOf(peer.Lines(), "PING");
  ASSERT_TRUE(Eventually([&] { return CountOf(peer.Lines(), "PING") >= pings + 3; }));
  lines = peer.Lines();
  EXPECT_EQ(CountOf(lines, "NAME Tessavo"), handshakes);
  // Every handshake is the full five commands and asks for a contact refresh.
  for (const char* command : {"PROTOCOL 8", "GET CURRENTUSERHANDLE", "GET UI_LANGUAGE", "SEARCH FRIENDS"})
    EXPECT_EQ(CountOf(lines, command), handshakes) << command;
  EXPECT_EQ(static_cast<std::size_t>(link.events.RefreshRequests()), handshakes);
  EXPECT_EQ(link.events.Attaches(), 1);
}

TEST_F(LinkX11, WithoutAClientAttemptsRepeatAndCommandsAreRefused) {
  ConnectionUnderTest link;
  link.connection.Start();
  ASSERT_TRUE(link.trace.WaitFor("Set the XErrorHandler", 3));
  EXPECT_FALSE(link.connection.Connected());
  EXPECT_FALSE(link.connection.SendCommand("PING"));
  EXPECT_EQ(link.trace.Count("Opened display"), link.trace.Count("Created X11 messaging window"));
  EXPECT_GE(link.trace.Count("Could not create skype Atom") + link.trace.Count("Skype instance not found"),
            2);

  // A client that turns up is found at the next attempt.
  RawPeer peer(Display());
  ASSERT_TRUE(link.events.WaitForAttaches(1));
  EXPECT_TRUE(link.trace.WaitFor("Skype instance found"));
  EXPECT_TRUE(link.trace.WaitFor("Connected to Skype"));
}

TEST_F(LinkX11, SkypeDisplayIsPreferredToDisplay) {
  const char* saved = std::getenv("DISPLAY");
  const std::string savedDisplay = saved ? saved : "";
  ::setenv("DISPLAY", ":31999", 1);  // nothing there
  EXPECT_STREQ(skype::LinkDisplayName(), Display().c_str());
  {
    RawPeer peer(Display());
    ConnectionUnderTest link;
    Attach(link, peer);
  }
  ::unsetenv("SKYPEDISPLAY");
  EXPECT_STREQ(skype::LinkDisplayName(), ":31999");
  {
    ConnectionUnderTest link;
    link.connection.Start();
    ASSERT_TRUE(link.trace.WaitFor("Couldn't open display"));
  }
  saved ? ::setenv("DISPLAY", savedDisplay.c_str(), 1) : ::unsetenv("DISPLAY");
}

TEST_F(LinkX11, PongsKeepTheLinkAliveAndSilenceDetachesIt) {
  std::atomic<bool> answerPings{true};
  RawPeer peer(Display(), [&](const std::string& line) {
    std::vector<std::string> replies;
    if (line == "PING" && answerPings) replies.push_back("PONG");
    if (line == "GET CURRENTUSERHANDLE") replies.push_back("CURRENTUSERHANDLE alice");
    return replies;
  });
  skype::LinkTiming timing = FastTiming();
  timing.tick = 50ms;
  timing.pongTimeout = MeasuredPongTimeout();
  peer.ClearLines();  // the measuring link's
  ConnectionUnderTest link(timing);
  Attach(link, peer);
  // The handshake repeats at each tick until the user's handle has arrived;
  // count from the moment it is known.
  ASSERT_TRUE(Eventually([&] { return link.state.HasCurrentUserHandle(); }));
  ASSERT_TRUE(Eventually([&] {
    return link.events.RefreshRequests() == static_cast<int>(CountOf(peer.Lines(), "NAME Tessavo"));
  }));
  const std::size_t handshakes = CountOf(peer.Lines(), "NAME Tessavo");
  // Twice the time-out, answered.
  const std::size_t pings = CountOf(peer.Lines(), "PING");
  const auto answeredFor = 2 * timing.pongTimeout;
  ASSERT_TRUE(Eventually([&] { return CountOf(peer.Lines(), "PING") >= pings + answeredFor / timing.tick; },
                         answeredFor + 10s));
  EXPECT_EQ(link.events.Detaches(), 0);
  EXPECT_EQ(CountOf(peer.Lines(), "NAME Tessavo"), handshakes);

  answerPings = false;
  ASSERT_TRUE(link.events.WaitForDetaches(1, timing.pongTimeout + 10s));
  EXPECT_TRUE(link.trace.WaitFor("Disconnected from Skype"));
  // The re-attach follows at once and sends the handshake again, with its refresh request.
  ASSERT_TRUE(link.events.WaitForAttaches(2));
  ASSERT_TRUE(Eventually([&] { return CountOf(peer.Lines(), "NAME Tessavo") > handshakes; }));
  ASSERT_TRUE(link.events.WaitForRefreshRequests(static_cast<int>(handshakes) + 1));
}

// A client that turns up long after the last PONG of an earlier attachment (or
// after the program started) must not be let go at the first tick: the attach
// itself shows the client is there.
TEST_F(LinkX11, ALateAttachIsNotTakenForASilentClient) {
  skype::LinkTiming timing = FastTiming();
  timing.tick = 50ms;
  timing.pongTimeout = 1h;
  ConnectionUnderTest link(timing);
  link.connection.Start();
  // The connect thread has started its clock and tried once; the client stays
  // away for longer than the time-out.
  ASSERT_TRUE(link.trace.WaitFor("Set the XErrorHandler"));
  link.state.NotePong(skype::LinkClock::now() - 2h);

  RawPeer peer(Display(), [](const std::string& line) {
    return line == "PING" ? std::vector<std::string>{"PONG"} : std::vector<std::string>{};
  });
  ASSERT_TRUE(link.events.WaitForAttaches(1));
  // The first ping's tick is where a stale clock would detach; wait past it.
  ASSERT_TRUE(Eventually([&] { return CountOf(peer.Lines(), "PING") >= 3; }));
  EXPECT_EQ(link.events.Detaches(), 0);
  EXPECT_EQ(link.events.Attaches(), 1);
}

// The system may refuse a thread (too many processes, no memory): the link
// lets go of the client it found and tries again at a later tick.
TEST_F(LinkX11, AReceiveThreadTheSystemRefusesIsTriedAgain) {
  skype::LinkTiming timing = FastTiming();
  timing.tick = 300ms;
  ConnectionUnderTest link(timing);
  link.connection.Start();
  ASSERT_TRUE(link.trace.WaitFor("Set the XErrorHandler"));
  RawPeer peer(Display());
  pthread_attr_t saved, huge;
  ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
  pthread_attr_init(&huge);
  // No system maps a stack this size, so every new thread fails.
  ASSERT_EQ(pthread_attr_setstacksize(&huge, std::size_t{1} << 60), 0);
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  const bool refused = link.trace.WaitFor("could not start the receive thread");
  pthread_setattr_default_np(&saved);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&saved);
  if (!refused && link.events.Attaches() > 0) GTEST_SKIP() << "attached before threads were refused";
  ASSERT_TRUE(refused);
  ASSERT_TRUE(link.events.WaitForAttaches(1));
  EXPECT_GE(peer.WaitForLines(5).size(), 5u);
}

TEST_F(LinkX11, ProtocolErrorsAreTracedNotFatal) {
  RawPeer peer(Display());
  ConnectionUnderTest link;
  Attach(link, peer);
  peer.DestroyWindowKeepProperty();
  link.connection.SendCommand("PING");
  EXPECT_TRUE(link.trace.WaitFor("X11 Error: 3"));  // BadWindow
  EXPECT_TRUE(link.connection.Connected());
}

TEST(LinkX11Server, ServerThatGoesAwayIsLeftAndFoundAgain) {
  // The server comes back on the same display number. Other tests' servers
  // take the lowest free numbers, so this one lives far above them.
  std::unique_ptr<XvfbServer> server;
  for (int number = 400 + ::getpid() % 400; !server; number += 7) {
    try {
      server = std::make_unique<XvfbServer>(number);
    } catch (const std::exception&) {
      ASSERT_LT(number, 2000);
    }
  }
  const int number = server->number();
  LinkDisplay display(server->name());
  ConnectionUnderTest link;
  {
    RawPeer peer(server->name());
    link.connection.Start();
    ASSERT_TRUE(link.events.WaitForAttaches(1));
  }
  server->Stop();
  ASSERT_TRUE(link.events.WaitForDetaches(1));
  EXPECT_EQ(link.trace.Count("display has disappeared\n"), 1);
  EXPECT_FALSE(link.connection.SendCommand("PING"));

  server = std::make_unique<XvfbServer>(number);
  RawPeer peer(server->name());
  ASSERT_TRUE(link.events.WaitForAttaches(2));
  EXPECT_GE(peer.WaitForLines(1).size(), 1u);
  link.connection.Stop();
}

}  // namespace

// When a write meets a server that has just gone, Xlib's own recovery unlocks
// the display's mutex a second time inside libX11 after our handler returns.
// The link never touches that display again, so the report is about the
// library, not about us. The test that stops a server can meet this.
extern "C" const char* __tsan_default_suppressions() { return "mutex:libX11.so\n"; }
