// The two translation jobs against the stand-in web services: what each
// service's translation turns into, how it is written back, and the cases in
// which the chat must stay as it was.

#include "translate/job_flow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "child_process.h"
#include "offline/apertium.h"
#include "scripted_server.h"
#include "stand_in_environment.h"
#include "support/offline_modes.h"

namespace {

using namespace std::chrono_literals;
using translate::Translator;

using net_testing::theLog;
using net_testing::theStandIn;
// The environment is registered during static initialisation, so gtest sets it up before the first
// test here; theStandIn and theLog come from the same namespace.
testing::Environment* const theEnvironment =
    testing::AddGlobalTestEnvironment(new net_testing::StandInEnvironment({"--no-apertium"}));

// Every call, in order, as one line each.
class RecordingChat : public translate::ChatWriter, public translate::JobReporter {
 public:
  // Each override appends one line tagged with its kind of call, so a test checks the order and
  // the arguments of every write with a single vector comparison.
  void AddOwnText(std::wstring_view text) override { calls.push_back(L"own " + std::wstring(text)); }
  void EditMessage(std::int32_t id, std::wstring_view text) override {
    calls.push_back(L"edit " + std::to_wstring(id) + L" " + std::wstring(text));
  }
  void SendChatMessage(std::wstring_view chat, std::wstring_view text) override {
    calls.push_back(L"send " + std::wstring(chat) + L" " + std::wstring(text));
  }
  void LogLine(const std::wstring& text) override { calls.push_back(L"log " + text); }
  std::vector<std::wstring> calls;
};

// alice has a display name, which appears as "[Alice]" in incoming text; her profile language is
// German. pedro has no name and a Brazilian Portuguese profile.
const std::map<std::wstring, translate::ContactDetails> kContacts = {
    {L"alice", {L"Alice", L"de"}},
    {L"pedro", {L"", L"pt-BR"}},
};
// A handle not in kContacts yields nullopt, meaning an unknown contact.
const translate::ContactLookup kLookup =
    [](std::wstring_view handle) -> std::optional<translate::ContactDetails> {
  auto found = kContacts.find(std::wstring(handle));
  if (found == kContacts.end()) return std::nullopt;
  return found->second;
};

// Settings that translate English into German with every service.
settings::Settings GermanSettings(Translator service) {
  // Each web service's pair is set to English into German in that service's own codes. ShowFlags 1
  // makes the "(flag:de)" part appear in the expected text.
  settings::Settings s;
  s.Translator = static_cast<int>(service);
  s.GoogleFromLang = L"en";
  s.GoogleToLang = L"de";
  s.BingFromLang = L"en";
  s.BingToLang = L"de";
  s.BabylonFromLang = L"0";
  s.BabylonToLang = L"6";
  s.PromtFromLang = L"e";
  s.PromtTo = L"g";
  s.YandexFromLang = L"en";
  s.YandexToLang = L"de";
  s.Systran = L"en_de";
  s.ShowFlags = 1;
  return s;
}

// Counts newline characters in theLog. Tests compare counts taken before and after a run and rely
// on each request to a service adding one line.
std::size_t LogLines() {
  std::string log = testing_support::ReadFile(theLog);
  return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
}

// Runs the job for message 7 in chat "#me/$alice;1", with the window's flag and a 1 ms duration.
// The caller passes in the clients, so timeouts or proxy settings made on them apply to the run.
std::vector<std::wstring> RunOutgoingWith(net::ServiceClients& clients, const settings::Settings& s,
                                          const std::wstring& body, const std::wstring& partner = L"alice",
                                          const std::wstring& flag = L"de") {
  RecordingChat chat;
  const translate::OutgoingJobContext context{s, flag, kLookup, clients, chat, 1ms};
  translate::TranslateOutgoingJob({7, body, partner, L"#me/$alice;1"}, context);
  return chat.calls;
}

std::vector<std::wstring> RunOutgoing(const settings::Settings& s, const std::wstring& body,
                                      const std::wstring& partner = L"alice",
                                      const std::wstring& flag = L"de") {
  // A fresh set of clients for each run, so no client setting carries over from an earlier test.
  net::ServiceClients clients;
  return RunOutgoingWith(clients, s, body, partner, flag);
}

// The six web services; the offline kApertium service is exercised by the OfflineJobs fixture
// instead.
constexpr Translator kAllServices[] = {Translator::kGoogle,  Translator::kBabylon, Translator::kBing,
                                       Translator::kSysTran, Translator::kPromt,   Translator::kYandex};

// Runs the job for message 9 from alice in "#alice/$me;1". The recorder is both chat writer and
// reporter, so log lines and chat writes land in one ordered vector.
std::vector<std::wstring> RunIncoming(const settings::Settings& s, const std::wstring& body,
                                      const std::wstring& system = L"en") {
  RecordingChat chat;
  const translate::IncomingJobContext context{s, system, kLookup, chat, chat, 1ms};
  translate::TranslateIncomingJob({9, body, L"alice", L"#alice/$me;1"}, context);
  return chat.calls;
}

// Composition alone, without a service. Integration 0 keeps the original above the translation,
// integration 1 drops it, and hide leaves the bare translation.
TEST(OutgoingJob, Composition) {
  struct Case {
    Translator service;
    int integration, hide, flags, translit;
    const wchar_t* transliteration;
    const wchar_t* expected;
  } cases[] = {
      {Translator::kGoogle, 0, 0, 1, 0, L"", L"Hello\r\n( (flag:de)  Hallo )"},
      {Translator::kGoogle, 0, 0, 0, 0, L"", L"Hello\r\n( Hallo )"},
      // The transliteration line sits between the original and the translation.
      {Translator::kGoogle, 0, 0, 1, 1, L"Khallo", L"Hello\r\n( Translit: Khallo )\r\n( (flag:de)  Hallo )"},
      // Asked for but empty: no line for it.
      {Translator::kGoogle, 0, 0, 1, 1, L"", L"Hello\r\n( (flag:de)  Hallo )"},
      {Translator::kGoogle, 1, 0, 1, 0, L"", L"( (flag:de)  Hallo )"},
      // New message with transliteration: the translation still starts on a line of its own.
      {Translator::kGoogle, 1, 0, 1, 1, L"Khallo", L"( Translit: Khallo )\r\n( (flag:de)  Hallo )"},
      {Translator::kGoogle, 1, 0, 0, 1, L"", L"\r\n( Hallo )"},
      {Translator::kBing, 0, 0, 1, 1, L"Khallo", L"Hello\r\n( (flag:de)  Hallo )"},
      {Translator::kPromt, 1, 0, 1, 0, L"", L"( (flag:de)  Hallo )"},
      {Translator::kGoogle, 0, 1, 1, 1, L"Khallo", L"Hallo"},
      {Translator::kYandex, 1, 1, 1, 0, L"", L"Hallo"},
  };
  // Trace of the case Google, 1, 0, 0, 1 with an empty transliteration: no Translit line and no
  // flag, yet the CR LF that separates it is kept, giving "\r\n( Hallo )". Bing ignores a
  // transliteration it is given.
  for (const Case& c : cases) {
    settings::Settings s;
    s.SkypeIntegration = c.integration;
    s.HideOriginalMessages = c.hide;
    s.ShowFlags = c.flags;
    s.ShowTranslit = c.translit;
    EXPECT_EQ(translate::ComposeOutgoingText(c.service, s, L"Hello", L"Hallo", c.transliteration, L"de"),
              c.expected)
        << c.expected;
  }
  // With an empty flag code, the parenthesised translation loses only its flag part.
  settings::Settings s;
  s.SkypeIntegration = 1;
  EXPECT_EQ(translate::ComposeOutgoingText(Translator::kBing, s, L"Hello", L"Hallo", L"", L""), L"( Hallo )")
      << "no flag code, no flag part";
}

// In edit mode each service adds the text to the own window and then edits message 7 in place. The
// whole sequence is compared, so this also checks how each service's reply is cut.
TEST(OutgoingJob, EveryServiceRewritesTheMessageInEditMode) {
  struct Case {
    Translator service;
    std::vector<std::wstring> calls;
  } cases[] = {
      {Translator::kGoogle, {L"own Hello\r\n( (flag:de)  Hallo )", L"edit 7 Hello\r\n( (flag:de)  Hallo )"}},
      {Translator::kBing, {L"own Hello\r\n( (flag:de)  Hallo )", L"edit 7 Hello\r\n( (flag:de)  Hallo )"}},
      // Babylon's translation always goes out as a message of its own.
      {Translator::kBabylon,
       {L"own Hello\r\n( (flag:de)  Hallo )", L"send #me/$alice;1 Hello\r\n( (flag:de)  Hallo )"}},
      // SysTran keeps the window's flag: "de" here, whatever the pair.
      {Translator::kSysTran, {L"own Hello\r\n( (flag:de)  Hallo )", L"edit 7 Hello\r\n( (flag:de)  Hallo )"}},
      {Translator::kPromt, {L"own Hello\r\n( (flag:de)  Hallo )", L"edit 7 Hello\r\n( (flag:de)  Hallo )"}},
      {Translator::kYandex, {L"own Hello\r\n( (flag:de)  Hallo )", L"edit 7 Hello\r\n( (flag:de)  Hallo )"}},
  };
  for (const Case& c : cases) {
    settings::Settings s = GermanSettings(c.service);
    s.SkypeIntegration = 0;
    EXPECT_EQ(RunOutgoing(s, L"Hello"), c.calls) << "service " << static_cast<int>(c.service);
  }
}

// In new message mode the text is added to the own window and sent to the chat; message 7 is not
// edited.
TEST(OutgoingJob, NewMessageModeAndHiddenOriginal) {
  settings::Settings s = GermanSettings(Translator::kYandex);
  s.SkypeIntegration = 1;
  EXPECT_EQ(RunOutgoing(s, L"Hello"), (std::vector<std::wstring>{L"own ( (flag:de)  Hallo )",
                                                                 L"send #me/$alice;1 ( (flag:de)  Hallo )"}));
  // With originals hidden, message 7 is first edited to empty, then the bare translation is added
  // and sent.
  s.HideOriginalMessages = 1;
  EXPECT_EQ(RunOutgoing(s, L"Hello"),
            (std::vector<std::wstring>{L"edit 7 ", L"own Hallo", L"send #me/$alice;1 Hallo"}));
  s.SkypeIntegration = 2;  // no known way of writing back
  EXPECT_TRUE(RunOutgoing(s, L"Hello").empty());
}

// The markup is stripped before the request: only "Hello" is left in the written original, and
// Google's transliteration gets its own line.
TEST(OutgoingJob, MarkupIsCleanedAndTransliterationShown) {
  settings::Settings s = GermanSettings(Translator::kGoogle);
  s.SkypeIntegration = 0;
  s.ShowTranslit = 1;
  s.GoogleToLang = L"ru";
  // The window's flag "ru" is kept: the target was chosen there.
  EXPECT_EQ(
      RunOutgoing(s, L"<b class=\"x\">Hello</b>", L"alice", L"ru"),
      (std::vector<std::wstring>{
          L"own Hello\r\n( Translit: Privet )\r\n( (flag:ru)  \u041f\u0440\u0438\u0432\u0435\u0442 )",
          L"edit 7 Hello\r\n( Translit: Privet )\r\n( (flag:ru)  \u041f\u0440\u0438\u0432\u0435\u0442 )"}));
}

// With target AUTO, the partner's profile language decides the target. pedro's "pt-BR" becomes
// Google's "pt", and the flag follows it.
TEST(OutgoingJob, TargetFollowsThePartnerOrThePerContactCode) {
  settings::Settings s = GermanSettings(Translator::kGoogle);
  s.SkypeIntegration = 1;
  s.GoogleToLang = L"AUTO";
  // A partner with a Brazilian profile gets Google's "pt", and the flag follows.
  auto calls = RunOutgoing(s, L"Hello", L"pedro", L"AUTO");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], L"send #me/$alice;1 ( (flag:pt)  Ol\u00e1 )");
  // rfind finds the most recent request in theLog, which must carry the pair en to pt.
  EXPECT_NE(testing_support::ReadFile(theLog).rfind("&sl=en&tl=pt\""), std::string::npos);

  // A per-contact code wins over the stored target and recomputes the flag.
  s.GoogleToLang = L"de";
  // An entry in TranslateOnlyList is handle|code. alice's "fr" replaces the stored "de" for both
  // the target and the flag.
  s.TranslateOnlyList = L"alice|fr";
  calls = RunOutgoing(s, L"Hello");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], L"send #me/$alice;1 ( (flag:fr)  Bonjour )");
}

