#pragma once
// The talk robot: messages from the contacts on the robot list are answered in
// their chat by a bot of the bot service, optionally translated to English on
// the way in and back on the way out, optionally after a random wait of 5 to
// 10 whole seconds. A bot the service does not know is reported once and the
// robot switches itself off.
//
// A job only decides whether to answer and when; the answer itself (the
// exchanges and the message) is made on the robot's own thread at its time,
// so the wait holds neither the job processor nor anyone else.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "net/retry.h"
#include "net/web_client.h"
#include "robot/answer_scheduler.h"
#include "robot/robot_users.h"
#include "settings/settings.h"
#include "translate/job_flow.h"

namespace robot {

inline constexpr std::wstring_view kNoticeCaption = L"Tessavo Varenth for Skype - A.I. Talk Robot";

// How the robot reaches the user.
class RobotReport {
 public:
  virtual ~RobotReport() = default;
  // A message box: the bot is not usable.
  virtual void Notice(const std::wstring& text, const std::wstring& caption) = 0;
  // A line for the log pane ("[ROBOT] ...").
  virtual void LogLine(const std::wstring& text) = 0;
  // EnableRobot or RobotID changed in the settings (the robot switched itself
  // off, or a random bot was chosen): the window shows the new values.
  virtual void RobotSettingsChanged() = 0;
};

// A source of random numbers, as rand() gives them.
using RandomSource = std::function<unsigned()>;
// A generator seeded from the system, safe to call from any thread.
RandomSource SystemRandom();

// The wait before an answer when RobotDelayAnswer is on: 5 to 10 whole seconds.
std::chrono::seconds AnswerDelay(unsigned random);

// The notice shown when the bot is not usable.
std::wstring NotWorkingNotice(std::wstring_view botId);

// The web clients the robot talks through; they outlive the robot's thread.
struct RobotClients {
  net::WebClient& robotClient;
  net::WebClient& translateClient;
};

class TalkRobot {
 public:
  struct Options {
    SchedulerClock* clock = nullptr;  // the steady clock when null
    RandomSource random;              // SystemRandom() when empty
    std::chrono::milliseconds retryPause = net::kRetryPause;
  };

  // `settings` is read at every job and answer; the robot clears EnableRobot
  // and, for a random bot, sets RobotID there.
  TalkRobot(settings::SettingsStore& settings, translate::ChatWriter& chat, RobotReport& report,
            RobotClients clients, Options options);
  TalkRobot(settings::SettingsStore& settings, translate::ChatWriter& chat, RobotReport& report,
            RobotClients clients)
      : TalkRobot(settings, chat, report, clients, Options{}) {}
  virtual ~TalkRobot();  // Stop()
  TalkRobot(const TalkRobot&) = delete;
  TalkRobot& operator=(const TalkRobot&) = delete;

  // Starts the thread that makes the answers. Jobs handled before are kept.
  void Start();
  // Returns at once: answers not yet made are dropped, the one being made is
  // aborted (its waits and exchanges end).
  void RequestStop() { scheduler_.RequestStop(); }
  bool JoinUntil(base::StoppableThread::Clock::time_point deadline) { return scheduler_.JoinUntil(deadline); }
  void Stop() {
    scheduler_.RequestStop();
    scheduler_.Join();
  }

  // The job of one received message (job processor). Returns at once; the
  // answer, if any, is scheduled.
  void HandleJob(const translate::ChatJob& job);

  // "Random ID": fetches the service's most active bots and makes one of them
  // the robot's bot, switching the robot on. Work thread; `stop` aborts it.
  // Returns the chosen id, or nothing (and changes nothing).
  std::optional<std::wstring> ChooseRandomBot(std::stop_token stop);

  AnswerScheduler& Scheduler() { return scheduler_; }
  const RobotUsers& Users() const { return users_; }

 private:
  // The exchanges and the answer for one message (the robot's thread).
  void Answer(const std::wstring& text, const std::wstring& partner, const std::wstring& chatName,
              std::stop_token stop);
  // Clears EnableRobot; posts the notice when it was on.
  void SwitchOff(const std::wstring& botId);

  settings::SettingsStore& settings_;
  translate::ChatWriter& chat_;
  RobotReport& report_;
  RobotClients clients_;
  SchedulerClock& clock_;
  RandomSource random_;
  std::chrono::milliseconds retryPause_;
  RobotUsers users_;
  // Held over a whole exchange: translation, bot request, reply, storing the
  // conversation id. Guards nothing else.
  std::mutex robotLock_;
  AnswerScheduler scheduler_;  // last: its thread uses everything above
};

}  // namespace robot
