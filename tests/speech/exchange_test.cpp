// Speech jobs against the stand-in web services (what is asked of which
// service) and against a scripted server (the exact bytes of each request).
// The program reaches the stand-in through TESSAVO_SERVICE_ADDRESS, set
// before the first client is made.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "net/proxy_settings.h"
#include "scripted_server.h"
#include "speech/speaker.h"
#include "speech/speech_requests.h"
#include "stand_in_environment.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

using net_testing::theLog;
using net_testing::theStandIn;
testing::Environment* const theEnvironment =
    testing::AddGlobalTestEnvironment(new net_testing::StandInEnvironment());

// The request targets the stand-in logged so far, in order.
std::vector<std::string> LoggedTargets() {
  std::vector<std::string> targets;
  std::istringstream lines(testing_support::ReadFile(theLog));
  constexpr std::string_view kKey = "\"target\": \"";
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(kKey);
    if (at == std::string::npos) continue;
    const std::size_t start = at + kKey.size();
    targets.push_back(line.substr(start, line.find('"', start) - start));  // targets hold no quotes
  }
  return targets;
}

// The requests a call sends: the stand-in logs each request before it
// answers, so what the call sent is in the log once it has returned.
template <class Fn>
std::vector<std::string> TargetsOf(Fn&& call) {
  const std::size_t before = LoggedTargets().size();
  call();
  std::vector<std::string> targets = LoggedTargets();
  targets.erase(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(before));
  return targets;
}

bool IsMp3(std::string_view body) {
  return body.size() > 100 &&
         (body.starts_with("ID3") || (static_cast<unsigned char>(body[0]) == 0xff &&
                                      (static_cast<unsigned char>(body[1]) & 0xe0) == 0xe0));
}

const std::string kISpeech = "/api/rest?format=mp3&action=convert&apikey=a3f09c1e5b7d42e8906c1f2ab4d85e73";

TEST(SpeechRequests, EachChoiceAsksItsServiceOrNothing) {
  struct Case {
    const char* quirk;
    int voice;
    int rate;
    const wchar_t* text;
    std::vector<std::string> targets;
  } cases[] = {
      {"no narrator", 0, 3, L"Hello", {}},
      {"negative voice", -4, 3, L"Hello", {}},
      {"voice past the last row (hand-edited file)", 107, 3, L"Hello", {}},
      {"nothing left after the markup", 23, 3, L"<b class=\"x\"></b>", {}},
      {"empty message", 75, 3, L"", {}},
      {"iSpeech, slowest rate after &speed=",
       23,
       0,
       L"Hello",
       {kISpeech + "&speed=-10&voice=usenglishfemale&text=Hello"}},
      {"iSpeech, last row, rate out of range",
       63,
       9,
       L"Bonjour",
       {kISpeech + "&speed=0&voice=cafrenchfemale&text=Bonjour"}},
      {"Google takes no rate; markup and entities cleaned, UTF-8 encoded",
       75,
       0,
       L"<b class=\"x\">Tom &amp; J\u00e9r\u00f4me</b>",
       {"/translate_tts?ie=UTF-8&q=Tom%20%26%20J%C3%A9r%C3%B4me&tl=en"}},
      {"Google, code with a region", 70, 6, L"Hi", {"/translate_tts?ie=UTF-8&q=Hi&tl=zh-CN"}},
      {"control characters removed, tab and line feed kept, carriage return a line feed",
       75,
       3,
       L"Loud\u000150A\tnow\r\nthen\u0007\u007f\u009b",
       {"/translate_tts?ie=UTF-8&q=Loud50A%09now%0A%0Athen&tl=en"}},
      {"nothing left but control characters", 75, 3, L"\u0001\u0002\u001b", {}},
  };
  net::ServiceClients clients;
  speech::Speaker speaker(10ms);
  for (const Case& c : cases) {
    std::optional<std::string> reply;
    const std::vector<std::string> targets = TargetsOf([&] {
      reply = speaker.FetchAudio(c.text, {c.voice, c.rate}, clients, {});
    });
    EXPECT_EQ(targets, c.targets) << c.quirk;
    EXPECT_EQ(reply.has_value(), !c.targets.empty()) << c.quirk;
    if (reply) {
      const std::optional<std::string_view> audio = speech::AudioBody(*reply);
      EXPECT_TRUE(audio && IsMp3(*audio)) << c.quirk;
    }
  }
}

