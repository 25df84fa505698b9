// WebClient through real proxy servers on loopback: Dante as SOCKS5 and SOCKS4
// server, microsocks as SOCKS5 server with a user name and password, tinyproxy as
// HTTP proxy with Basic authentication. Every request goes to the stand-in web
// services (through the TESSAVO_SERVICE_ADDRESS override) and its reply must come
// back exactly as the stand-in sends it directly.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "child_process.h"
#include "net/proxy_settings.h"
#include "net/service_hosts.h"
#include "net/web_client.h"
#include "service_requests.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using namespace net_testing;

// These credentials are shared by the microsocks and tinyproxy command lines and by the clients
// that authenticate against them.
const char kUser[] = "alice";
const char kPassword[] = "s3cret";

struct Servers {
  testing_support::TempDir dir;
  std::unique_ptr<StandIn> standIn;
  std::uint16_t dantePort = 0, microsocksPort = 0, tinyproxyPort = 0;
  std::vector<std::unique_ptr<ChildProcess>> proxies;

  std::string Path(const char* name) const { return (dir.path() / name).string(); }

  // The standard error of every proxy goes to one proxies.log. Start throws if the port does not
  // accept connections within 10 s.
  void Start(std::vector<std::string> argv, std::uint16_t port) {
    proxies.push_back(std::make_unique<ChildProcess>(std::move(argv), Path("proxies.log")));
    if (!WaitForPort(port, 10s))
      throw std::runtime_error("proxy did not start on port " + std::to_string(port));
  }

  Servers() {
    standIn = std::make_unique<StandIn>(Path("requests.jsonl"));
    ::setenv("TESSAVO_SERVICE_ADDRESS", ("127.0.0.1:" + std::to_string(standIn->port())).c_str(), 1);

    dantePort = FreePort();
    testing_support::WriteFile(dir.path() / "danted.conf",
                               "logoutput: " + Path("danted.log") +
                                   "\n"
                                   "internal: 127.0.0.1 port = " +
                                   std::to_string(dantePort) +
                                   "\n"
                                   "external: 127.0.0.1\n"
                                   "clientmethod: none\n"
                                   "socksmethod: none\n"
                                   "user.privileged: root\n"
                                   "user.unprivileged: nobody\n"
                                   "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                   "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 command: connect }\n");
    Start({"/usr/sbin/danted", "-f", Path("danted.conf"), "-N", "1"}, dantePort);

    microsocksPort = FreePort();
    // With -u and -P set, microsocks accepts only SOCKS5 clients that send this user name and
    // password.
    Start({"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(microsocksPort), "-u", kUser, "-P",
           kPassword},
          microsocksPort);

    tinyproxyPort = FreePort();
    // BasicAuth makes tinyproxy demand the Proxy-Authorization line. WrongCredentialsAreRefused
    // relies on this demand to get its 407.
    testing_support::WriteFile(dir.path() / "tinyproxy.conf",
                               "Port " + std::to_string(tinyproxyPort) +
                                   "\n"
                                   "Listen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                                   "BasicAuth " +
                                   std::string(kUser) + " " + kPassword +
                                   "\n"
                                   "LogLevel Warning\nDisableViaHeader Yes\n");
    Start({"/usr/bin/tinyproxy", "-d", "-c", Path("tinyproxy.conf")}, tinyproxyPort);
  }
};

// Valid only between the environment's SetUp and TearDown; Proxies() dereferences it, so it may
// only be called from test bodies.
Servers* theServers = nullptr;

class ServersEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    servers_ = std::make_unique<Servers>();
    theServers = servers_.get();
  }
  void TearDown() override {
    theServers = nullptr;
    servers_.reset();
  }

 private:
  std::unique_ptr<Servers> servers_;
};
// Registered during static initialisation so the servers exist before the first test. Google Test
// takes ownership of the environment object.
testing::Environment* const theEnvironment = testing::AddGlobalTestEnvironment(new ServersEnvironment);

// Returns "" when Request reports failure or nothing was read, so an empty result does not say
// which of the two happened.
std::string Send(net::WebClient& client, const std::string& request) {
  std::vector<char> buffer(1000000);
  int count = client.Request(request, buffer);
  return count > 0 ? std::string(buffer.data(), static_cast<std::size_t>(count)) : std::string();
}

