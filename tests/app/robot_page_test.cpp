// The robot page and the robot's threads: "Random ID" is fetched off the GUI
// thread and shown when it arrives; a robot that switches itself off shows it
// in the "Enable Robot" box, and the next save keeps it off.

#include "../ui/window_test_support.h"
#include "child_process.h"
#include "dialog_fixture.h"
#include "net/service_hosts.h"

namespace app_test {
namespace {

using window_test::Click;

class RobotPageTest : public DialogTest {
 protected:
  RobotPageTest() : standIn((home.path() / "web.jsonl").string(), {"--no-apertium"}) {}

  // Sends the robot's traffic to the stand-in web services.
  void RouteRobotToStandIn(TestDialog& d) {
    net::ServiceClients* clients = d.Threads().WebClients();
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
  d.Threads().Robot()->HandleJob({1, L"Hello", L"alice", L"#alice/$me;1"});
  ASSERT_TRUE(PumpUntil([&] { return !d.GetEnableRobotCheck()->IsChecked(); }));
  ASSERT_TRUE(PumpUntil([&] { return !d.messages.empty(); }));
  EXPECT_EQ(d.messages.size(), 1u);
  EXPECT_NE(d.messages[0].find("A.I. Talk Robot ( not-a-bot ) is not working"), std::string::npos);

  d.answerQuit = true;
  Click(d.GetQuitButton());
  EXPECT_EQ(SavedSettings().EnableRobot, 0);
}

}  // namespace
}  // namespace app_test