TEST(OutgoingJob, NothingIsWrittenWhenThereIsNothingToWrite) {
  // Snapshot of the request count; the two runs that follow must not add to it.
  const std::size_t before = LogLines();
  settings::Settings s = GermanSettings(Translator::kBing);
  // The per-contact code "00" turns translation off for alice.
  s.TranslateOnlyList = L"alice|00";
  EXPECT_TRUE(RunOutgoing(s, L"Hello").empty()) << "disabled contact";
  s.TranslateOnlyList.clear();
  // Source "de" equals target "de", so no request is made.
  s.BingFromLang = L"de";
  EXPECT_TRUE(RunOutgoing(s, L"Hello").empty()) << "source equals target";
  EXPECT_EQ(LogLines(), before) << "neither may reach a service";

  s = GermanSettings(Translator::kGoogle);
  // Here a request is made, but the translation equals the text, so nothing is written. This is
  // checked after the count assertion for that reason.
  EXPECT_TRUE(RunOutgoing(s, L"Berlin").empty()) << "the translation equals the text";

  // No reply twice: sent once more, then given up in silence.
  theStandIn->Control("misbehave?endpoint=promt&mode=close&times=2");
  // Promt's connection is closed twice. The job tries exactly once more, two requests in all, and
  // then writes nothing.
  s = GermanSettings(Translator::kPromt);
  const std::size_t start = LogLines();
  EXPECT_TRUE(RunOutgoing(s, L"Hello").empty());
  EXPECT_EQ(LogLines() - start, 2u);
  // Reset so that later tests get normal replies.
  theStandIn->Control("reset");
}