struct ProxyCase {
  const char* name;
  std::uint16_t port;
  int type;
  std::string user, password;
};

std::vector<ProxyCase> Proxies() {
  return {
      {"dante socks5", theServers->dantePort, 1, "", ""},
      {"dante socks4 with a user id", theServers->dantePort, 2, "bob", ""},
      {"microsocks socks5 with password", theServers->microsocksPort, 1, kUser, kPassword},
      {"tinyproxy http with basic auth", theServers->tinyproxyPort, 0, kUser, kPassword},
  };
}

TEST(ProxyServers, EachProxyCarriesRequestsThereAndRepliesBackWhole) {
  // Absolute URLs, so that the HTTP proxy knows where to go; speech is the
  // largest reply, binary, and must arrive byte for byte.
  const std::string authorization = net::AuthorizationLineFor(kUser, kPassword);
  // Each request takes the proxy's authorization line just before its terminating blank line, so
  // the same three requests can be built with or without it.
  auto requests = [&](const std::string& proxyLine) {
    return std::vector<std::string>{
        UpdateRequest(proxyLine),
        "GET " +
            Url(net::kGoogleTranslateHost,
                "/translate_tts?ie=UTF-8&q=Hello%20there%2C%20how%20are%20you&tl=en") +
            " HTTP/1.0\r\n" + Host(net::kGoogleTranslateHost) + proxyLine + "\r\n",
        "GET " +
            Url(net::kYandexHost,
                "/api/v1/tr.json/translate?callback=ya_.json.c(40)&srv=tr-text&lang=en-de"
                "&text=Good%20night") +
            " HTTP/1.0\r\n" + Host(net::kYandexHost) + kAcceptCharset + proxyLine +
            std::string(net::browserUserAgentLine) + "\r\n",
    };
  };
  net::WebClient direct;
  ASSERT_TRUE(direct.SetTarget(80, net::kGoogleWebHost));
  std::vector<std::string> expected;
  for (const std::string& request : requests("")) expected.push_back(Body(Send(direct, request)));
  // expected[1] is the speech reply; requiring more than 1000 bytes ensures the byte-for-byte
  // comparison covers a real binary body.
  ASSERT_GT(expected[1].size(), 1000u);

  for (const ProxyCase& proxy : Proxies()) {
    SCOPED_TRACE(proxy.name);
    net::WebClient client;
    ASSERT_TRUE(client.SetTarget(80, net::kGoogleWebHost));
    ASSERT_TRUE(client.SetProxy("127.0.0.1", proxy.port, proxy.type, proxy.user, proxy.password));
    // Only the HTTP proxy is given the password in a header line: through a
    // SOCKS tunnel the line would reach the service.
    EXPECT_EQ(client.ProxyAuthorizationLine(), proxy.type == 0 ? authorization : "");
    std::vector<std::string> sent = requests(client.ProxyAuthorizationLine());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      std::string reply = Send(client, sent[i]);
      // The status line must appear at offset 0, meaning nothing was added in front of the reply.
      EXPECT_EQ(reply.rfind("HTTP/1.0 200", 0), 0u) << reply.substr(0, 200);
      EXPECT_EQ(Body(reply), expected[i]);
    }
  }
}

TEST(ProxyServers, WrongCredentialsAreRefused) {
  std::vector<char> buffer(100000);
  net::WebClient socks;
  socks.SetTarget(80, net::kUpdateHost);
  ASSERT_TRUE(socks.SetProxy("127.0.0.1", theServers->microsocksPort, 1, kUser, "wrong"));
  net::Outcome outcome = socks.Exchange(UpdateRequest(), buffer);
  // A wrong password makes microsocks end the handshake, which the client reports as kHandshake
  // with a count of 0.
  EXPECT_EQ(outcome.count, 0);
  EXPECT_EQ(outcome.failure, net::Failure::kHandshake);

  // Without the authorization line the HTTP proxy answers, but with its refusal.
  net::WebClient http;
  http.SetTarget(80, net::kUpdateHost);
  ASSERT_TRUE(http.SetProxy("127.0.0.1", theServers->tinyproxyPort, 0, "", ""));
  std::string reply = Send(http, UpdateRequest());
  EXPECT_NE(reply.find(" 407 "), std::string::npos) << reply.substr(0, 200);
  EXPECT_EQ(reply.find("TessavoVersion:"), std::string::npos);
}

}  // namespace
