// The proxy side of WebClient against a scripted fake proxy: the handshake bytes
// exactly, each way a proxy can answer badly, the service address override through
// each proxy type, and the proxy values a client refuses.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "child_process.h"
#include "net/proxy_settings.h"
#include "net/service_address.h"
#include "net/web_client.h"
#include "scripted_server.h"
#include "text/encoding.h"

namespace {

using namespace std::chrono_literals;
using net::Failure;
using net::socks::Error;
using net_testing::Bytes;
using net_testing::Hang;
using net_testing::Read;
using net_testing::ReadHead;
using net_testing::Script;
using net_testing::ScriptedServer;
using net_testing::Write;

// The request is in origin form (a bare path). The HTTP-proxy cases below expect the client to
// rewrite it into an absolute URL.
const std::string kRequest = "GET /translate_a/single?q=Hello HTTP/1.0\r\nHost: translate.google.com\r\n\r\n";
const std::string kReply = "HTTP/1.0 200 OK\r\n\r\n[[[\"Hallo\",\"Hello\"]]]";
// Because the .invalid name can never be resolved locally, the SOCKS5 cases only succeed if the
// client hands the name itself to the proxy.
const std::string kHost20 = "abcdefghijkl.invalid";  // 20 bytes, never resolves
const std::string kSocks5Ok = Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 80});

// Disables the service address override so each request goes to the target given in the test, and
// sets short timeouts so the silent-proxy case ends quickly.
struct TestClient : net::WebClient {
  TestClient() {
    SetServiceAddress(std::nullopt);
    SetTimeouts({1000ms, 300ms});
  }
};

struct HandshakeCase {
  const char* name;
  // The type codes as used in the cases are 0 for an HTTP proxy, 1 for SOCKS5 and 2 for SOCKS4; 7
  // is an unknown value.
  int type;
  std::string user, password, host;
  Script proxy;
  std::string sent;  // what the proxy must have received, request included; "" = not checked
  // The expected outcome.count: the whole reply on success, 0 when the handshake fails on an
  // answer, and -1 when the proxy stays silent.
  int count;
  Error error;
};

