// Notices as the user sees them (each kind with its caption, buttons and icon,
// the download page on Yes), and a quit that waits for nothing: not for a job
// stuck on a service, not for the update check's pause, not for an open box.

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
// Needs wx/msgdlg.h first.
#include <wx/generic/msgdlgg.h>

#include <atomic>
#include <functional>
#include <optional>

#include "../ui/window_test_support.h"
#include "app/window_events.h"
#include "base/cancellation.h"
#include "dialog_fixture.h"
#include "net/update_check.h"
#include "settings/localisation.h"

namespace app_test {
namespace {

using window_test::Click;

// What a box showed.
struct Shown {
  std::string caption;
  std::string message;
  std::vector<int> buttons;  // of wxID_OK, wxID_YES, wxID_NO, in that order
  long icon = 0;             // wxICON_INFORMATION, wxICON_QUESTION, wxICON_ERROR or 0
};

wxGenericMessageDialog* OpenBox() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* box = dynamic_cast<wxGenericMessageDialog*>(window); box != nullptr && box->IsModal())
      return box;
  return nullptr;
}

// Watches for the next message box from inside its modal run, notes what it
// shows and hands it to `act` (which ends it one way or another).
class BoxWatcher : public wxTimer {
 public:
  explicit BoxWatcher(std::function<void(wxGenericMessageDialog&)> act) : act_(std::move(act)) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    Start(20);
  }
  std::optional<Shown> shown;

 private:
  void Look() {
    wxGenericMessageDialog* box = OpenBox();
    if (box == nullptr || shown) return;
    Stop();
    Shown seen{box->GetTitle().utf8_string(), box->GetMessage().utf8_string(), {}, 0};
    for (int id : {wxID_OK, wxID_YES, wxID_NO})
      if (dynamic_cast<wxButton*>(box->FindWindow(id)) != nullptr) seen.buttons.push_back(id);
    seen.icon = box->GetMessageDialogStyle() & wxICON_MASK;
    shown = seen;
    act_(*box);
  }
  std::function<void(wxGenericMessageDialog&)> act_;
};

TEST_F(DialogTest, EachNoticeShowsItsBoxAndYesOpensTheDownloadPage) {
  TestDialog& d = Open();
  // The texts of the language the window loaded.
  const auto text = [&](int n) { return wxString(d.InterfaceTexts().Text(n)).utf8_string(); };
  const std::string caption = "Tessavo update check";
  struct Case {
    const char* name;
    engine::Notice notice;
    int answer;
    Shown expected;
    bool pageOpened;
  } cases[] = {
      {"up to date", {0, L"", L""}, wxID_OK, {caption, text(51), {wxID_OK}, wxICON_INFORMATION}, false},
      {"new version, No",
       {1, L"1.01", L""},
       wxID_NO,
       {caption,
        wxString(net::VersionNoticeText(d.InterfaceTexts().Text(52), L"1.01")).utf8_string(),
        {wxID_YES, wxID_NO},
        wxICON_QUESTION},
       false},
      {"new version, Yes",
       {1, L"1.01", L""},
       wxID_YES,
       {caption,
        wxString(net::VersionNoticeText(d.InterfaceTexts().Text(52), L"1.01")).utf8_string(),
        {wxID_YES, wxID_NO},
        wxICON_QUESTION},
       true},
      {"unreachable", {2, L"", L""}, wxID_OK, {caption, text(53), {wxID_OK}, wxICON_ERROR}, false},
      {"free message",
       {100, L"The bot is gone.", L"Tessavo robot"},
       wxID_OK,
       {"Tessavo robot", "The bot is gone.", {wxID_OK}, 0},
       false},
  };
  ASSERT_NE(text(52).find("%s"), std::string::npos) << "text 52 of the language file holds the placeholder";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.pagesOpened.clear();
    BoxWatcher watcher([&](wxGenericMessageDialog& box) { box.EndModal(c.answer); });
    d.Gate().ShowNotice(c.notice);
    ASSERT_TRUE(PumpUntil([&] { return watcher.shown.has_value() && OpenBox() == nullptr; }));
    EXPECT_EQ(watcher.shown->caption, c.expected.caption);
    EXPECT_EQ(watcher.shown->message, c.expected.message);
    EXPECT_EQ(watcher.shown->buttons, c.expected.buttons);
    EXPECT_EQ(watcher.shown->icon, c.expected.icon);
    EXPECT_EQ(d.pagesOpened,
              c.pageOpened ? std::vector<std::string>{net::DownloadPageUrl()} : std::vector<std::string>{});
  }
}

// A job that waits on its stop token, as one stuck on a silent service does.
struct StuckJobs {
  std::atomic<bool> running{false};
  std::atomic<int> ran{0};
  engine::Engine::Consumers Consumers() {
    engine::Engine::Consumers consumers;
    for (auto& consumer : consumers)
      consumer = [this](engine::MessageJob&& job, std::stop_token stop) {
        ++ran;
        if (job.body != L"stuck") return;
        running = true;
        base::SleepFor(stop, std::chrono::hours(1));
      };
    return consumers;
  }
};

TEST_F(DialogTest, TheQuitButtonWaitsForNoJobAndNoUpdateCheck) {
  StuckJobs jobs;
  MainDialogOptions options;
  options.engine.consumers = jobs.Consumers();
  options.engine.updatePause = std::chrono::hours(1);  // the start-up check stays in its pause
  TestDialog& d = Open(std::move(options));
  d.Engine().Jobs().Append(engine::JobQueue::OutgoingTranslation,
                           {1, L"stuck", true, L"me", L"alice", L"#c"});
  d.Engine().Jobs().Append(engine::JobQueue::OutgoingTranslation, {2, L"long", true, L"me", L"alice", L"#c"});
  ASSERT_TRUE(PumpUntil([&] { return jobs.running.load(); }));
  d.answerQuit = true;
  Click(d.GetQuitButton());  // returns only because nothing is waited for
  EXPECT_TRUE(d.Quitting());
  EXPECT_EQ(d.StatusLine(), "Bye!");
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
  EXPECT_EQ(jobs.ran.load(), 1) << "the job queued behind never ran";
}

TEST_F(DialogTest, ABoxOpenWhenQuittingIsClosedFirst) {
  TestDialog& d = Open();
  wxWeakRef<MainDialog> window(&d);
  // A signal arrives while a notice waits for its answer.
  BoxWatcher watcher([&](wxGenericMessageDialog&) { d.Quit(); });
  d.Gate().ShowNotice({0, L"", L""});
  ASSERT_TRUE(PumpUntil([&] { return watcher.shown.has_value() && d.StatusLine() == "Bye!"; }));
  EXPECT_EQ(OpenBox(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
  // Destroyed, or waiting for the idle time that deletes it.
  EXPECT_TRUE(window.get() == nullptr || wxPendingDelete.Member(window.get())) << "the window went";
}

}  // namespace
}  // namespace app_test