// An error status, whatever the body says, is no translation: the stand-in
// sends its usual reply, markers and all, under a 503.
TEST(OutgoingJob, AReplyWithoutASuccessStatusIsNoTranslation) {
  for (Translator service : kAllServices) {
    SCOPED_TRACE(static_cast<int>(service));
    // The "*" endpoint makes every service answer with an error status.
    theStandIn->Control("misbehave?endpoint=*&mode=error");
    EXPECT_TRUE(RunOutgoing(GermanSettings(service), L"Hello").empty());
    // After the reset the same run succeeds, which shows that the empty result came from the
    // status alone.
    theStandIn->Control("reset");
    // The same request with a success status is translated.
    EXPECT_EQ(RunOutgoing(GermanSettings(service), L"Hello").size(), 2u);
  }
}

// A reply that stalls part-way is a failure, not a cut-off translation: it
// is sent once more, and when that stalls too nothing is written.
TEST(OutgoingJob, AStalledReplyIsNoTranslation) {
  net::ServiceClients clients;
  // The clients are shared across the loop, so these timeouts apply to every service's requests.
  clients.ForEach([](net::WebClient& client) { client.SetTimeouts({5000ms, 300ms}); });
  for (Translator service : kAllServices) {
    SCOPED_TRACE(static_cast<int>(service));
    const std::size_t start = LogLines();
    // SysTran's cookie request stalls twice as well, and the text goes out all the same.
    const std::size_t requests = service == Translator::kSysTran ? 4 : 2;
    theStandIn->Control("misbehave?endpoint=*&mode=stall&times=" + std::to_string(requests));
    EXPECT_TRUE(RunOutgoingWith(clients, GermanSettings(service), L"Good morning").empty());
    // Each stalled request is logged, so the count shows one retry per request and no more.
    EXPECT_EQ(LogLines() - start, requests);
    theStandIn->Control("reset");
  }
}