TEST(ProxyHandshake, BytesAndResultsAgainstAScriptedProxy) {
  // The SOCKS5 CONNECT request is version 5, command 1, reserved 0, address type 3 (domain),
  // length 20, the 20 name bytes, then port 0x0050. That is 5 + 20 + 2 = 27 bytes, hence Read(27).
  const std::string connect20 = Bytes({5, 1, 0, 3, 20}) + kHost20 + Bytes({0, 80});
  const int whole = static_cast<int>(kReply.size());
  // The greeting 5, 2, 0, 2 offers two methods, 0 (none) and 2 (user/password), which makes 4
  // bytes, hence Read(4). The user/password sub-request is 1, ulen, user, plen, password: for
  // alice/s3cret that is 1 + 1 + 5 + 1 + 6 = 14 bytes.
  const HandshakeCase cases[] = {
      // An empty user name still offers both methods; picked 02 gives 01 00 00.
      {"socks5 empty user picked user/password",
       1,
       "",
       "",
       kHost20,
       {Read(4), Write(Bytes({5, 2})), Read(3), Write(Bytes({1, 0})), Read(27), Write(kSocks5Ok), ReadHead(),
        Write(kReply)},
       Bytes({5, 2, 0, 2}) + Bytes({1, 0, 0}) + connect20 + kRequest,
       whole,
       Error::kNone},
      {"socks5 user and password",
       1,
       "alice",
       "s3cret",
       kHost20,
       {Read(4), Write(Bytes({5, 2})), Read(14), Write(Bytes({1, 0})), Read(27), Write(kSocks5Ok), ReadHead(),
        Write(kReply)},
       Bytes({5, 2, 0, 2}) + Bytes({1, 5}) + "alice" + Bytes({6}) + "s3cret" + connect20 + kRequest,
       whole,
       Error::kNone},
      // A bound address given as a name is read by its length byte; the reply
      // that follows arrives untouched.
      {"socks5 no authentication, bound name",
       1,
       "alice",
       "pw",
       kHost20,
       {Read(4), Write(Bytes({5, 0})), Read(27),
        Write(Bytes({5, 0, 0, 3, 9}) + "localhost" + Bytes({0, 80}) + kReply), ReadHead()},
       Bytes({5, 2, 0, 2}) + connect20 + kRequest,
       whole,
       Error::kNone},
      {"socks5 method FF",
       1,
       "",
       "",
       kHost20,
       {Read(4), Write(Bytes({5, 0xff}))},
       "",
       0,
       Error::kNoAcceptableMethod},
      {"socks5 proxy closes at once", 1, "", "", kHost20, {Read(4)}, "", 0, Error::kMethodReplyClosed},
      {"socks5 proxy silent", 1, "", "", kHost20, {Read(4), Hang()}, "", -1, Error::kMethodReplyFailed},
      {"socks5 one byte of method choice",
       1,
       "",
       "",
       kHost20,
       {Read(4), Write(Bytes({5}))},
       "",
       0,
       Error::kMethodReplyShort},
      {"socks5 connect refused",
       1,
       "",
       "",
       kHost20,
       {Read(4), Write(Bytes({5, 0})), Read(27), Write(Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}))},
       "",
       0,
       Error::kConnectRefused},
      {"socks5 connect reply cut short",
       1,
       "",
       "",
       kHost20,
       {Read(4), Write(Bytes({5, 0})), Read(27), Write(Bytes({5, 0, 0, 1, 127}))},
       "",
       0,
       Error::kConnectReplyShort},
      {"socks5 garbage address type",
       1,
       "",
       "",
       kHost20,
       {Read(4), Write(Bytes({5, 0})), Read(27), Write(Bytes({5, 0, 0, 0x47, 1, 2, 3, 4}))},
       "",
       0,
       Error::kBadAddressType},
      {"socks4 request",
       2,
       "bob",
       "",
       "10.1.2.3",
       {Read(12), Write(Bytes({0, 0x5a, 0, 0, 0, 0, 0, 0})), ReadHead(), Write(kReply)},
       Bytes({4, 1, 0, 0x50, 0x0a, 1, 2, 3, 0x62, 0x6f, 0x62, 0}) + kRequest,
       whole,
       Error::kNone},
      {"socks4 rejected",
       2,
       "bob",
       "",
       "10.1.2.3",
       {Read(12), Write(Bytes({0, 0x5b, 0, 0, 0, 0, 0, 0}))},
       "",
       0,
       Error::kRejected},
      {"socks4 one byte", 2, "", "", "10.1.2.3", {Read(9), Write(Bytes({0}))}, "", 0, Error::kReplyShort},
      // The HTTP proxy needs a host in the request line: a bare path is made absolute.
      {"http proxy",
       0,
       "",
       "",
       kHost20,
       {ReadHead(), Write(kReply)},
       "GET http://" + std::string(kHost20) + kRequest.substr(4),
       whole,
       Error::kNone},
      {"unknown type behaves as http",
       7,
       "",
       "",
       kHost20,
       {ReadHead(), Write(kReply)},
       "GET http://" + std::string(kHost20) + kRequest.substr(4),
       whole,
       Error::kNone},
  };
  // Every case gets a fresh scripted proxy and a fresh client, so one case's leftover bytes or
  // state cannot affect the next.
  for (const HandshakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer proxy({c.proxy});
    TestClient client;
    client.SetTarget(80, c.host);
    ASSERT_TRUE(client.SetProxy("127.0.0.1", proxy.port(), c.type, c.user, c.password));
    std::vector<char> buffer(1000);
    net::Outcome outcome = client.Exchange(kRequest, buffer);
    EXPECT_EQ(outcome.count, c.count);
    EXPECT_EQ(outcome.handshake, c.error) << net::socks::ErrorName(outcome.handshake);
    if (c.count > 0) {
      // Comparing buffer.data() as a C string works because the 1000 zero-filled bytes outnumber
      // the reply, which leaves a terminating zero after it.
      EXPECT_EQ(std::string(buffer.data()), kReply);
    }
    if (!c.sent.empty()) {
      // Connections().at(0) holds everything the proxy received on its first connection, request
      // included, so the handshake bytes and the forwarded request are checked together.
      EXPECT_EQ(proxy.Connections().at(0).received, c.sent);
    }
  }
}

