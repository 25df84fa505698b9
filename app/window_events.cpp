/*
 * Puts every front-end report under one mutex. Open records the window and clears the waiting log,
 * Close forgets the window, and a report is queued as a cloned event only while a window is set.
 * Log-pane entries wait in their own queue, and the GUI thread takes all of them at once with
 * TakeLog.
 */
#include "app/window_events.h"

#include <utility>

void WindowGate::Open(wxEvtHandler* window, std::size_t logLimit) {
  std::lock_guard lock(mutex_);
  window_ = window;
  // A zero limit becomes 1, so PostLog always keeps at least the newest entry.
  logLimit_ = logLimit > 0 ? logLimit : 1;
  log_.clear();
}

void WindowGate::Close() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
  log_.clear();
}

bool WindowGate::IsOpen() const {
  std::lock_guard lock(mutex_);
  return window_ != nullptr;
}

bool WindowGate::Post(const WindowEvent& event) {
  std::lock_guard lock(mutex_);
  if (window_ == nullptr) return false;
  // QueueEvent takes ownership of a copy and is safe from any thread.
  window_->QueueEvent(event.Clone());
  return true;
}

bool WindowGate::PostLog(LogEntry entry) {
  std::lock_guard lock(mutex_);
  if (window_ == nullptr) return false;
  const bool wake = log_.empty();
  const WindowEventId id = entry.chat ? kChatLogEvent : kLogLineEvent;
  log_.push_back(std::move(entry));
  // With a limit of 2000, the 2001st entry drops the oldest.
  if (log_.size() > logLimit_) log_.pop_front();
  // Only the entry that found the queue empty queues an event; later ones wait for TakeLog. The
  // event id follows that first entry, but TakeLog returns entries of both kinds.
  if (wake) window_->QueueEvent(new WindowEvent(id));
  return true;
}

std::deque<LogEntry> WindowGate::TakeLog() {
  std::lock_guard lock(mutex_);
  // Leaves the queue empty, so the next PostLog queues a new event.
  return std::exchange(log_, {});
}

void WindowGate::StatusLine(const std::wstring& text) { Post(WindowEvent(kStatusEvent, text)); }

void WindowGate::LogLine(const std::wstring& text) { PostLog({text, nullptr}); }

void WindowGate::ChatLog(const engine::ChatLogEntry& entry) {
  PostLog({{}, std::make_shared<const engine::ChatLogEntry>(entry)});
}

void WindowGate::Progress(int percent) {
  WindowEvent event(kProgressEvent);
  event.SetInt(percent);
  Post(event);
}

void WindowGate::ContactsChanged() { Post(WindowEvent(kContactsChangedEvent)); }

void WindowGate::LinkStateChanged(engine::LinkState state) {
  WindowEvent event(kLinkStateEvent);
  event.SetInt(static_cast<int>(state));
  Post(event);
}

void WindowGate::ShowNotice(const engine::Notice& notice) {
  WindowEvent event(kNoticeEvent);
  event.notice = std::make_shared<const engine::Notice>(notice);
  Post(event);
}

void WindowGate::RobotSettingsChanged() { Post(WindowEvent(kRobotSettingsEvent)); }
