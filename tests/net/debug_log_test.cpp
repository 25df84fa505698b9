// The debug log: its line format, whole lines from many threads, the switch in
// the environment, and a web client's trace lines reaching it.

#include "net/debug_log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "net/web_client.h"

namespace {

using namespace std::chrono_literals;

// A log into memory, read back as text.
class MemoryLog {
 public:
  // data_ and size_ are declared before file_, so they are already initialised when open_memstream
  // receives their addresses.
  MemoryLog() : file_(::open_memstream(&data_, &size_)), log_(file_) {}
  ~MemoryLog() {
    // The stream is closed before the buffer is freed, because closing it is the last point at
    // which data_ can still be updated.
    std::fclose(file_);
    std::free(data_);
  }
  net::DebugLog& log() { return log_; }
  std::string Text() {
    // open_memstream only updates data_ and size_ on a flush or close, so without this flush Text
    // could return stale or empty text.
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
  net::DebugLog log_;
};

// Whether `line` starts with a time stamp "2026-12-13 03:18:19.123 "; the
// length of the stamp, or 0.
std::size_t StampLength(std::string_view line) {
  // Each 'd' matches any digit and every other character must match exactly. The stamp is 24
  // characters, including the trailing space.
  constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd.ddd ";
  if (line.size() < kShape.size()) return 0;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (kShape[i] == 'd' ? !digit : line[i] != kShape[i]) return 0;
  }
  return kShape.size();
}

TEST(DebugLog, OneTimeStampedLinePerEntry) {
  // Only the milliseconds part is compared with a fixed value. The first 19 characters,
  // "YYYY-MM-DD hh:mm:ss", must merely have the shape of a stamp, and ".123 " follows at offset
  // 19.
  const auto when = std::chrono::system_clock::from_time_t(1'700'000'000) + 123ms;
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Connected to Skype", "Status: Connected to Skype\n"},
      {"display has disappeared\n", "Status: display has disappeared\n"},  // no empty line after it
      {"two\r\nlines", "Status: two  lines\n"},                            // one entry, one line
      {"", "Status: \n"},
  };
  for (const Case& c : cases) {
    const std::string line = net::DebugLine(when, "Status", c.text);
    const std::size_t stamp = StampLength(line);
    ASSERT_NE(stamp, 0u) << line;
    EXPECT_EQ(line.substr(19, 5), ".123 ");
    EXPECT_EQ(line.substr(stamp), c.expected);
  }
}

TEST(DebugLog, LinesOfManyThreadsStayWhole) {
  MemoryLog memory;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&memory, t] {
      // 4 threads × 200 writes gives the 800 lines counted below.
      for (int i = 0; i < 200; ++i) memory.log().Write("Skype_x11", "thread " + std::to_string(t) + " line");
    });
  for (std::thread& thread : threads) thread.join();
  const std::string text = memory.Text();
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    const std::size_t stamp = StampLength(line);
    EXPECT_NE(stamp, 0u) << line;
    const std::string entry = line.substr(stamp);
    // "Skype_x11: thread 0 line" is 11 + 7 + 1 + 5 = 24 characters, so any interleaving of two
    // writes would change the length, the prefix or the suffix.
    EXPECT_TRUE(entry.size() == 24 && entry.rfind("Skype_x11: thread ", 0) == 0 && entry.ends_with(" line"))
        << line;
    start = end + 1;
  }
  EXPECT_EQ(lines, 800u);
}

TEST(DebugLog, OnlyTessavoDebugOneSwitchesItOn) {
  EXPECT_TRUE(net::DebugLogWanted("1"));
  // Only the exact string "1" turns the log on: surrounding spaces, other truthy words and
  // repeated digits do not.
  for (const char* value : {"", "0", "yes", "11", " 1"}) EXPECT_FALSE(net::DebugLogWanted(value)) << value;
  EXPECT_FALSE(net::DebugLogWanted(nullptr));

  // A log built on a null stream is disabled, and every operation on it has to be a harmless
  // no-op.
  net::DebugLog off(nullptr);
  EXPECT_FALSE(off.enabled());
  off.Write("Status", "nowhere");  // writes nothing, and does not crash
  EXPECT_FALSE(off.TraceFunction("Net"));
}

TEST(DebugLog, AWebClientsFailureReachesIt) {
  MemoryLog memory;
  net::WebClient client;
  // Clearing the service address keeps an environment override from redirecting the connection
  // away from the chosen port.
  client.SetServiceAddress(std::nullopt);
  client.SetTrace(memory.log().TraceFunction("Net"));
  // No listener on the free port makes the connect fail, so Request returns -1 and the trace must
  // record the target as host:port.
  const std::uint16_t port = net_testing::FreePort();  // nothing listens there
  ASSERT_TRUE(client.SetTarget(port, "127.0.0.1"));
  std::vector<char> buffer(64);
  ASSERT_EQ(client.Request("GET / HTTP/1.0\r\n\r\n", buffer), -1);
  const std::string text = memory.Text();
  EXPECT_NE(text.find(" Net: web: connect to 127.0.0.1:" + std::to_string(port) + ": connect failed\n"),
            std::string::npos)
      << text;
}

}  // namespace