// Through a proxy with a user name, only an HTTP proxy is sent the password in
// a header line; through a SOCKS tunnel the line would reach the service.
TEST(OutgoingJob, OnlyAnHttpProxyIsSentTheAuthorizationLine) {
  using net_testing::Bytes;
  using net_testing::Read;
  using net_testing::ReadHead;
  using net_testing::Write;
  // A success reply with a Google body, which the proxy returns once it has read the request head.
  const std::string reply = "HTTP/1.0 200 OK\r\n\r\n[[[\"Hallo\",\"Hello\"]],,\"en\"]";
  // The service address override, which the SOCKS5 proxy is asked to reach.
  const std::string route = "127.0.0.1";
  // type is the proxy kind passed to ApplyProxySettings. script is the proxy's side of the
  // exchange in order. carriesLine says whether the request may hold Proxy-Authorization.
  struct Case {
    const char* name;
    int type;
    net_testing::Script script;
    bool carriesLine;
  } cases[] = {
      {"HTTP", 0, {ReadHead(), Write(reply)}, true},
      {"SOCKS5",
       1,
       {Read(4), Write(Bytes({5, 2})), Read(3 + 1 + 1), Write(Bytes({1, 0})), Read(7 + route.size()),
        Write(Bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0})), ReadHead(), Write(reply)},
       false},
      {"SOCKS4",
       2,
       {Read(9 + 1), Write(Bytes({0, 0x5A, 0, 0, 0, 0, 0, 0})), ReadHead(), Write(reply)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server plays the script for one connection.
    net_testing::ScriptedServer proxy({c.script});
    net::ServiceClients clients;
    // Proxy with user "u" and password "p"; it must be applied before the run.
    ASSERT_TRUE(net::ApplyProxySettings(clients, {true, L"127.0.0.1", proxy.port(), c.type, L"u", L"p"}));
    settings::Settings s = GermanSettings(Translator::kGoogle);
    s.ProxyEnable = 1;
    EXPECT_EQ(RunOutgoingWith(clients, s, L"Hello").size(), 2u);
    // Only the first connection is inspected. Its bytes hold any SOCKS handshake followed by the
    // HTTP request.
    const std::string received = proxy.Connections().at(0).received;
    EXPECT_NE(received.find("GET "), std::string::npos);
    // The authorization line must appear for HTTP and must be absent through either SOCKS tunnel.
    EXPECT_EQ(received.find("Proxy-Authorization:") != std::string::npos, c.carriesLine) << received;
  }
}

