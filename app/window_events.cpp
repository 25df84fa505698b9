#include "app/window_events.h"

void WindowGate::Open(wxEvtHandler* window) {
  std::lock_guard lock(mutex_);
  window_ = window;
}

void WindowGate::Close() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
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

WindowGate& theWindowGate() {
  static WindowGate gate;
  return gate;
}

void PostStatus(const std::wstring& text) { theWindowGate().Post(WindowEvent(kStatusEvent, text)); }

void PostLogLine(const std::wstring& text) { theWindowGate().Post(WindowEvent(kLogLineEvent, text)); }

void PostChatLog(ChatLogEntry entry) {
  WindowEvent event(kChatLogEvent);
  event.chatLog = std::make_shared<const ChatLogEntry>(std::move(entry));
  theWindowGate().Post(event);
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
