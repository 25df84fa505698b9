#include "app/window_events.h"

#include <utility>

void WindowGate::Open(wxEvtHandler* window, std::size_t logLimit) {
  std::lock_guard lock(mutex_);
  window_ = window;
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
  if (log_.size() > logLimit_) log_.pop_front();
  if (wake) window_->QueueEvent(new WindowEvent(id));
  return true;
}

std::deque<LogEntry> WindowGate::TakeLog() {
  std::lock_guard lock(mutex_);
  return std::exchange(log_, {});
}

WindowGate& theWindowGate() {
  static WindowGate gate;
  return gate;
}

void PostStatus(const std::wstring& text) { theWindowGate().Post(WindowEvent(kStatusEvent, text)); }

void PostLogLine(const std::wstring& text) { theWindowGate().PostLog({text, nullptr}); }

void PostChatLog(ChatLogEntry entry) {
  theWindowGate().PostLog({{}, std::make_shared<const ChatLogEntry>(std::move(entry))});
}

void PostProgress(int percent) {
  WindowEvent event(kProgressEvent);
  event.SetInt(percent);
  theWindowGate().Post(event);
}

void PostContactsChanged() { theWindowGate().Post(WindowEvent(kContactsChangedEvent)); }

void PostNotice(Notice notice) {
  WindowEvent event(kNoticeEvent);
  event.notice = std::make_shared<const Notice>(std::move(notice));
  theWindowGate().Post(event);
}