TEST(OutgoingJob, SysTranSendsAgainWithoutCookies) {
  // The cookie endpoint closes the connection twice, so the job goes on without cookies.
  theStandIn->Control("misbehave?endpoint=systran-cookies&mode=close&times=2");
  settings::Settings s = GermanSettings(Translator::kSysTran);
  // Without its session cookie the stand-in answers with no marker: nothing written.
  EXPECT_TRUE(RunOutgoing(s, L"Hello").empty());
  const std::string log = testing_support::ReadFile(theLog);
  // The log shows that the text request to "systran" was still made after both cookie requests
  // failed.
  EXPECT_NE(log.rfind("\"endpoint\": \"systran\""), std::string::npos);
  theStandIn->Control("reset");
}

TEST(IncomingJob, ShownInTheLogAndSentIntoTheChatWhenWanted) {
  settings::Settings s;
  // AUTO with system language "en" makes English the target.
  s.TranslateIncomingLanguage = L"AUTO";
  s.TranslateInChat = 1;
  // Incoming text is prefixed with the contact's display name. In chat mode it is added and sent,
  // and then logged.
  EXPECT_EQ(RunIncoming(s, L"Hallo", L"en"),
            (std::vector<std::wstring>{L"own [Alice] Hello", L"send #alice/$me;1 [Alice] Hello",
                                       L"log [Alice] Hello"}));
  s.TranslateInChat = 0;
  // Tags are removed and the entity is decoded before translating; the text is shown as the
  // service returns it.
  EXPECT_EQ(RunIncoming(s, L"Hallo &amp; <b x>Welt</b>", L"en"),
            (std::vector<std::wstring>{L"log [Alice] hello & world"}));
  // The request leaves the source to the service and asks for English.
  EXPECT_NE(testing_support::ReadFile(theLog).rfind("&sl=auto&tl=en\""), std::string::npos);

  s.TranslateIncomingLanguage = L"de";
  // Target "de" equals the message's language: the translation equals the text, so nothing is
  // written.
  EXPECT_TRUE(RunIncoming(s, L"Hallo").empty()) << "the translation equals the text";
  // Nothing remains after the tags are removed, so there is no call at all.
  EXPECT_TRUE(RunIncoming(s, L"<b x></b>").empty()) << "nothing left after cleaning";
}

