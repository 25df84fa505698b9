/*
 * Three recorders implement the link's command sink, event and trace interfaces, and each guards
 * its own state with its own mutex. The link's threads record into them while the test thread
 * reads counts or waits for them. RecordingSink keeps every command and answers with a switchable
 * result. RecordingEvents counts refresh requests, attaches and detaches. RecordingTrace keeps
 * each (category, text) pair it is given. Every count only grows, so a wait for N means the Nth
 * event since construction, not N more.
 */
#pragma once
// Recording stand-ins for what the link talks to: the command sink, the
// window-side events and the trace log. Thread-safe; the wait functions block
// on a condition variable, never on a sleep loop.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "skype/command_sink.h"
#include "skype/link_events.h"
#include "skype/trace.h"

namespace skype_test {

using namespace std::chrono_literals;

class RecordingSink final : public skype::CommandSink {
 public:
  bool SendCommand(std::string_view command) override {
    std::lock_guard lock(mutex_);
    commands_.emplace_back(command);
    // Every command is stored, even when accept_ is false; the flag changes only what the caller
    // is told.
    return accept_;
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    // std::exchange hands back all commands recorded so far and leaves the list empty, so two
    // calls never return the same command.
    return std::exchange(commands_, {});
  }
  void SetAccept(bool accept) {
    std::lock_guard lock(mutex_);
    accept_ = accept;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> commands_;
  bool accept_ = true;
};

class RecordingEvents final : public skype::LinkEvents {
 public:
  void RequestContactRefresh() override {
    std::lock_guard lock(mutex_);
    ++refreshRequests_;
    changed_.notify_all();
  }
  void LinkStateChanged(bool attached) override {
    std::lock_guard lock(mutex_);
    // A single call raises exactly one of the two counters.
    attached ? ++attaches_ : ++detaches_;
    changed_.notify_all();
  }
  int RefreshRequests() {
    std::lock_guard lock(mutex_);
    return refreshRequests_;
  }
  int Attaches() {
    std::lock_guard lock(mutex_);
    return attaches_;
  }
  int Detaches() {
    std::lock_guard lock(mutex_);
    return detaches_;
  }
  bool WaitForAttaches(int count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before any blocking, so a count that is already reached returns
    // true at once. A count still short when the limit runs out returns false.
    return changed_.wait_for(lock, limit, [&] { return attaches_ >= count; });
  }
  bool WaitForDetaches(int count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return detaches_ >= count; });
  }
  bool WaitForRefreshRequests(int count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return refreshRequests_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int refreshRequests_ = 0;
  int attaches_ = 0;
  int detaches_ = 0;
};

class RecordingTrace final : public skype::TraceSink {
 public:
  void Trace(std::string_view category, std::string_view text) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(std::string(category), std::string(text));
    changed_.notify_all();
  }
  int Count(std::string_view text) {
    std::lock_guard lock(mutex_);
    // The text must match exactly, and the category is ignored.
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const auto& line) { return line.second == text; }));
  }
  bool WaitFor(std::string_view text, int count = 1, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    // The whole log is rescanned after each wakeup; for example, WaitFor("x", 2) succeeds once two
    // lines carry exactly "x".
    return changed_.wait_for(lock, limit, [&] {
      return std::count_if(lines_.begin(), lines_.end(),
                           [&](const auto& line) { return line.second == text; }) >= count;
    });
  }
  std::vector<std::pair<std::string, std::string>> Lines() {
    std::lock_guard lock(mutex_);
    // This returns a copy, so the caller can read it without holding the lock.
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, std::string>> lines_;
};

}  // namespace skype_test
