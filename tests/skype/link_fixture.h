#pragma once
// A connection under test: the link's own threads on a real X display, with
// recorders for its events, trace lines and received lines, which also go on
// to a dispatcher as in the program.

#include <cstdlib>
#include <string>
#include <vector>

#include "skype/chat_pipeline.h"
#include "skype/connection.h"
#include "skype/contacts.h"
#include "skype/dispatcher.h"
#include "tests/skype/recorders.h"
#include "tests/skype/x11_support.h"

namespace skype_test {

// Points the link at `display` for the lifetime of the object.
class LinkDisplay {
 public:
  explicit LinkDisplay(const std::string& display) { ::setenv("SKYPEDISPLAY", display.c_str(), 1); }
  ~LinkDisplay() { ::unsetenv("SKYPEDISPLAY"); }
};

inline skype::LinkTiming FastTiming() {
  skype::LinkTiming timing;
  timing.tick = 100ms;
  timing.pongTimeout = 1h;
  return timing;
}

struct ConnectionUnderTest {
  explicit ConnectionUnderTest(skype::LinkTiming timing = FastTiming())
      : connection(state, events, trace, timing) {
    connection.SetLineHandler([this](std::wstring_view line) {
      {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
      }
      arrived.notify_all();
      dispatcher.Dispatch(line);
    });
  }
  ~ConnectionUnderTest() { connection.Stop(); }

  std::vector<std::wstring> WaitForLines(std::size_t count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, limit, [&] { return lines.size() >= count; });
    return lines;
  }

  // True once `count` lines have arrived, without copying them.
  bool WaitForLineCount(std::size_t count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, limit, [&] { return lines.size() >= count; });
  }

  skype::LinkState state;
  RecordingEvents events;
  RecordingTrace trace;
  std::mutex mutex;  // guards lines
  std::condition_variable arrived;
  std::vector<std::wstring> lines;
  skype::SkypeConnection connection;
  skype::ContactBook contacts{connection};
  skype::ChatPipeline chat{connection, state};
  skype::Dispatcher dispatcher{connection, state, contacts, chat};
};

// A PONG time-out that a slow machine (sanitizers, other work on both cores)
// does not miss: twenty times the slowest of ten PING round trips, measured
// now through a link of its own to the client on the display, and never under
// two seconds (a peer's reader lagging by a second on a loaded machine is not
// a silent client). The client must answer PING.
inline std::chrono::milliseconds MeasuredPongTimeout() {
  skype::LinkTiming timing = FastTiming();
  timing.tick = 1h;  // only the probe's own pings
  ConnectionUnderTest probe(timing);
  probe.connection.Start();
  if (!probe.events.WaitForAttaches(1)) return 10s;
  skype::LinkClock::duration slowest{};
  for (int i = 0; i < 10; ++i) {
    const auto sent = skype::LinkClock::now();
    probe.connection.SendCommand("PING");
    if (!Eventually([&] { return probe.state.LastPong() >= sent; })) return 10s;
    slowest = std::max(slowest, skype::LinkClock::now() - sent);
  }
  return std::max<std::chrono::milliseconds>(2s, std::chrono::ceil<std::chrono::milliseconds>(20 * slowest));
}

inline std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace skype_test
