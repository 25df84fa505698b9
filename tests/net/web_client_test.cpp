// WebClient against a scripted server on loopback: the response bound, the result
// codes of each way an exchange can fail, the retry, and two threads on one client.

#include "net/web_client.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "child_process.h"
#include "net/proxy_settings.h"
#include "net/retry.h"
#include "net/service_hosts.h"
#include "net/socket_io.h"
#include "scripted_server.h"

namespace {

using namespace std::chrono_literals;
using net::Failure;
using net::WebClient;
using net_testing::Abort;
using net_testing::Hang;
using net_testing::NoteWaiting;
using net_testing::Pause;
using net_testing::Read;
using net_testing::ReadHead;
using net_testing::Script;
using net_testing::ScriptedServer;
using net_testing::Write;

const std::string kRequest = "GET /lversion.txt HTTP/1.0\r\nHost: www.tessavo.com\r\n\r\n";
const std::string kReply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nTessavoVersion:1.00";

// A client that ignores any override in the developer's environment and gives up
// quickly, so that the silent-peer cases take a fraction of a second.
struct TestClient : WebClient {
  explicit TestClient(std::uint16_t port = 0) {
    SetServiceAddress(std::nullopt);
    SetTimeouts({1000ms, 300ms});
    if (port != 0) SetTarget(port, "127.0.0.1");
  }
};

TEST(WebClient, StoresTheWholeReplyFollowedByAZeroByte) {
  ScriptedServer server({{ReadHead(), Write(kReply)}});
  TestClient client(server.port());
  std::vector<char> buffer(1000, '#');
  ASSERT_EQ(client.Request(kRequest.data(), static_cast<int>(kRequest.size()), buffer.data(), 1000),
            static_cast<int>(kReply.size()));
  EXPECT_EQ(std::string(buffer.data()), kReply);
  EXPECT_EQ(server.Connections().at(0).received, kRequest);
}

TEST(WebClient, NeverStoresMoreThanCapacityMinusOneBytes) {
  constexpr int kCapacity = 64;
  const std::size_t kSizes[] = {kCapacity - 2, kCapacity - 1, kCapacity, 2 * 1024 * 1024};
  for (std::size_t size : kSizes) {
    SCOPED_TRACE(size);
    ScriptedServer server({{ReadHead(), Write(std::string(size, 'x'))}});
    TestClient client(server.port());
    std::vector<char> buffer(kCapacity + 16, '#');  // guard bytes past the capacity
    net::Outcome outcome = client.Exchange(kRequest, std::span(buffer.data(), kCapacity));
    const int expected = static_cast<int>(std::min<std::size_t>(size, kCapacity - 1));
    EXPECT_EQ(outcome.count, expected);
    EXPECT_EQ(outcome.truncated, size >= kCapacity - 1);
    EXPECT_EQ(buffer[expected], '\0');
    EXPECT_EQ(std::string(buffer.begin() + kCapacity, buffer.end()), std::string(16, '#'));
  }
}

TEST(WebClient, EachWayOfFailingGivesItsResultCode) {
  struct Case {
    const char* name;
    Script script;
    int count;
    Failure failure;
  } cases[] = {
      {"closed at once", {ReadHead()}, 0, Failure::kNothingReceived},
      {"reset before a byte", {ReadHead(), Abort()}, -1, Failure::kReadFailed},
      // A reply that did not end with the peer's close is no reply, however
      // much of it came: the callers would cut half a translation from it.
      {"reset part-way",
       {ReadHead(), Write("HTTP/1.0 200 OK\r\n\r\n[[[\"Hal"), Pause(50), Abort()},
       -1,
       Failure::kReadFailed},
      {"silent peer times out", {ReadHead(), Hang()}, -1, Failure::kReadTimeout},
      {"silent part-way through the body",
       {ReadHead(), Write("HTTP/1.0 200 OK\r\n\r\n[[[\"Hal"), Hang()},
       -1,
       Failure::kReadTimeout},
      // The peer's close ends a reply normally, wherever it falls.
      {"head cut, then closed", {ReadHead(), Write("HTTP/1.0 200 OK\r\nCont")}, 21, Failure::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server({c.script});
    TestClient client(server.port());
    std::vector<char> buffer(256, '#');
    net::Outcome outcome = client.Exchange(kRequest, buffer);
    EXPECT_EQ(outcome.count, c.count);
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(std::string(buffer.data()).size(), static_cast<std::size_t>(std::max(c.count, 0)));
  }
}

// A peer that sends a byte now and then never lets the idle time-out pass;
// a deadline for the whole exchange ends it there, and a silent peer too.
TEST(WebClient, ADeadlineEndsTheWholeExchangeHoweverThePeerPacesIt) {
  Script trickle = {ReadHead(), Write("HTTP/1.0 200 OK\r\n\r\n")};
  for (int i = 0; i < 10; ++i) {
    trickle.push_back(Pause(30));
    trickle.push_back(Write("x"));
  }
  const struct {
    const char* name;
    Script script;
    std::chrono::milliseconds deadline;
    int count;
    Failure failure;
  } cases[] = {
      {"trickle past the deadline", trickle, 100ms, -1, Failure::kDeadline},
      {"silent peer, deadline before the idle time-out", {ReadHead(), Hang()}, 100ms, -1, Failure::kDeadline},
      {"trickle that ends in time", trickle, 60s, 29, Failure::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server({c.script});
    TestClient client(server.port());
    client.SetTimeouts({1000ms, 60s});  // the idle time-out never decides here
    std::vector<char> buffer(256, '#');
    const net::Outcome outcome = client.Exchange(kRequest, buffer, {}, WebClient::Clock::now() + c.deadline);
    EXPECT_EQ(outcome.count, c.count);
    EXPECT_EQ(outcome.failure, c.failure);
    if (c.count < 0) {
      EXPECT_EQ(buffer[0], '\0');
    }
  }
}

TEST(WebClient, ConnectFailuresGiveMinusOne) {
  std::vector<char> buffer(64);
  {
    TestClient refused(net_testing::FreePort());  // nothing listens there
    EXPECT_EQ(refused.Exchange(kRequest, buffer).failure, Failure::kConnectFailed);
    EXPECT_EQ(refused.Request(kRequest, buffer), -1);
  }
  {
    TestClient unresolved;
    EXPECT_TRUE(unresolved.SetTarget(80, "no-such-host.invalid"));  // looked up by the request
    EXPECT_EQ(unresolved.targetHost(), "no-such-host.invalid");
    net::Outcome outcome = unresolved.Exchange(kRequest, buffer);
    EXPECT_EQ(outcome.count, -1);
    EXPECT_EQ(outcome.failure, Failure::kNoAddress);
  }
}

TEST(WebClient, ConnectTimesOutWhenTheServerNeverAccepts) {
  // A listener with a full accept queue drops further connection attempts, so
  // the handshake never completes.
  net::UniqueFd listener(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener.get(), 0), 0);
  ASSERT_EQ(::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::vector<net::UniqueFd> fillers;
  net::IoStatus status;
  for (int i = 0; i < 2; ++i) fillers.push_back(net::ConnectTcp(address, 100ms, status));

  TestClient client(ntohs(address.sin_port));
  client.SetTimeouts({200ms, 200ms});
  std::vector<char> buffer(64);
  net::Outcome outcome = client.Exchange(kRequest, buffer);
  EXPECT_EQ(outcome.count, -1);
  EXPECT_EQ(outcome.failure, Failure::kConnectTimeout);
}

TEST(WebClient, NothingReceivedIsSentOnceMoreAfterThePause) {
  ScriptedServer server({{ReadHead()}, {ReadHead(), Write(kReply)}});
  TestClient client(server.port());
  std::vector<char> buffer(256);
  EXPECT_EQ(net::RequestWithRetry(client, kRequest, buffer), static_cast<int>(kReply.size()));
  auto connections = server.Connections(2);
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_EQ(connections[1].received, kRequest);
  EXPECT_GE(connections[1].accepted - connections[0].accepted, net::kRetryPause);

  // A first result above zero is final; a second zero is final too.
  int calls = 0;
  EXPECT_EQ(net::SendWithRetry([&] { return ++calls == 1 ? 7 : 0; }, 0ms), 7);
  EXPECT_EQ(calls, 1);
  calls = 0;
  EXPECT_EQ(net::SendWithRetry([&] { return ++calls == 1 ? -1 : 0; }, 0ms), 0);
  EXPECT_EQ(calls, 2);
}

TEST(WebClient, TwoThreadsOnOneClientTakeTurns) {
  // While serving a connection the server looks whether a second one is already
  // waiting: with the client serialising, it never is.
  Script slow = {ReadHead(), Pause(150), NoteWaiting(), Write(kReply)};
  ScriptedServer server({slow});
  TestClient client(server.port());
  std::vector<char> first(256), second(256);
  int firstCount = 0, secondCount = 0;
  std::thread a([&] { firstCount = client.Request(kRequest, first); });
  std::thread b([&] { secondCount = client.Request(kRequest, second); });
  a.join();
  b.join();
  EXPECT_EQ(firstCount, static_cast<int>(kReply.size()));
  EXPECT_EQ(secondCount, static_cast<int>(kReply.size()));
  auto connections = server.Connections(2);
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_FALSE(connections[0].anotherWaiting);
  EXPECT_FALSE(connections[1].anotherWaiting);
}

TEST(WebClient, RefusesRequestsWithoutRoomForTheZeroByte) {
  TestClient client(net_testing::FreePort());
  char buffer[1] = {'#'};
  EXPECT_EQ(client.Request(kRequest.data(), static_cast<int>(kRequest.size()), buffer, 0), -1);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(client.Request(nullptr, 5, buffer, 1), -1);
  EXPECT_EQ(buffer[0], '\0');
}

using Names = std::vector<std::string>;

// A name lookup that answers every name with loopback (names ending ".invalid"
// with nothing) and notes which names it was asked for and on which thread.
struct LookupLog {
  std::mutex mutex;  // guards names and threads
  Names names;
  std::vector<std::thread::id> threads;

  net::Resolver Resolver() {
    return [this](const std::string& host, std::uint16_t port) -> std::optional<sockaddr_in> {
      {
        std::lock_guard lock(mutex);
        names.push_back(host);
        threads.push_back(std::this_thread::get_id());
      }
      if (host.ends_with(".invalid")) return std::nullopt;
      return net::ResolveIpv4("127.0.0.1", port);
    };
  }
  Names Take() {
    std::lock_guard lock(mutex);
    threads.clear();
    return std::exchange(names, {});
  }
};

TEST(ServiceClients, SettingUpLooksNothingUpTheSendingThreadDoes) {
  // Set-up runs on the window's thread; a name server that never answers must
  // not be able to hold it.
  LookupLog lookups;
  net::ServiceClients clients(lookups.Resolver());
  ScriptedServer proxy({{ReadHead(), Write(kReply)}});
  ASSERT_TRUE(net::ApplyProxySettings(clients, {true, L"proxy.example", proxy.port(), 0, L"", L""}));
  EXPECT_EQ(lookups.Take(), Names{});

  std::thread::id sender;
  int count = 0;
  std::thread worker([&] {
    sender = std::this_thread::get_id();
    std::vector<char> buffer(256);
    count = clients.bingClient.Request(kRequest, buffer);
  });
  worker.join();
  EXPECT_EQ(count, static_cast<int>(kReply.size()));
  ASSERT_EQ(lookups.threads, std::vector<std::thread::id>{sender});
  EXPECT_EQ(lookups.Take(), Names{"proxy.example"});
}

TEST(WebClient, LooksUpOnceAndAgainOnlyAfterAChangeOrAFailure) {
  LookupLog lookups;
  ScriptedServer server({{ReadHead(), Write(kReply)}});
  TestClient client;
  client.SetResolver(lookups.Resolver());
  std::vector<char> buffer(256);
  const int whole = static_cast<int>(kReply.size());

  client.SetTarget(server.port(), "service.example");
  EXPECT_EQ(lookups.Take(), Names{});
  EXPECT_EQ(client.Request(kRequest, buffer), whole);
  EXPECT_EQ(client.Request(kRequest, buffer), whole);
  EXPECT_EQ(lookups.Take(), Names{"service.example"});

  // Setting the target again, even the same one, asks again.
  client.SetTarget(server.port(), "service.example");
  EXPECT_EQ(client.Request(kRequest, buffer), whole);
  EXPECT_EQ(lookups.Take(), Names{"service.example"});

  // Neither an address that could not be connected to nor a failed lookup is
  // kept: each request asks again, so a network that comes back is used.
  client.SetTarget(net_testing::FreePort(), "gone.example");
  EXPECT_EQ(client.Exchange(kRequest, buffer).failure, Failure::kConnectFailed);
  EXPECT_EQ(client.Exchange(kRequest, buffer).failure, Failure::kConnectFailed);
  client.SetTarget(server.port(), "nowhere.invalid");
  EXPECT_EQ(client.Exchange(kRequest, buffer).failure, Failure::kNoAddress);
  EXPECT_EQ(client.Request(kRequest, buffer), -1);
  EXPECT_EQ(lookups.Take(), (Names{"gone.example", "gone.example", "nowhere.invalid", "nowhere.invalid"}));

  // An HTTP proxy is given the service's name; SOCKS4 is given its address,
  // looked up here.
  client.SetTarget(80, "service.example");
  client.SetProxy("proxy.example", server.port(), 0, "", "");
  EXPECT_EQ(client.Request(kRequest, buffer), whole);
  EXPECT_EQ(lookups.Take(), Names{"proxy.example"});
  ScriptedServer socks4(
      {{Read(9), Write(net_testing::Bytes({0, 0x5a, 0, 0, 0, 0, 0, 0})), ReadHead(), Write(kReply)}});
  client.SetProxy("proxy.example", socks4.port(), 2, "", "");
  EXPECT_EQ(client.Request(kRequest, buffer), whole);
  EXPECT_EQ(lookups.Take(), (Names{"proxy.example", "service.example"}));
  EXPECT_EQ(socks4.Connections().at(0).received,
            net_testing::Bytes({4, 1, 0, 80, 127, 0, 0, 1, 0}) + kRequest);
}

// A peer that accepts one connection, reads until it holds `want` bytes (or an
// HTTP head when `want` is 0), sends `first`, says so, and then stays silent
// until destroyed: the test knows the client waits for it.
class SilentPeer {
 public:
  explicit SilentPeer(std::size_t want, std::string first = {}) {
    listen_ = net::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listen_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listen_.get(), 4);
    ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, want, first] {
      connection_ = net::UniqueFd(::accept(listen_.get(), nullptr, nullptr));
      std::string got;
      char chunk[256];
      while (want == 0 ? got.find("\r\n\r\n") == std::string::npos : got.size() < want) {
        const ssize_t n = ::recv(connection_.get(), chunk, sizeof chunk, 0);
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
      }
      if (!first.empty()) ::send(connection_.get(), first.data(), first.size(), MSG_NOSIGNAL);
      reached_.set_value();
    });
  }
  ~SilentPeer() { thread_.join(); }
  std::uint16_t port() const { return port_; }
  void WaitUntilReached() { reached_.get_future().wait(); }

