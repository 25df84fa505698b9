#pragma once
// A front-end that records what the engine reported, in order, for any
// thread to add to and the test to read.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/front_end.h"

namespace engine_testing {

// What the engine reported, in order, for any thread to add to.
class Recorder final : public engine::FrontEnd {
 public:
  void StatusLine(const std::wstring& text) override { Add(statuses_, text); }
  void LogLine(const std::wstring& text) override { Add(logLines_, text); }
  void ChatLog(const engine::ChatLogEntry& entry) override {
    Add(chatLog_, (entry.incoming ? L"in " : L"out ") + entry.header + L": " + entry.body);
  }
  void Progress(int percent) override { Add(progress_, percent); }
  void ContactsChanged() override { Add(events_, std::wstring(L"contacts changed")); }
  void LinkStateChanged(engine::LinkState state) override {
    static constexpr const wchar_t* kNames[] = {L"connecting", L"connected", L"disconnected"};
    Add(events_, std::wstring(kNames[static_cast<int>(state)]));
  }
  void ShowNotice(const engine::Notice& notice) override { Add(notices_, notice.text); }
  void RobotSettingsChanged() override {}

  std::vector<std::wstring> Statuses() const { return Get(statuses_); }
  std::vector<std::wstring> LogLines() const { return Get(logLines_); }
  std::vector<std::wstring> ChatLogLines() const { return Get(chatLog_); }
  std::vector<int> ProgressSteps() const { return Get(progress_); }
  // Contacts changed and the link's states, in order.
  std::vector<std::wstring> Events() const { return Get(events_); }
  bool Connected() const {
    const std::vector<std::wstring> events = Events();
    return std::find(events.begin(), events.end(), L"connected") != events.end();
  }

 private:
  template <class T>
  void Add(std::vector<T>& list, T value) {
    std::lock_guard lock(mutex_);
    list.push_back(std::move(value));
  }
  template <class T>
  std::vector<T> Get(const std::vector<T>& list) const {
    std::lock_guard lock(mutex_);
    return list;
  }

  mutable std::mutex mutex_;  // guards every list
  std::vector<std::wstring> statuses_, logLines_, chatLog_, notices_, events_;
  std::vector<int> progress_;
};

}  // namespace engine_testing
