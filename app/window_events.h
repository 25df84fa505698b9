#pragma once
// The window as the engine's front-end: what the engine reports becomes
// command events of type wxEVT_TEXT with the ids below, queued to the main
// window and handled on the GUI thread. Every report goes through the gate,
// so nothing is queued to a window that is being destroyed or is gone.

#include <wx/event.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/front_end.h"

enum WindowEventId : int {
  kContactsChangedEvent = 100000,  // rebuild the contact pickers
  kLogLineEvent = 100001,          // a plain line for the log pane
  kStatusEvent = 100002,           // a status line
  kProgressEvent = 100003,         // the mass message's progress, 0 to 100
  kChatLogEvent = 100004,          // a chat-log entry
  kNoticeEvent = 100005,           // a message box for the user
  kRobotSettingsEvent = 100006,    // EnableRobot or RobotID changed: show them on the robot page
  kLinkStateEvent = 100007,        // the network's connection: its engine::LinkState as the event's int
};

// One entry for the log pane: a plain line, or a chat-log entry.
struct LogEntry {
  std::wstring line;
  std::shared_ptr<const engine::ChatLogEntry> chat;  // set for a chat-log entry
};

// A wxEVT_TEXT command event whose payload is freed with the last copy, also
// when the window goes away before handling it.
class WindowEvent : public wxCommandEvent {
 public:
  WindowEvent(WindowEventId id, std::wstring text = {})
      : wxCommandEvent(wxEVT_TEXT, id), text_(std::move(text)) {}

  wxEvent* Clone() const override { return new WindowEvent(*this); }

  const std::wstring& Text() const { return text_; }
  std::shared_ptr<const engine::Notice> notice;

 private:
  std::wstring text_;
};

// The front-end on the one window the events go to: open while the main
// window exists. Posting holds the gate's lock, so the window cannot be
// destroyed halfway.
//
// Log-pane entries wait in a queue of their own, and only the first entry
// after the window emptied it queues an event: a window that falls behind a
// flood of messages then writes many entries per layout instead of one, and
// holds no more waiting entries than its pane shows (older ones would scroll
// out at once).
class WindowGate final : public engine::FrontEnd {
 public:
  void Open(wxEvtHandler* window, std::size_t logLimit = kDefaultLogLimit);
  void Close();
  bool IsOpen() const;
  // GUI thread: the waiting log-pane entries, oldest first.
  std::deque<LogEntry> TakeLog();

  static constexpr std::size_t kDefaultLogLimit = 2000;

  // engine::FrontEnd; each drops what it is told while the window is closed.
  void StatusLine(const std::wstring& text) override;
  void LogLine(const std::wstring& text) override;
  void ChatLog(const engine::ChatLogEntry& entry) override;
  void Progress(int percent) override;
  void ContactsChanged() override;
  void LinkStateChanged(engine::LinkState state) override;
  void ShowNotice(const engine::Notice& notice) override;
  void RobotSettingsChanged() override;

 private:
  // Queues `event` to the window; false (dropping it) when closed.
  bool Post(const WindowEvent& event);
  bool PostLog(LogEntry entry);

  mutable std::mutex mutex_;  // guards window_, log_, logLimit_
  wxEvtHandler* window_ = nullptr;
  std::deque<LogEntry> log_;
  std::size_t logLimit_ = kDefaultLogLimit;
};
