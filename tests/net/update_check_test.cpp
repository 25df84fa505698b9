// The update check against the stand-in web services, with an injected clock:
// when a check is made at all, what the user is told, and when LastUpdateCheck
// changes.

#include "net/update_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "net/service_hosts.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using net_testing::StandIn;

// A fixed clock value; the cases give LastUpdateCheck relative to it.
constexpr std::int64_t kNow = 1'700'000'000;

std::size_t LogLines(const std::string& path) {
  std::ifstream in(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// Notice kinds are kept as int so the expected tables can compare pairs directly; stored stays
// empty when storeLastUpdateCheck is never called.
struct Outcome {
  std::vector<std::pair<int, std::string>> notices;
  std::optional<std::int64_t> stored;
};

class UpdateCheckTest : public testing::Test {
 protected:
  UpdateCheckTest() : log_((dir_.path() / "requests.jsonl").string()), standIn_(log_) {}

  // Runs one check synchronously with hooks that record every notice and store into run, and
  // returns what was recorded.
  Outcome Check(bool automatic, net::UpdateCheckSettings settings, std::int64_t now = kNow,
                std::stop_token stop = {}) {
    Outcome run;
    net::UpdateCheckHooks hooks;
    hooks.readSettings = [settings] { return settings; };
    hooks.storeLastUpdateCheck = [&run](std::int64_t value) { run.stored = value; };
    hooks.notice = [&run](net::NoticeKind kind, std::string_view version) {
      run.notices.emplace_back(kind, std::string(version));
    };
    hooks.now = [now] { return now; };
    // Zero pauses make the start and the retry immediate, so the close-twice cases take no real
    // time.
    hooks.startPause = 0ms;
    hooks.retryPause = 0ms;
    hooks.prepareClient = [port = standIn_.port()](net::WebClient& client) {
      client.SetServiceAddress(net::HostPort{"127.0.0.1", port});
      client.SetTarget(net::kServicePort, net::kUpdateHost);
    };
    net::CheckForUpdate(automatic, hooks, std::move(stop));
    return run;
  }

  testing_support::TempDir dir_;
  std::string log_;
  StandIn standIn_;
};

TEST_F(UpdateCheckTest, WhenToAskAndWhatToTell) {
  using Notices = std::vector<std::pair<int, std::string>>;
  // requests is the change in log lines, and an empty stored means LastUpdateCheck was left as it
  // was.
  struct Case {
    const char* name;
    bool automatic;
    bool manualSetting;    // ManualUpdateCheck
    std::int64_t last;     // LastUpdateCheck
    std::string control;   // how the stand-in answers (a /_sim/ request), "" for "1.00"
    std::size_t requests;  // how many requests reached the server
    Notices notices;
    std::optional<std::int64_t> stored;
  } cases[] = {
      {"a second short of two days: no request", true, false, kNow - 172799, "", 0, {}, {}},
      {"two days: a request; the same version is stored quietly",
       true,
       false,
       kNow - 172800,
       "",
       1,
       {},
       kNow},
      {"a future value: the clock went back", true, false, kNow + 100, "", 0, {}, kNow},
      {"a negative value asks at once", true, false, -5, "", 1, {}, kNow},
      {"no automatic checks when ManualUpdateCheck is set", true, true, 0, "", 0, {}, {}},
      {"the button still works then", false, true, 0, "", 1, {{net::kNoticeUpToDate, ""}}, {}},
      {"a newer version is offered",
       false,
       false,
       0,
       "version?latest=1.01",
       1,
       {{net::kNoticeNewVersion, "1.01"}},
       {}},
      {"an automatic check offers it too and stores the time",
       true,
       false,
       0,
       "version?latest=1.01",
       1,
       {{net::kNoticeNewVersion, "1.01"}},
       kNow},
      // The version runs to the end of the reply: a line break makes it differ.
      {"1.00 with a line break",
       false,
       false,
       0,
       "version?latest=1.00%0D%0A",
       1,
       {{net::kNoticeNewVersion, "1.00\r\n"}},
       {}},
      // Only 1023 bytes are read: a marker past them is not seen. The user
      // who pressed the button hears that the server was not reached.
      {"a marker past the buffer",
       false,
       false,
       0,
       "version?latest=1.01&pad=1100",
       1,
       {{net::kNoticeUnreachable, ""}},
       {}},
      {"a marker at position 0 counts as none",
       false,
       false,
       0,
       "version?latest=1.01&raw=1",
       1,
       {{net::kNoticeUnreachable, ""}},
       {}},
      {"an automatic check says nothing of a reply without a version",
       true,
       false,
       0,
       "version?latest=1.01&raw=1",
       1,
       {},
       {}},
      {"an error page (a proxy's, a portal's)",
       false,
       false,
       0,
       "misbehave?endpoint=update&mode=error&times=1",
       1,
       {{net::kNoticeUnreachable, ""}},
       {}},
      {"server closes: one retry, then the user is told",
       false,
       false,
       0,
       "misbehave?endpoint=update&mode=close&times=2",
       2,
       {{net::kNoticeUnreachable, ""}},
       {}},
      {"an automatic check says nothing and keeps the time",
       true,
       false,
       0,
       "misbehave?endpoint=update&mode=close&times=2",
       2,
       {},
       {}},
      {"the first try fails, the retry answers",
       false,
       false,
       0,
       "misbehave?endpoint=update&mode=close&times=1",
       2,
       {{net::kNoticeUpToDate, ""}},
       {}},
      {"a binary reply",
       false,
       false,
       0,
       "misbehave?endpoint=update&mode=garbage&times=1",
       1,
       {{net::kNoticeUnreachable, ""}},
       {}},
      {"a 2 MB reply",
       false,
       false,
       0,
       "misbehave?endpoint=update&mode=big&times=1",
       1,
       {{net::kNoticeUnreachable, ""}},
       {}},
      {"a reply cut mid-header",
       false,
       false,
       0,
       "misbehave?endpoint=update&mode=cut&times=1",
       1,
       {{net::kNoticeUnreachable, ""}},
       {}},
  };
  // Worked example: 172800 seconds is two days, so last = kNow - 172799 sends nothing while kNow -
  // 172800 sends one request and stores kNow.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standIn_.Control("reset");
    // The baseline answer is 1.00 after every reset, so a case with an empty control expects the
    // same version and the up-to-date outcome.
    standIn_.Control("version?latest=1.00");
    if (!c.control.empty()) standIn_.Control(c.control);
    const std::size_t before = LogLines(log_);
    net::UpdateCheckSettings settings;
    settings.manualUpdateCheck = c.manualSetting;
    settings.lastUpdateCheck = c.last;
    const Outcome run = Check(c.automatic, settings);
    // An unsigned difference; the log only grows, so it cannot wrap.
    EXPECT_EQ(LogLines(log_) - before, c.requests);
    EXPECT_EQ(run.notices, c.notices);
    EXPECT_EQ(run.stored, c.stored);
  }
}

TEST_F(UpdateCheckTest, TheRequestNamesTheFileByItsAbsoluteUrlWithoutAcceptCharset) {
  standIn_.Control("reset");
  net::UpdateCheckSettings settings;
  // A user name without an enabled proxy gives no authorization line.
  settings.proxy = {false, L"127.0.0.1", 3128, 0, L"u", L"p"};
  Check(false, settings);
  const std::string expected =
      "GET http://www.tessavo.com/lversion.txt HTTP/1.0\r\nHost: www.tessavo.com\r\n" +
      std::string(net::browserUserAgentLine) + "\r\n";
  // An empty argument gives no proxy line, so the head ends right after the user-agent line.
  EXPECT_EQ(net::BuildUpdateRequest(""), expected);
  std::ifstream in(log_);
  std::string last, line;
  while (std::getline(in, line)) last = line;
  // The logged target is the absolute URL from the request line.
  EXPECT_NE(last.find("\"target\": \"http://www.tessavo.com/lversion.txt\""), std::string::npos) << last;
  EXPECT_EQ(last.find("Accept-Charset"), std::string::npos) << last;
  EXPECT_EQ(last.find("Proxy-Authorization"), std::string::npos) << last;
}

// A stop during the one-hour start pause must end the check before it reads the settings or sends
// anything.
TEST_F(UpdateCheckTest, AStopInThePauseEndsTheCheckWithoutARequest) {
  standIn_.Control("reset");
  const std::size_t before = LogLines(log_);
  std::stop_source stop;
  Outcome run;
  net::UpdateCheckHooks hooks;
  bool asked = false;
  // Sets asked, so the test shows the settings are read only after the pause.
  hooks.readSettings = [&] {
    asked = true;
    return net::UpdateCheckSettings{};
  };
  hooks.storeLastUpdateCheck = [&](std::int64_t value) { run.stored = value; };
  hooks.notice = [&](net::NoticeKind kind, std::string_view) { run.notices.emplace_back(kind, ""); };
  hooks.startPause = 1h;
  // The stop may come before or during the pause; either way the check must return without waiting
  // out the hour.
  std::thread quit([&] { stop.request_stop(); });
  net::CheckForUpdate(true, hooks, stop.get_token());
  quit.join();
  EXPECT_FALSE(asked);
  EXPECT_TRUE(run.notices.empty());
  EXPECT_EQ(LogLines(log_), before);
}

// Only the first %s takes the version; every other % sequence stays as text, so "%s and %s" gives
// "1.01 and %s".
TEST(VersionNoticeText, TheTranslatedTextIsNeverUsedAsAFormat) {
  struct Case {
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {L"Version %s is available.", L"Version 1.01 is available."},
      {L"No placeholder here.", L"No placeholder here. 1.01"},
      {L"%s and %s", L"1.01 and %s"},
      {L"%n%d %s 100%", L"%n%d 1.01 100%"},
      {L"", L" 1.01"},
  };
  // A text without %s, even an empty one, gets a space and the version appended.
  for (const Case& c : cases) EXPECT_EQ(net::VersionNoticeText(c.text, L"1.01"), c.shown) << c.text;
}

}  // namespace