// The offline service, with the real installed English-Spanish pair in a
// modes folder of the test's own. Nothing of it may reach a web service.
class OfflineJobs : public testing::Test {
 protected:
  // Collects every status line that reaches it through `once`.
  class Statuses : public translate::StatusReporter {
   public:
    void StatusLine(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
  };

  // Offline settings with the given pair and flags shown; incoming settings are left at their
  // defaults.
  static settings::Settings Offline(const wchar_t* from, const wchar_t* to) {
    settings::Settings s;
    s.Translator = static_cast<int>(Translator::kApertium);
    s.ApertiumFromLang = from;
    s.ApertiumToLang = to;
    s.ShowFlags = 1;
    return s;
  }

  // The engine may be null (see the test with nothing installed). The web clients are created but
  // must go unused.
  std::vector<std::wstring> Outgoing(offline::ApertiumEngine* engine, const settings::Settings& s,
                                     const std::wstring& body, const std::wstring& flag = L"es") {
    RecordingChat chat;
    net::ServiceClients clients;
    translate::OutgoingJobContext context{s, flag, kLookup, clients, chat, 1ms};
    context.offline = engine;
    // Status lines pass through `once`, which is shared by every run within one test; the tests
    // below show which lines it repeats.
    context.status = &once;
    translate::TranslateOutgoingJob({7, body, L"alice", L"#me/$alice;1"}, context);
    return chat.calls;
  }

  std::vector<std::wstring> Incoming(offline::ApertiumEngine* engine, const settings::Settings& s,
                                     const std::wstring& body) {
    RecordingChat chat;
    translate::IncomingJobContext context{s, L"en", kLookup, chat, chat, 1ms};
    context.offline = engine;
    context.status = &once;
    translate::TranslateIncomingJob({9, body, L"alice", L"#alice/$me;1"}, context);
    return chat.calls;
  }

  // The web log must not have grown since the fixture was built, whatever the test did.
  void TearDown() override { EXPECT_EQ(LogLines(), webRequestsBefore) << "a web service was asked"; }

