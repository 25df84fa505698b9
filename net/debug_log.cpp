/*
 * Formats trace lines with a local-time stamp to the millisecond and writes each one whole and
 * flushed. The process's log writes to standard error only when the environment variable reads
 * exactly "1".
 */
#include "net/debug_log.h"

#include <cstdlib>
#include <ctime>

namespace net {

std::string DebugLine(std::chrono::system_clock::time_point when, std::string_view category,
                      std::string_view text) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  // For a time before the epoch the remainder is negative, e.g. -250, and the snprintf below turns
  // it into 750.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char stamp[40] = {};
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string line(stamp, length);
  char fraction[8] = {};
  std::snprintf(fraction, sizeof fraction, ".%03d ", static_cast<int>(millis < 0 ? millis + 1000 : millis));
  line.append(fraction).append(category).append(": ");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  // Trailing breaks are trimmed first, so "a\r\nb\n" gives "a  b" with two spaces.
  for (char c : text) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
  line.push_back('\n');
  return line;
}

void DebugLog::Write(std::string_view category, std::string_view text) {
  if (out_ == nullptr) return;
  const std::string line = DebugLine(std::chrono::system_clock::now(), category, text);
  // The line is built before locking, so the lock covers only the write and the flush.
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

std::function<void(std::string_view)> DebugLog::TraceFunction(std::string category) {
  if (!enabled()) return {};
  // The lambda keeps this, so the log must outlive every function it hands out.
  return [this, category = std::move(category)](std::string_view text) { Write(category, text); };
}

bool DebugLogWanted(const char* value) { return value != nullptr && std::string_view(value) == "1"; }

DebugLog& ProcessDebugLog() {
  static DebugLog log(DebugLogWanted(std::getenv("TESSAVO_DEBUG")) ? stderr : nullptr);
  return log;
}

}  // namespace net