TEST(SpeechRequests, NaturalReadersFetchesItsTokenOnceAndTriesAgainAfterAFailure) {
  net::ServiceClients clients;
  speech::Speaker speaker(10ms);

  // The token service fails twice (the request and its retry): nothing is
  // spoken, and the next job asks for a token again.
  theStandIn->Control("misbehave?endpoint=nr-token&mode=close&times=2");
  std::vector<std::string> targets = TargetsOf([&] {
    EXPECT_FALSE(speaker.FetchAudio(L"Hello", {1, 0}, clients, {}));
  });
  ASSERT_EQ(targets.size(), 2u);
  for (const std::string& target : targets)
    EXPECT_TRUE(target.starts_with("/v2/auth/requesttoken?")) << target;
  EXPECT_TRUE(speaker.NaturalReadersToken().empty());

  // The first job that gets a token makes two requests...
  std::optional<std::string> reply;
  targets = TargetsOf([&] { reply = speaker.FetchAudio(L"Hello", {1, 0}, clients, {}); });
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0],
            "/v2/auth/requesttoken?callback=yStxqa81194608599572060382_4922652794529&appid=qz4k81mtd7h"
            "&appsecret=7hv2xq9pme4rtd0kb6wzc1nsy8jg3fa");
  const std::string token = speaker.NaturalReadersToken();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(targets[1], "/v2/tts/?t=Hello&r=1&s=-10&requesttoken=" + token);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(IsMp3(speech::AudioBody(*reply).value_or("")));

  // ...later ones one, with the same token.
  targets = TargetsOf([&] { reply = speaker.FetchAudio(L"Good night", {22, 6}, clients, {}); });
  EXPECT_EQ(targets, std::vector<std::string>{"/v2/tts/?t=Good%20night&r=23&s=10&requesttoken=" + token});

  // The token stops working: that job gets a 401 and no audio, without asking
  // for a token again; the next job asks for a new one, once, and is spoken.
  theStandIn->Control("expire-tokens");
  targets = TargetsOf([&] { reply = speaker.FetchAudio(L"Hello", {1, 0}, clients, {}); });
  EXPECT_EQ(targets, std::vector<std::string>{"/v2/tts/?t=Hello&r=1&s=-10&requesttoken=" + token});
  ASSERT_TRUE(reply);
  EXPECT_FALSE(speech::AudioBody(*reply));
  targets = TargetsOf([&] { reply = speaker.FetchAudio(L"Hello", {1, 0}, clients, {}); });
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_TRUE(targets[0].starts_with("/v2/auth/requesttoken?")) << targets[0];
  const std::string renewed = speaker.NaturalReadersToken();
  EXPECT_FALSE(renewed.empty());
  EXPECT_NE(renewed, token);
  EXPECT_EQ(targets[1], "/v2/tts/?t=Hello&r=1&s=-10&requesttoken=" + renewed);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(IsMp3(speech::AudioBody(*reply).value_or("")));

  // A reply that is no audio at all (cut in its header) drops the token as well.
  theStandIn->Control("misbehave?endpoint=nr-tts&mode=cut&times=1");
  EXPECT_EQ(TargetsOf([&] { speaker.FetchAudio(L"Hi", {1, 0}, clients, {}); }).size(), 1u);
  EXPECT_TRUE(speaker.NaturalReadersToken().empty());
  theStandIn->Control("reset");
}