  // Declaration order matters: modes must exist before engine reads its path, and statuses before
  // once, which holds it.
  testing_support::ModesFolder modes{"eng-spa", "spa-eng"};
  offline::ApertiumEngine engine{modes.path()};
  Statuses statuses;
  translate::StatusOncePerRun once{statuses};
  const std::size_t webRequestsBefore = LogLines();
};

TEST_F(OfflineJobs, OutgoingGoesThroughTheSameFlowAsTheWebServices) {
  struct Case {
    const char* why;
    int integration, hide;
    const wchar_t* to;
    const wchar_t* contactList;
    const wchar_t* flag;  // the window's
    std::vector<std::wstring> calls;
  } cases[] = {
      {"edit mode rewrites the message",
       0,
       0,
       L"es",
       L"",
       L"es",
       {L"own Good morning\r\n( (flag:es)  Buenos d\u00edas )",
        L"edit 7 Good morning\r\n( (flag:es)  Buenos d\u00edas )"}},
      {"new message mode",
       1,
       0,
       L"es",
       L"",
       L"es",
       {L"own ( (flag:es)  Buenos d\u00edas )", L"send #me/$alice;1 ( (flag:es)  Buenos d\u00edas )"}},
      {"hidden original",
       1,
       1,
       L"es",
       L"",
       L"es",
       {L"edit 7 ", L"own Buenos d\u00edas", L"send #me/$alice;1 Buenos d\u00edas"}},
      {"a per-contact code wins over the partner's profile and sets the flag",
       1,
       0,
       L"AUTO",
       L"alice|es",
       L"AUTO",
       {L"own ( (flag:es)  Buenos d\u00edas )", L"send #me/$alice;1 ( (flag:es)  Buenos d\u00edas )"}},
      {"the per-contact code \"00\" disables", 1, 0, L"es", L"alice|00", L"es", {}},
  };
  // Only integration, hide and the contact list vary; the source is always English.
  for (const Case& c : cases) {
    settings::Settings s = Offline(L"en", c.to);
    s.SkypeIntegration = c.integration;
    s.HideOriginalMessages = c.hide;
    s.TranslateOnlyList = c.contactList;
    EXPECT_EQ(Outgoing(&engine, s, L"Good morning", c.flag), c.calls) << c.why;
  }
  // None of these runs, the disabled one included, produces a status line.
  EXPECT_TRUE(statuses.lines.empty());
}

TEST_F(OfflineJobs, AMissingPairIsSaidOncePerPairAndTheChatStaysAsItWas) {
  settings::Settings toGerman = Offline(L"en", L"de");
  // Two messages for the missing en to de pair give a single status line.
  EXPECT_TRUE(Outgoing(&engine, toGerman, L"Hello").empty());
  EXPECT_TRUE(Outgoing(&engine, toGerman, L"Good night").empty());
  // The partner's profile language (German) is followed, and is not installed either.
  EXPECT_TRUE(Outgoing(&engine, Offline(L"en", L"AUTO"), L"Hello", L"AUTO").empty());
  // es to de is a new missing pair, so it is reported once more.
  EXPECT_TRUE(Outgoing(&engine, Offline(L"es", L"de"), L"Hola").empty());
  EXPECT_EQ(statuses.lines,
            (std::vector<std::wstring>{L"No offline translation from English to German is installed",
                                       L"No offline translation from Spanish to German is installed"}));
}

TEST_F(OfflineJobs, NothingInstalledIsSaidOnceAndNothingGoesToTheWeb) {
  testing_support::ModesFolder empty;
  offline::ApertiumEngine none(empty.path());
  // An empty modes folder means nothing is installed.
  ASSERT_FALSE(none.Installed());
  settings::Settings s = Offline(L"en", L"es");
  s.TranslateIncoming = 1;
  s.TranslateIncomingLanguage = L"en";
  EXPECT_TRUE(Outgoing(&none, s, L"Hello").empty());
  // A null engine is treated the same as an engine with nothing installed.
  EXPECT_TRUE(Outgoing(nullptr, s, L"Hello").empty());
  EXPECT_TRUE(Incoming(&none, s, L"Hola").empty());
  // Three runs, outgoing and incoming together, produce one line.
  EXPECT_EQ(statuses.lines, std::vector<std::wstring>{std::wstring(translate::kOfflineNotInstalled)});
}

TEST_F(OfflineJobs, IncomingIsTranslatedOfflineAndShownLikeAWebTranslation) {
  struct Case {
    const char* why;
    const wchar_t* target;
    const wchar_t* contactList;
    int inChat;
    const wchar_t* body;
    std::vector<std::wstring> calls;
  } cases[] = {
      {"the per-contact language is the source",
       L"en",
       L"alice|es",
       0,
       L"Buenos d\u00edas",
       {L"log [Alice] Good morning"}},
      {"sent into the chat when wanted",
       L"en",
       L"alice|es",
       1,
       L"Buenos d\u00edas",
       {L"own [Alice] Good morning", L"send #alice/$me;1 [Alice] Good morning", L"log [Alice] Good morning"}},
      // Alice's profile says German, which no pair translates from: the
      // installed pairs into the target are tried instead.
      {"an unknown source is found among the pairs",
       L"en",
       L"",
       0,
       L"La casa es grande",
       {L"log [Alice] The house is big"}},
      {"into Spanish", L"es", L"", 0, L"The house is big", {L"log [Alice] La casa es grande"}},
      {"a message already in the target language is left alone", L"en", L"", 0, L"The house is big", {}},
  };
  // The outgoing pair stays en to es; the incoming target comes from TranslateIncomingLanguage.
  for (const Case& c : cases) {
    settings::Settings s = Offline(L"en", L"es");
    s.TranslateIncomingLanguage = c.target;
    s.TranslateOnlyList = c.contactList;
    s.TranslateInChat = c.inChat;
    EXPECT_EQ(Incoming(&engine, s, c.body), c.calls) << c.why;
  }
}

// A message longer than the offline translator takes stays as it was; the
// status line says why, for every such message, each time.
TEST_F(OfflineJobs, AMessageTooLongForTheOfflineTranslatorIsLeftAloneWithAStatusLine) {
  // The same pairs with a 20-character bound.
  offline::ApertiumEngine small{modes.path(), {.longestMessage = 20}};
  const std::wstring atBound = L"The house is big now";
  // Exactly 20 characters is still accepted: the bound includes its own value.
  ASSERT_EQ(atBound.size(), 20u);
  settings::Settings s = Offline(L"en", L"es");
  s.SkypeIntegration = 1;
  s.TranslateIncomingLanguage = L"es";
  s.TranslateInChat = 0;
  EXPECT_EQ(Outgoing(&small, s, atBound),
            (std::vector<std::wstring>{L"own ( (flag:es)  La casa es grande ahora )",
                                       L"send #me/$alice;1 ( (flag:es)  La casa es grande ahora )"}));
  EXPECT_EQ(Incoming(&small, s, atBound), std::vector<std::wstring>{L"log [Alice] La casa es grande ahora"});
  EXPECT_TRUE(statuses.lines.empty());

  // 21 characters, one over the bound.
  const std::wstring over = atBound + L"!";
  // Far above the default bound of 5000 named in the status line.
  const std::wstring digits(40000, L'7');
  EXPECT_TRUE(Outgoing(&small, s, over).empty());
  EXPECT_TRUE(Outgoing(&small, s, over).empty());
  EXPECT_TRUE(Incoming(&small, s, over).empty());
  // The default bound, with a message that would hold the analyser for seconds.
  s.TranslateIncomingLanguage = L"en";
  // The default engine, which rejects the long message without running it.
  EXPECT_TRUE(Incoming(&engine, s, digits).empty());
  // A normal message afterwards still translates.
  EXPECT_EQ(Incoming(&engine, s, L"El perro es peque\u00f1o"),
            std::vector<std::wstring>{L"log [Alice] The dog is small"});
  const std::wstring overSmall =
      L"Not translated: the message has 21 characters, more than the offline translator takes (20)";
  // Unlike a missing pair, the over-length line repeats for each message: three for the small
  // engine and one for the default.
  EXPECT_EQ(statuses.lines, (std::vector<std::wstring>{overSmall, overSmall, overSmall,
                                                       L"Not translated: the message has 40000 characters, "
                                                       L"more than the offline translator takes (5000)"}));
}

}  // namespace