TEST(ProxyHandshake, OverrideNamesTheStandInAddressThroughEveryProxyType) {
  const net::HostPort standIn{"127.0.0.1", 4242};
  const std::string absolute =
      "GET http://www.tessavo.com/lversion.txt HTTP/1.0\r\nHost: www.tessavo.com\r\n\r\n";
  struct Case {
    const char* name;
    int type;
    Script proxy;
    std::string sent;
  } cases[] = {
      {"socks5 domain and port",
       1,
       {Read(4), Write(Bytes({5, 0})), Read(16), Write(kSocks5Ok), ReadHead()},
       Bytes({5, 2, 0, 2, 5, 1, 0, 3, 9}) + "127.0.0.1" + Bytes({0x10, 0x92}) + absolute},
      {"socks4 address and port",
       2,
       {Read(9), Write(Bytes({0, 0x5a, 0, 0, 0, 0, 0, 0})), ReadHead()},
       Bytes({4, 1, 0x10, 0x92, 127, 0, 0, 1, 0}) + absolute},
      {"http proxy absolute URL",
       0,
       {ReadHead()},
       "GET http://127.0.0.1:4242/lversion.txt HTTP/1.0\r\nHost: www.tessavo.com\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer proxy({c.proxy});
    TestClient client;
    client.SetServiceAddress(standIn);
    ASSERT_TRUE(client.SetTarget(80, "www.tessavo.com"));
    ASSERT_TRUE(client.SetProxy("127.0.0.1", proxy.port(), c.type, "", ""));
    std::vector<char> buffer(100);
    // None of these scripts sends a reply, so only the bytes the proxy received are checked, not
    // the outcome.
    client.Exchange(absolute, buffer);
    EXPECT_EQ(proxy.Connections().at(0).received, c.sent);
  }
  // A bare path through an HTTP proxy names the stand-in too.
  ScriptedServer proxy({{ReadHead()}});
  TestClient client;
  client.SetServiceAddress(standIn);
  ASSERT_TRUE(client.SetTarget(80, "www.tessavo.com"));
  ASSERT_TRUE(client.SetProxy("127.0.0.1", proxy.port(), 0, "", ""));
  std::vector<char> buffer(100);
  client.Exchange("GET /lversion.txt HTTP/1.0\r\nHost: www.tessavo.com\r\n\r\n", buffer);
  EXPECT_EQ(proxy.Connections().at(0).received,
            "GET http://127.0.0.1:4242/lversion.txt HTTP/1.0\r\nHost: www.tessavo.com\r\n\r\n");
}

TEST(ProxyValues, OverLongValuesAreRefusedAndNoRequestBypassesTheProxy) {
  const std::string s99(99, 'a'), s100(100, 'a');
  struct Case {
    const char* name;
    std::string host;
    int port;
    std::string user, password;
    net::ProxyProblem problem;
    bool unresolvable = false;
  } cases[] = {
      // Accepted, but no name server knows it: the request finds that out.
      {"longest host", "127.0.0.1" + std::string(90, ' '), 1080, "", "", net::ProxyProblem::kNone, true},
      {"host too long", s100, 1080, "", "", net::ProxyProblem::kHostTooLong},
      {"longest user", "127.0.0.1", 1080, s99, "", net::ProxyProblem::kNone},
      {"user too long", "127.0.0.1", 1080, s100, "", net::ProxyProblem::kUserTooLong},
      {"password too long", "127.0.0.1", 1080, "", s100, net::ProxyProblem::kPasswordTooLong},
      // 125 bytes of user and password make a 197-byte line; 126 would make 201.
      {"longest user and password together", "127.0.0.1", 1080, std::string(60, 'u'), std::string(65, 'p'),
       net::ProxyProblem::kNone},
      {"authorization line too long", "127.0.0.1", 1080, std::string(60, 'u'), std::string(66, 'p'),
       net::ProxyProblem::kAuthorizationTooLong},
      {"port zero", "127.0.0.1", 0, "", "", net::ProxyProblem::kBadPort},
      {"port past 16 bits", "127.0.0.1", 65536 + 1080, "", "", net::ProxyProblem::kBadPort},
      {"unknown host", "no-such-proxy.invalid", 1080, "", "", net::ProxyProblem::kNone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClient client;
    // The client's own target is a free loopback port. A kNoAddress failure below therefore shows
    // that no attempt reached that target directly.
    ASSERT_TRUE(client.SetTarget(net_testing::FreePort(), "127.0.0.1"));
    net::ProxyResult result = client.SetProxy(c.host, c.port, 1, c.user, c.password);
    EXPECT_EQ(result.problem, c.problem);
    // Even when values are refused, the proxy stays enabled, so requests fail rather than silently
    // bypass the proxy.
    EXPECT_TRUE(client.proxyEnabled());
    if (c.problem != net::ProxyProblem::kNone) {
      EXPECT_FALSE(result.Message().empty());
    }
    if (c.problem != net::ProxyProblem::kNone || c.unresolvable) {
      std::vector<char> buffer(64);
      net::Outcome outcome = client.Exchange(kRequest, buffer);
      EXPECT_EQ(outcome.count, -1);
      EXPECT_EQ(outcome.failure, Failure::kNoAddress);
    }
  }
  EXPECT_EQ(net::AuthorizationLineFor(std::string(60, 'u'), std::string(65, 'p')).size(), 197u);
}

TEST(ProxySettings, EveryClientTakesExactlyTheAppliedValuesAuthorizationLineIncluded) {
  net::ServiceClients clients;
  // Collects the distinct authorization lines across all service clients. A single-element set
  // means every client holds the same line.
  auto lines = [&clients] {
    std::set<std::string> seen;
    clients.ForEach([&](net::WebClient& client) { seen.insert(client.ProxyAuthorizationLine()); });
    return seen;
  };
  using Lines = std::set<std::string>;
  // The wide user name is stored as UTF-8, so ü becomes C3 BC. The colon inside the password is
  // kept as it is in the Basic credentials.
  net::ProxySettings proxy{true, L"127.0.0.1", 3128, 0, L"j\u00fcrgen", L"pa:ss"};
  ASSERT_TRUE(net::ApplyProxySettings(clients, proxy));
  clients.ForEach([](net::WebClient& client) {
    EXPECT_TRUE(client.proxyEnabled());
    EXPECT_EQ(client.proxyUser(), "j\xc3\xbcrgen");
  });
  const std::string line = "Proxy-Authorization: Basic " + text::Base64Encode("j\xc3\xbcrgen:pa:ss") + "\r\n";
  EXPECT_EQ(lines(), Lines{line});

  // Only an HTTP proxy reads the line; through a SOCKS tunnel it would reach
  // the service. An unknown type works as an HTTP proxy, and gets it too.
  const std::pair<int, std::string> byType[] = {{1, ""}, {2, ""}, {7, line}, {0, line}};
  for (const auto& [type, expected] : byType) {
    proxy.type = type;
    ASSERT_TRUE(net::ApplyProxySettings(clients, proxy));
    EXPECT_EQ(lines(), Lines{expected}) << "type " << type;
  }

  // An empty user name takes the line away.
  proxy.username.clear();
  EXPECT_TRUE(net::ApplyProxySettings(clients, proxy));
  EXPECT_EQ(lines(), Lines{""});

  // Refused values are reported, and requests built afterwards carry no line.
  proxy.username = std::wstring(100, L'u');
  net::ProxyResult refused = net::ApplyProxySettings(clients, proxy);
  EXPECT_EQ(refused.problem, net::ProxyProblem::kUserTooLong);
  EXPECT_EQ(lines(), Lines{""});

  proxy.username = L"user";
  ASSERT_TRUE(net::ApplyProxySettings(clients, proxy));
  ASSERT_EQ(lines(), Lines{net::AuthorizationLineFor("user", "pa:ss")});
  proxy.enabled = false;
  // Disabling the proxy counts as success, clears the line and turns the proxy off in every
  // client.
  EXPECT_TRUE(net::ApplyProxySettings(clients, proxy));
  EXPECT_EQ(lines(), Lines{""});
  clients.ForEach([](net::WebClient& client) { EXPECT_FALSE(client.proxyEnabled()); });
}

TEST(ServiceAddress, ParsesHostColonPort) {
  struct Case {
    const char* text;
    std::optional<net::HostPort> expected;
  } cases[] = {
      {"127.0.0.1:8080", net::HostPort{"127.0.0.1", 8080}},
      {"localhost:1", net::HostPort{"localhost", 1}},
      {"a:b:65535", net::HostPort{"a:b", 65535}},  // the last colon separates
      {"127.0.0.1", std::nullopt},
      {":80", std::nullopt},
      {"host:", std::nullopt},
      {"host:0", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:80x", std::nullopt},
      {"host:-1", std::nullopt},
  };
  // Per the cases, the host is everything before the last colon and must be non-empty. The port
  // must be digits only, in 1..65535.
  for (const Case& c : cases) EXPECT_EQ(net::ParseHostPort(c.text), c.expected) << c.text;
}

}  // namespace