TEST(SpeechRequests, BadRepliesGiveNoAudio) {
  net::ServiceClients clients;
  clients.ForEach([](net::WebClient& client) { client.SetTimeouts({2000ms, 2000ms}); });
  speech::Speaker speaker(10ms);
  auto fetch = [&] { return speaker.FetchAudio(L"Hello", {75, 3}, clients, {}); };

  struct Case {
    const char* mode;
    bool replied;  // a positive count reaches the player, which then finds no audio
  } cases[] = {{"close&times=2", false}, {"garbage", true}, {"cut", true}, {"error", true}};
  for (const Case& c : cases) {
    theStandIn->Control(std::string("misbehave?endpoint=google-tts&mode=") + c.mode);
    const std::optional<std::string> reply = fetch();
    EXPECT_EQ(reply.has_value(), c.replied) << c.mode;
    if (reply) {
      EXPECT_FALSE(speech::AudioBody(*reply)) << c.mode;
    }
    theStandIn->Control("reset");
  }

  // Two megabytes are cut at the buffer, and what was read plays.
  theStandIn->Control("misbehave?endpoint=google-tts&mode=big");
  const std::optional<std::string> big = fetch();
  ASSERT_TRUE(big);
  EXPECT_EQ(big->size(), speech::kAudioReplyCapacity - 1);
  EXPECT_TRUE(speech::AudioBody(*big));
  theStandIn->Control("reset");

  // Closed once: the single retry gets the audio.
  theStandIn->Control("misbehave?endpoint=ispeech&mode=close&times=1");
  std::optional<std::string> retried;
  EXPECT_EQ(TargetsOf([&] { retried = speaker.FetchAudio(L"Hello", {23, 3}, clients, {}); }).size(), 2u);
  EXPECT_TRUE(retried && speech::AudioBody(*retried));
  theStandIn->Control("reset");
}

TEST(SpeechRequests, QuittingAbortsAnExchangeThatHangs) {
  net::ServiceClients clients;
  speech::Speaker speaker(10ms);
  theStandIn->Control("misbehave?endpoint=ispeech&mode=hang");
  const std::size_t before = LoggedTargets().size();
  std::stop_source quit;
  std::thread job([&] { EXPECT_FALSE(speaker.FetchAudio(L"Hello", {23, 3}, clients, quit.get_token())); });
  // The request has reached the stand-in once it is logged.
  for (int i = 0; i < 2000 && LoggedTargets().size() == before; ++i) std::this_thread::sleep_for(5ms);
  quit.request_stop();
  job.join();
  EXPECT_EQ(LoggedTargets().size(), before + 1);  // no retry after a stop
  theStandIn->Control("reset");
}

// Points every client at `server` instead of the stand-in.
void RouteTo(net::ServiceClients& clients, const net_testing::ScriptedServer& server) {
  clients.ForEach([&](net::WebClient& client) {
    const std::string host = client.targetHost();
    client.SetServiceAddress(net::HostPort{"127.0.0.1", server.port()});
    client.SetTarget(80, host);
  });
}

