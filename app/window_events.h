#pragma once
// How worker threads report to the main window: command events of type
// wxEVT_TEXT with the ids below, queued to the window and handled on the GUI
// thread. Every poster goes through the window gate, so nothing is queued to a
// window that is being destroyed or is gone.

#include <wx/event.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

enum WindowEventId : int {
  kContactsChangedEvent = 100000,  // rebuild the contact pickers
  kLogLineEvent = 100001,          // a plain line for the log pane
  kStatusEvent = 100002,           // a status line
  kProgressEvent = 100003,         // the mass message's progress, 0 to 100
  kChatLogEvent = 100004,          // a chat-log entry
  kNoticeEvent = 100005,           // a message box for the user
  kRobotSettingsEvent = 100006,    // EnableRobot or RobotID changed: show them on the robot page
};

// One chat message as the log pane shows it.
struct ChatLogEntry {
  std::wstring header;  // the author's label
  std::wstring body;
  bool incoming = false;
};

// One entry for the log pane: a plain line, or a chat-log entry.
struct LogEntry {
  std::wstring line;
  std::shared_ptr<const ChatLogEntry> chat;  // set for a chat-log entry
};

// A message box raised from a worker (update results, robot warnings).
struct Notice {
  int kind = 0;          // 0 up to date, 1 new version, 2 update server unreachable, 100 free message
  std::wstring text;     // kind 1: the version from the server; kind 100: the message
  std::wstring caption;  // kind 100: the box's caption
};

// A wxEVT_TEXT command event whose payload is freed with the last copy, also
// when the window goes away before handling it.
class WindowEvent : public wxCommandEvent {
 public:
  WindowEvent(WindowEventId id, std::wstring text = {})
      : wxCommandEvent(wxEVT_TEXT, id), text_(std::move(text)) {}

  wxEvent* Clone() const override { return new WindowEvent(*this); }

  const std::wstring& Text() const { return text_; }
  std::shared_ptr<const Notice> notice;

 private:
  std::wstring text_;
};

// The one window the events go to: open while the main window exists.
// Posting holds the gate's lock, so the window cannot be destroyed halfway.
//
// Log-pane entries wait in a queue of their own, and only the first entry
// after the window emptied it queues an event: a window that falls behind a
// flood of messages then writes many entries per layout instead of one, and
// holds no more waiting entries than its pane shows (older ones would scroll
// out at once).
class WindowGate {
 public:
  void Open(wxEvtHandler* window, std::size_t logLimit = kDefaultLogLimit);
  void Close();
  bool IsOpen() const;
  // Queues `event` to the window; returns false (dropping it) when closed.
  bool Post(const WindowEvent& event);
  // Adds a log-pane entry; returns false (dropping it) when closed.
  bool PostLog(LogEntry entry);
  // GUI thread: the waiting log-pane entries, oldest first.
  std::deque<LogEntry> TakeLog();

  static constexpr std::size_t kDefaultLogLimit = 2000;

 private:
  mutable std::mutex mutex_;  // guards window_, log_, logLimit_
  wxEvtHandler* window_ = nullptr;
  std::deque<LogEntry> log_;
  std::size_t logLimit_ = kDefaultLogLimit;
};

WindowGate& theWindowGate();

// Any thread. Each drops its text while the main window does not exist.
void PostStatus(const std::wstring& text);
void PostLogLine(const std::wstring& text);
void PostChatLog(ChatLogEntry entry);
void PostProgress(int percent);
void PostContactsChanged();
void PostNotice(Notice notice);
