// The stand-in web services answering WebClient requests built as the service
// callers build them. The whole program reaches the stand-in through the
// TESSAVO_SERVICE_ADDRESS override, so these tests set it before the first client
// is made and then use the ordinary service clients and host names.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "child_process.h"
#include "net/retry.h"
#include "net/service_hosts.h"
#include "net/web_client.h"
#include "service_requests.h"
#include "stand_in_environment.h"

namespace {

using namespace std::chrono_literals;
using namespace net_testing;

using net_testing::theLog;
using net_testing::theStandIn;
// Registered at namespace scope, so gtest runs SetUp before the first test: theStandIn exists and
// TESSAVO_SERVICE_ADDRESS is set before any client here is made.
testing::Environment* const theEnvironment =
    testing::AddGlobalTestEnvironment(new net_testing::StandInEnvironment());

// A count of zero or below gives an empty string, so a failure and an empty reply look alike to
// callers that only search the text.
std::string Send(net::WebClient& client, const std::string& request, std::size_t capacity = 100000) {
  std::vector<char> buffer(capacity);
  int count = client.Request(request, buffer);
  return count > 0 ? std::string(buffer.data(), static_cast<std::size_t>(count)) : std::string();
}

// Accepts only bodies over 100 bytes that start with "ID3" or with the byte pattern tested on the
// first two bytes.
bool IsMp3(const std::string& body) {
  return body.size() > 100 && (body.rfind("ID3", 0) == 0 ||
                               (static_cast<unsigned char>(body[0]) == 0xff && (body[1] & 0xe0) == 0xe0));
}

TEST(StandIn, EveryServiceAnswersWithTheMarkersItsCallerCutsBy) {
  net::ServiceClients clients;
  const std::string ua(net::browserUserAgentLine);
  const std::string systranCookies =
      Send(clients.systranClient, "GET " + Url(net::kSysTranHost, "/translate") + " HTTP/1.0\r\n" +
                                      Host(net::kSysTranHost) + kAcceptCharset + "\r\n");
  // This first request only fetches a session cookie, which the later systran case must send back.
  std::size_t session = systranCookies.find("JSESSIONID=");
  ASSERT_NE(session, std::string::npos) << systranCookies;
  // The cut includes the trailing ';', so "JSESSIONID=abc; Path=/" gives "JSESSIONID=abc;", which
  // is appended after "Cookie: ".
  const std::string cookie = systranCookies.substr(session, systranCookies.find(';', session) - session + 1);

  // client is a reference, so each case sends through the chosen ServiceClients member with that
  // client's own settings.
  struct Case {
    const char* name;
    net::WebClient& client;
    std::string request;
    std::string marker;
  } cases[] = {
      {"google", clients.googleClient, GoogleRequest("Hello", "en", "de"),
       "\r\n\r\n[[[\"Hallo\",\"Hello\"]],,\"en\""},
      {"google sentences and transliteration", clients.googleClient,
       GoogleRequest("Good%20day.%20Thank%20you", "auto", "ru"),
       "[[[\"\xd0\x94\xd0\xbe\xd0\xb1\xd1\x80\xd1\x8b\xd0\xb9 \xd0\xb4\xd0\xb5\xd0\xbd\xd1\x8c. \",\"Good "
       "day. \"],"
       "[\"\xd0\xa1\xd0\xbf\xd0\xb0\xd1\x81\xd0\xb8\xd0\xb1\xd0\xbe\",\"Thank you\"],"
       "[,,\"Dobryy den. Spasibo\"]],,\"en\""},
      {"google escapes", clients.robotTranslateClient,
       GoogleRequest("a%3Db%20%3Cc%3E%20%26%20%22d%22", "en", "de"),
       "[[[\"a\\u003db \\u003cc\\u003e \\u0026 \\\"d\\\"\","},
      {"google english to spanish", clients.googleClient, GoogleRequest("Hello", "en", "es"), "[[[\"Hola"},
      {"bing right to left", clients.bingClient,
       "POST " + Url(net::kBingHost, "/DefaultPrev.aspx?ref=IE8Activity") + " HTTP/1.0\r\n" +
           Host(net::kBingHost) + ua + kAcceptCharset +
           "Cookie: from=en; to=he;\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: 22\r\n\r\nSourceText=Thank%20you",
       "id=\"TargetText\" dir=\"rtl\">\xd7\xaa\xd7\x95\xd7\x93\xd7\x94</textarea>"},
      {"babylon", clients.babylonClient,
       "GET " + Url(net::kBabylonHost, "/translate/babylon.php?v=1.0&q=") +
           "Thank%20you&langpair=0%7C29&callback=babylonTranslator.callback&context=babylon.7.0._babylon_api_"
           "response HTTP/1.0\r\n" +
           Host(net::kBabylonHost) + kAcceptCharset + "Referer: " + Url(net::kBabylonHost, "/") +
           "\r\n\r\n\r\n",
       "\"translatedText\":\"Dzi\\u0119kuj\\u0119\"}"},
      {"systran", clients.systranClient,
       "POST " + Url(net::kSysTranHost, "/sai?gui=text&lp=en_de&service=translate") + " HTTP/1.0\r\n" +
           Host(net::kSysTranHost) + kAcceptCharset + "Referer: " + Url(net::kSysTranHost, "/") +
           "\r\nCookie: " + cookie +
           "\r\nContent-Type: application/x-www-form-urlencoded; charset=UTF-8\r\nContent-Length: 5\r\n\r\n"
           "Hello",
       "body=\nHallo"},
      {"promt", clients.promtClient,
       "GET " +
           Url(net::kPromtHost,
               "/services/MobileService.asmx/TranslateText4Touch?template=General&intLang=ru"
               "&text=hello%20world&direction=er&v=1.0") +
           " HTTP/1.0\r\n" + Host(net::kPromtHost) + kAcceptCharset + ua + "\r\n",
       "<result>\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80</result>"},
      {"yandex", clients.yandexClient,
       "GET " + Url(net::kYandexHost, "/api/v1/tr.json/translate?callback=ya_.json.c(40)&srv=tr-text&lang=") +
           "en-de&text=Good%20night HTTP/1.0\r\n" + Host(net::kYandexHost) + kAcceptCharset + ua + "\r\n",
       "\"text\":[\"Gute Nacht\"]"},
      {"robot", clients.robotClient,
       "GET " + Url(net::kRobotHost, "/pandora/talk-xml?botid=b0dafd24ee35a477&input=hello&custid=") +
           " HTTP/1.0\r\n" + Host(net::kRobotHost) + kAcceptCharset + "\r\n",
       "</input><that>Hi there! How can I help you?</that></result>"},
      {"robot without a bot", clients.robotClient,
       "GET " + Url(net::kRobotHost, "/pandora/talk-xml?botid=&input=hello&custid=") + " HTTP/1.0\r\n" +
           Host(net::kRobotHost) + kAcceptCharset + "\r\n",
       "<message>Missing botid</message>"},
      {"most active bots", clients.robotClient,
       "GET " + Url(net::kRobotHost, "/botmaster/en/mostactive") + " HTTP/1.0\r\n" + Host(net::kRobotHost) +
           kAcceptCharset + "\r\n",
       "?botid=b0dafd24ee35a477\""},
      {"speech token", clients.naturalReadersClient,
       "GET /v2/auth/requesttoken?callback=yStxqa81194608599572060382_4922652794529&appid=qz4k81mtd7h"
       "&appsecret=7hv2xq9pme4rtd0kb6wzc1nsy8jg3fa HTTP/1.0\r\n" +
           Host(net::kNaturalReadersHost) + kAcceptCharset + ua + "\r\n",
       "\"requesttoken\":\""},
      {"update", clients.googleClient, UpdateRequest(), "\r\n\r\nTessavoVersion:1.00"},
  };
  // SCOPED_TRACE names the case in any failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reply = Send(c.client, c.request);
    // The marker may sit anywhere in the reply; the ones that start with "\r\n\r\n" also pin the
    // text right after the head.
    EXPECT_NE(reply.find(c.marker), std::string::npos) << reply;
  }