// A service that sends a byte now and then never lets the idle time-out pass;
// the whole exchange has one deadline, and the reply is given up there.
TEST(SpeechRequests, AServiceThatTricklesIsGivenUpAtTheDeadline) {
  net_testing::Script trickle = {
      net_testing::ReadHead(), net_testing::Write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\nID3")};
  for (int i = 0; i < 10; ++i) {
    trickle.push_back(net_testing::Pause(30));
    trickle.push_back(net_testing::Write("x"));
  }
  net_testing::ScriptedServer server({trickle});
  net::ServiceClients clients;
  RouteTo(clients, server);
  speech::Speaker speaker(10ms, 100ms);
  EXPECT_FALSE(speaker.FetchAudio(L"Hello", {75, 3}, clients, {}));
  // The same pace with room to finish is an ordinary reply.
  speech::Speaker patient(10ms, 60s);
  const std::optional<std::string> reply = patient.FetchAudio(L"Hello", {75, 3}, clients, {});
  ASSERT_TRUE(reply);
  EXPECT_EQ(speech::AudioBody(*reply), "ID3" + std::string(10, 'x'));
}

// A message is only queued by the speech job; the player's thread fetches its
// audio when its turn comes, so nothing waits behind a slow service. Stopping
// ends the fetch in progress and drops what waits, and nothing of the earlier
// messages is heard afterwards.
TEST(SpeechJobs, TheFetchRunsOnThePlayersThreadAndAStopEndsIt) {
  testing_support::TempDir dir;
  const std::filesystem::path played = dir.path() / "played", program = dir.path() / "player";
  testing_support::WriteFile(program, "#!/bin/sh\necho played >> '" + played.native() + "'\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // The clients and the speaker outlive the player's thread, which uses them.
  net::ServiceClients clients;
  speech::Speaker speaker(10ms);
  speech::SpeechFolder folder(dir.path() / "TessavoVarenth");
  speech::PlayerOptions options;
  options.program = program.native();
  speech::AudioPlayer player(folder, options);
  player.Start();

  theStandIn->Control("misbehave?endpoint=google-tts&mode=hang&times=1");
  const std::size_t before = LoggedTargets().size();
  const std::uint64_t generation = player.Generation();
  // Both return at once although the service never answers the first.
  ASSERT_TRUE(speaker.SpeakMessage(L"First", {75, 3}, clients, player, generation));
  ASSERT_TRUE(speaker.SpeakMessage(L"Second", {75, 3}, clients, player, generation));
  ASSERT_TRUE(testing_support::Eventually([&] { return LoggedTargets().size() > before; }, 60s))
      << "the first message was never fetched";
  player.StopActive();
  ASSERT_TRUE(player.WaitUntilIdle(60s));
  // A job of a message from before the stop, run late, is refused.
  EXPECT_FALSE(speaker.SpeakMessage(L"Third", {75, 3}, clients, player, generation));
  ASSERT_TRUE(speaker.SpeakMessage(L"After", {75, 3}, clients, player, player.Generation()));
  ASSERT_TRUE(player.WaitUntilIdle(60s));
  const std::vector<std::string> targets = LoggedTargets();
  EXPECT_EQ(std::vector<std::string>(targets.begin() + static_cast<std::ptrdiff_t>(before), targets.end()),
            (std::vector<std::string>{"/translate_tts?ie=UTF-8&q=First&tl=en",
                                      "/translate_tts?ie=UTF-8&q=After&tl=en"}));
  EXPECT_EQ(testing_support::ReadFile(played), "played\n");
  theStandIn->Control("reset");
}

// The exact bytes of each service's request, as a scripted server receives them.
TEST(SpeechRequests, RequestsAreSentByteForByte) {
  const std::string audioReply = "HTTP/1.0 200 OK\r\n\r\nMP3";
  net_testing::ScriptedServer server(
      {{net_testing::ReadHead(),
        net_testing::Write("HTTP/1.0 200 OK\r\n\r\nyStxqa({\"rst\":\"true\",\"requesttoken\":\"t0k3n\"})")},
       {net_testing::ReadHead(), net_testing::Write(audioReply)}});
  net::ServiceClients clients;
  RouteTo(clients, server);
  speech::Speaker speaker(10ms);
  EXPECT_EQ(speaker.FetchAudio(L"Hi you", {8, 2}, clients, {}), audioReply);
  EXPECT_EQ(speaker.FetchAudio(L"Hi you", {40, 5}, clients, {}), audioReply);
  EXPECT_EQ(speaker.FetchAudio(L"Hi you", {99, 5}, clients, {}), audioReply);

  const std::string ua(net::browserUserAgentLine);
  const std::string charset = "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n";
  const std::vector<std::string> expected = {
      "GET /v2/auth/requesttoken?callback=yStxqa81194608599572060382_4922652794529&appid=qz4k81mtd7h"
      "&appsecret=7hv2xq9pme4rtd0kb6wzc1nsy8jg3fa HTTP/1.0\r\nHost: api.naturalreaders.com\r\n" +
          charset + ua + "\r\n",
      "GET /v2/tts/?t=Hi%20you&r=2&s=-4&requesttoken=t0k3n HTTP/1.0\r\nHost: api.naturalreaders.com\r\n" +
          charset + ua + "\r\n",
      "GET /api/rest?format=mp3&action=convert&apikey=a3f09c1e5b7d42e8906c1f2ab4d85e73&speed=7"
      "&voice=brportuguesefemale&text=Hi%20you HTTP/1.0\r\nHost: api.ispeech.org\r\n" +
          charset + ua + "\r\n",
      "GET /translate_tts?ie=UTF-8&q=Hi%20you&tl=es HTTP/1.0\r\nHost: translate.google.com\r\n"
      "Accept-Charset: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n"
      "Accept-Encoding: gzip,deflate,sdch\r\n" +
          ua + "\r\n",
  };
  const std::vector<net_testing::ScriptedServer::Connection> connections =
      server.Connections(expected.size());
  ASSERT_EQ(connections.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(connections[i].received, expected[i]) << i;
}

}  // namespace
