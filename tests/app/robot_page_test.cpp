// The robot page and the robot's threads: "Random ID" is fetched off the GUI
// thread and shown when it arrives; a robot that switches itself off shows it
// in the "Enable Robot" box, and the next save keeps it off.

#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "../ui/window_test_support.h"
// Needs wx/msgdlg.h first.
#include <wx/generic/msgdlgg.h>

#include <optional>

#include "child_process.h"
#include "dialog_fixture.h"
#include "net/service_hosts.h"

namespace app_test {
namespace {

using window_test::Click;

// Notes the caption and text of the next message box and closes it with OK.
class BoxCloser : public wxTimer {
 public:
  BoxCloser() {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    Start(20);
  }
  std::optional<std::pair<std::string, std::string>> shown;

 private:
  void Look() {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* box = dynamic_cast<wxGenericMessageDialog*>(window); box != nullptr && box->IsModal()) {
        Stop();
        shown = {box->GetTitle().utf8_string(), box->GetMessage().utf8_string()};
        box->EndModal(wxID_OK);
        return;
      }
  }
};

class RobotPageTest : public DialogTest {
 protected:
  RobotPageTest() : standIn((home.path() / "web.jsonl").string(), {"--no-apertium"}) {}

  // Sends the robot's traffic to the stand-in web services.
  void RouteRobotToStandIn(TestDialog& d) {
    net::ServiceClients* clients = d.Engine().WebClients();
    for (net::WebClient* client : {&clients->robotClient, &clients->robotTranslateClient}) {
      const std::string host = client->targetHost();
      client->SetServiceAddress(net::HostPort{"127.0.0.1", standIn.port()});
      client->SetTarget(net::kServicePort, host);
    }
  }

  net_testing::StandIn standIn;
};

TEST_F(RobotPageTest, RandomIdArrivesThroughTheWorkThread) {
  WriteSettings("EnableRobot=0\nRobotID=\n");
  TestDialog& d = Open();
  RouteRobotToStandIn(d);
  ASSERT_FALSE(d.GetEnableRobotCheck()->IsChecked());
  Click(d.GetRandomRobotIdButton());
  ASSERT_TRUE(PumpUntil([&] { return !d.GetRobotIdText()->GetValue().empty(); }));
  EXPECT_EQ(d.GetRobotIdText()->GetValue().size(), 16u);
  EXPECT_TRUE(d.GetEnableRobotCheck()->IsChecked());
  EXPECT_EQ(d.CurrentSettings().RobotID, d.GetRobotIdText()->GetValue().ToStdWstring());
  EXPECT_EQ(d.CurrentSettings().EnableRobot, 1);
}

TEST_F(RobotPageTest, SwitchedOffRobotShowsAndStaysOff) {
  WriteSettings("EnableRobot=1\nRobotID=not-a-bot\nRobotUserList=alice\nRobotDelayAnswer=0\n");
  TestDialog& d = Open();
  RouteRobotToStandIn(d);
  ASSERT_TRUE(d.GetEnableRobotCheck()->IsChecked());
  BoxCloser closer;
  d.Engine().Robot()->HandleJob({1, L"Hello", L"alice", L"#alice/$me;1"});
  ASSERT_TRUE(PumpUntil([&] { return closer.shown.has_value() && !d.GetEnableRobotCheck()->IsChecked(); }));
  EXPECT_EQ(closer.shown->first, "Tessavo Varenth for Skype - A.I. Talk Robot");
  EXPECT_EQ(closer.shown->second.rfind("A.I. Talk Robot ( not-a-bot ) is not working", 0), 0u);

  d.answerQuit = true;
  Click(d.GetQuitButton());
  EXPECT_EQ(SavedSettings().EnableRobot, 0);
}

}  // namespace
}  // namespace app_test