  // The speech replies are binary and large, so they get a capacity of 1000000 and the head is
  // stripped before the format check.
  for (auto [client, request] :
       {std::pair<net::WebClient*, std::string>{&clients.googleSpeechClient, GoogleSpeechRequest("Hello")},
        {&clients.iSpeechClient,
         "GET /api/rest?format=mp3&action=convert&apikey=a351115a8b8b8e81727d02a1a1581396"
         "&speed=-10&voice=usenglishfemale&text=Hello HTTP/1.0\r\n" +
             Host(net::kISpeechHost) + kAcceptCharset + ua + "\r\n"}}) {
    // Only the first 100 bytes are printed on failure, since the body is binary.
    std::string body = Body(Send(*client, request, 1000000));
    EXPECT_TRUE(IsMp3(body)) << body.substr(0, 100);
  }

  // The "Host:" lines reached the stand-in as the callers wrote them.
  const std::string log = testing_support::ReadFile(theLog);
  // The log holds one JSON line per request; each host must appear as a ["Host", name] pair
  // somewhere in it, in any order.
  for (std::string_view host :
       {net::kGoogleTranslateHost, net::kBingHost, net::kBabylonHost, net::kSysTranHost, net::kPromtHost,
        net::kYandexHost, net::kRobotHost, net::kNaturalReadersHost, net::kISpeechHost, net::kUpdateHost})
    EXPECT_NE(log.find("[\"Host\", \"" + std::string(host) + "\"]"), std::string::npos) << host;
}

