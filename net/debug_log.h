#pragma once
// The debug log: trace lines of the Skype link and of the web clients, for a
// user finding out why nothing happens. With TESSAVO_DEBUG=1 in the
// environment they go to standard error, one line each with a time stamp;
// otherwise nothing is written.

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace net {

class DebugLog {
 public:
  // Writes to `out` (not owned, must outlive the log); null writes nothing.
  explicit DebugLog(std::FILE* out) : out_(out) {}

  bool enabled() const { return out_ != nullptr; }

  // Thread-safe; one whole line per call.
  void Write(std::string_view category, std::string_view text);

  // A trace function for a WebClient, or an empty one when nothing is written.
  std::function<void(std::string_view)> TraceFunction(std::string category);

 private:
  std::mutex mutex_;  // guards writes to out_, so lines of two threads never interleave
  std::FILE* const out_;
};

// "2026-12-13 03:18:19.123 Status: Connected to Skype\n" in local time. Line
// breaks inside `text` become spaces and a trailing one goes, so each entry
// stays one line.
std::string DebugLine(std::chrono::system_clock::time_point when, std::string_view category,
                      std::string_view text);

// Whether the value of TESSAVO_DEBUG (null when unset) asks for the log.
bool DebugLogWanted(const char* value);

// The process's log: standard error when TESSAVO_DEBUG=1 was set at the first
// call, else a log that writes nothing.
DebugLog& ProcessDebugLog();

}  // namespace net