 private:
  net::UniqueFd listen_;
  net::UniqueFd connection_;
  std::uint16_t port_ = 0;
  std::promise<void> reached_;
  std::thread thread_;
};

// Every wait of an exchange ends on a stop request, and what it read so far is
// never taken for a reply. The time-outs are an hour: only the stop ends them.
TEST(WebClient, AStopRequestAbortsEveryWaitOfAnExchange) {
  struct Case {
    const char* name;
    std::size_t peerWants;  // bytes the silent peer reads before it is reached
    int proxyType;          // -1 for a direct connection
    std::string partialReply;
  } cases[] = {
      {"reading the reply", 0, -1, ""},
      {"reading after part of a reply", 0, -1, "HTTP/1.0 200 OK\r\n\r\nTessavoVersion:"},
      {"SOCKS5 method choice", 4, 1, ""},
      {"SOCKS4 reply", 9, 2, ""},
      {"reading through an HTTP proxy", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SilentPeer peer(c.peerWants, c.partialReply);
    TestClient client;
    client.SetTimeouts({1h, 1h});
    client.SetResolver(
        [](const std::string&, std::uint16_t port) { return net::ResolveIpv4("127.0.0.1", port); });
    if (c.proxyType < 0) {
      client.SetTarget(peer.port(), "service.example");
    } else {
      client.SetTarget(80, "service.example");
      client.SetProxy("proxy.example", peer.port(), c.proxyType, "", "");
    }
    std::stop_source stop;
    std::vector<char> buffer(256, '#');
    std::thread abort([&] {
      peer.WaitUntilReached();
      stop.request_stop();
    });
    const net::Outcome outcome = client.Exchange(kRequest, buffer, stop.get_token());
    abort.join();
    EXPECT_EQ(outcome.count, -1);
    EXPECT_EQ(outcome.failure, Failure::kAborted);
    EXPECT_EQ(buffer[0], '\0');
  }
}

TEST(WebClient, AStopEndsALookupAConnectAndTheWaitForTheClient) {
  std::vector<char> buffer(64);
  {
    // A name server that never answers: the lookup is left behind on its own
    // thread, which holds everything it uses.
    auto release = std::make_shared<std::promise<void>>();
    auto asked = std::make_shared<std::promise<void>>();
    TestClient client;
    client.SetResolver(
        [release, asked, held = release->get_future().share()](const std::string&, std::uint16_t) {
          asked->set_value();
          held.wait();
          return std::optional<sockaddr_in>();
        });
    client.SetTarget(80, "slow-name-server.example");
    std::stop_source stop;
    std::thread abort([&] {
      asked->get_future().wait();
      stop.request_stop();
    });
    EXPECT_EQ(client.Exchange(kRequest, buffer, stop.get_token()).failure, Failure::kAborted);
    abort.join();
    release->set_value();
  }
  {
    // Connecting to a listener whose accept queue is full never completes.
    net::UniqueFd listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 0), 0);
    ASSERT_EQ(::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<net::UniqueFd> fillers;
    net::IoStatus status;
    for (int i = 0; i < 2; ++i) fillers.push_back(net::ConnectTcp(address, 100ms, status));
    TestClient client(ntohs(address.sin_port));
    client.SetTimeouts({1h, 1h});
    std::stop_source stop;
    std::thread abort([&] {
      std::this_thread::sleep_for(50ms);  // any moment will do: the outcome is the same
      stop.request_stop();
    });
    EXPECT_EQ(client.Exchange(kRequest, buffer, stop.get_token()).failure, Failure::kAborted);
    abort.join();
  }
  {
    // A second thread waits for the client while the first is held by a silent
    // peer; its own stop lets it leave, and the first one's ends the first.
    SilentPeer peer(0);
    TestClient client(peer.port());
    client.SetTimeouts({1h, 1h});
    std::stop_source first, second;
    net::Outcome firstOutcome;
    std::thread holder([&] {
      std::vector<char> own(64);
      firstOutcome = client.Exchange(kRequest, own, first.get_token());
    });
    peer.WaitUntilReached();
    second.request_stop();
    EXPECT_EQ(client.Exchange(kRequest, buffer, second.get_token()).failure, Failure::kAborted);
    first.request_stop();
    holder.join();
    EXPECT_EQ(firstOutcome.failure, Failure::kAborted);
  }
}

TEST(WebClient, AStoppedRetryPauseMakesNoSecondTry) {
  std::stop_source stop;
  int calls = 0;
  EXPECT_EQ(net::SendWithRetry(
                [&] {
                  ++calls;
                  stop.request_stop();  // quitting while the first try fails
                  return -1;
                },
                1h, stop.get_token()),
            -1);
  EXPECT_EQ(calls, 1);
  calls = 0;
  EXPECT_EQ(net::SendWithRetry([&] { return ++calls == 1 ? 0 : 5; }, 0ms, std::stop_source().get_token()), 5);
  EXPECT_EQ(calls, 2) << "without a stop the retry is made as before";
}

}  // namespace
