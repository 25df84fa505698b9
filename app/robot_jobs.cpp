#include "app/robot_jobs.h"

#include "app/translation_jobs.h"
#include "app/window_events.h"
#include "net/update_check.h"

namespace {

class WindowReport : public robot::RobotReport {
 public:
  // A free message: an OK box with the robot's caption.
  void Notice(const std::wstring& text, const std::wstring& caption) override {
    PostNotice({net::kNoticeMessage, text, caption});
  }
  void LogLine(const std::wstring& text) override { PostLogLine(text); }
  void RobotSettingsChanged() override { theWindowGate().Post(WindowEvent(kRobotSettingsEvent)); }
};

// The robot with the adapters it reports through, destroyed together.
class WindowTalkRobot : public robot::TalkRobot {
 public:
  WindowTalkRobot(settings::SettingsStore& settings, std::unique_ptr<LinkChatWriter> chat,
                  std::unique_ptr<WindowReport> report, robot::RobotClients clients)
      : robot::TalkRobot(settings, *chat, *report, clients),
        chat_(std::move(chat)),
        report_(std::move(report)) {}
  // The thread must end before the adapters it uses go.
  ~WindowTalkRobot() override { Stop(); }

 private:
  std::unique_ptr<LinkChatWriter> chat_;
  std::unique_ptr<WindowReport> report_;
};

}  // namespace

std::unique_ptr<robot::TalkRobot> MakeTalkRobot(settings::SettingsStore& settings, skype::SkypeLink& link,
                                                net::ServiceClients& clients) {
  return std::make_unique<WindowTalkRobot>(
      settings, std::make_unique<LinkChatWriter>(link.Chat()), std::make_unique<WindowReport>(),
      robot::RobotClients{clients.robotClient, clients.robotTranslateClient});
}