// Each Control call sets how the google endpoint answers the requests after it, and the final
// reset keeps the last mode from reaching later tests.
TEST(StandIn, MisbehavingEndpointsGiveTheResultCodes) {
  net::WebClient client;
  // The second time-out is the idle read time-out, and 300 ms makes the hang and stall modes fail
  // quickly.
  client.SetTimeouts({2000ms, 300ms});
  ASSERT_TRUE(client.SetTarget(80, net::kGoogleWebHost));
  const std::string request = GoogleRequest("Hello", "en", "de");
  std::vector<char> buffer(100000);

  // Closing without a byte gives 0 from Request.
  theStandIn->Control("misbehave?endpoint=google&mode=close");
  EXPECT_EQ(client.Request(request, buffer), 0);
  theStandIn->Control("misbehave?endpoint=google&mode=hang");
  // The endpoint stays silent, so the idle time-out decides.
  EXPECT_EQ(client.Exchange(request, buffer).failure, net::Failure::kReadTimeout);
  theStandIn->Control("misbehave?endpoint=google&mode=garbage");
  // Garbage mode's byte count; Request still reports it as a count, not a failure.
  EXPECT_EQ(client.Request(request, buffer), 4096);
  theStandIn->Control("misbehave?endpoint=google&mode=big");
  net::Outcome big = client.Exchange(request, buffer);
  // 99999 is the buffer's 100000 minus the one byte kept for the terminating zero, and truncated
  // reports the rest was dropped.
  EXPECT_EQ(big.count, 99999);
  EXPECT_TRUE(big.truncated);
  theStandIn->Control("misbehave?endpoint=google&mode=cut");
  int cut = client.Request(request, buffer);
  EXPECT_GT(cut, 0);
  // A reply cut mid-head has a count but no blank line; buffer.data() can be read as a string
  // because the reply is zero-terminated.
  EXPECT_EQ(std::string(buffer.data()).find("\r\n\r\n"), std::string::npos);
  // Half a reply, then silence: a failure, with nothing of the half kept.
  theStandIn->Control("misbehave?endpoint=google&mode=stall");
  net::Outcome stalled = client.Exchange(request, buffer);
  // Part of a reply followed by silence gives -1, and the zero at buffer[0] shows none of the
  // partial reply was kept.
  EXPECT_EQ(stalled.count, -1);
  EXPECT_EQ(stalled.failure, net::Failure::kReadTimeout);
  EXPECT_EQ(buffer[0], '\0');
  // The usual reply under an error status.
  theStandIn->Control("misbehave?endpoint=google&mode=error");
  ASSERT_GT(client.Request(request, buffer), 0);
  // The status line says 503, yet the body still carries the translation, so callers must check
  // the status, not only the body.
  EXPECT_EQ(std::string(buffer.data()).rfind("HTTP/1.0 503 ", 0), 0u);
  EXPECT_NE(std::string(buffer.data()).find("[[["), std::string::npos);

  // Closed once, then answered: the retry gets the translation.
  theStandIn->Control("misbehave?endpoint=google&mode=close&times=1");
  // With times=1 the first try is closed and the retry, after a 10 ms pause, gets the answer.
  EXPECT_GT(net::RequestWithRetry(client, request, buffer, 10ms), 0);
  EXPECT_NE(std::string(buffer.data()).find("Hallo"), std::string::npos);
  // Clears the modes so later tests see the usual replies.
  theStandIn->Control("reset");
}

}  // namespace
