#pragma once
// The one way the engine reports to whatever shows it: the wx window, the
// chat client plugin, a test's recorder. Every call may come from any of the
// engine's threads and must return at once: a front-end queues what it is
// told and shows it on its own thread. It must not call back into the engine
// from inside these calls.

#include <string>

namespace engine {

// One chat message as the log shows it.
struct ChatLogEntry {
  std::wstring header;  // the author's label
  std::wstring body;
  bool incoming = false;
};

// A message box for the user (update results, robot warnings, an empty
// broadcast).
struct Notice {
  int kind = 0;          // net::kNoticeUpToDate, kNoticeNewVersion, kNoticeUnreachable or kNoticeMessage
  std::wstring text;     // kNoticeNewVersion: the version from the server; kNoticeMessage: the message
  std::wstring caption;  // kNoticeMessage: the box's caption; empty for the front-end's usual one
};

// The chat network's connection, as the front-end shows it.
enum class LinkState {
  kConnecting,    // started, not connected yet
  kConnected,     // connected, and its contacts fetched (ContactsChanged came first)
  kDisconnected,  // the connection went; the network tries again by itself
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The status line; the engine brings its resting text back itself.
  virtual void StatusLine(const std::wstring& text) = 0;
  // A plain line for the log.
  virtual void LogLine(const std::wstring& text) = 0;
  virtual void ChatLog(const ChatLogEntry& entry) = 0;
  // The broadcast's progress, 0 to 100.
  virtual void Progress(int percent) = 0;
  // The client's contact and group tables changed: rebuild what shows them.
  virtual void ContactsChanged() = 0;
  virtual void LinkStateChanged(LinkState state) = 0;
  virtual void ShowNotice(const Notice& notice) = 0;
  // EnableRobot or RobotID changed in the settings (the robot switched itself
  // off, or a random bot was chosen): show the new values.
  virtual void RobotSettingsChanged() = 0;
};

}  // namespace engine
