// Figures of the link's X11 transport on an Xvfb it starts itself, against a
// raw Xlib peer in the same process:
//   - lines per second of 200-byte lines, program to client and back;
//   - the round-trip latency of one 200-byte line (program -> client -> program);
//   - the CPU time an attached, idle link uses (target: under 0.1% of one core).
// Usage: bench_skype_transport [--lines N] [--round-trips N] [--idle-seconds N]
//        (defaults 20000, 2000 and 30)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "skype/connection.h"
#include "skype/link_events.h"
#include "tests/skype/x11_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct QuietEvents final : skype::LinkEvents {
  void RequestContactRefresh() override {}
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Lines the link hands over, counted; a waiter can block until a count is reached.
struct LineCounter {
  void Add() {
    {
      std::lock_guard lock(mutex);
      ++count;
    }
    arrived.notify_all();
  }
  bool WaitFor(long target, std::chrono::milliseconds limit = 60s) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, limit, [&] { return count >= target; });
  }
  std::mutex mutex;
  std::condition_variable arrived;
  long count = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int idleSeconds = 30;
  long lines = 20000;
  int roundTrips = 2000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--idle-seconds") == 0) idleSeconds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--lines") == 0) lines = std::max(1L, std::atol(argv[i + 1]));
    if (std::strcmp(argv[i], "--round-trips") == 0) roundTrips = std::max(1, std::atoi(argv[i + 1]));
  }

  skype_test::XvfbServer server;
  ::setenv("SKYPEDISPLAY", server.name().c_str(), 1);
  const std::string line200 = "CHATMESSAGE 123 BODY " + std::string(179, 'x');

  // The peer echoes lines that start with "ECHO", answers PING, and takes the
  // rest silently. Its reader waits up to a second, so it costs nothing idle.
  skype_test::RawPeer peer(
      server.name(),
      [](const std::string& line) {
        if (line == "PING") return std::vector<std::string>{"PONG"};
        if (line.starts_with("ECHO")) return std::vector<std::string>{line};
        return std::vector<std::string>{};
      },
      1000ms);

  skype::LinkState state;
  QuietEvents events;
  LineCounter received;
  skype::SkypeConnection link(state, events, skype::NullTrace());
  link.SetLineHandler([&](std::wstring_view line) {
    if (line == L"PONG") state.NotePong();
    received.Add();
  });
  link.Start();
  if (peer.WaitForLines(5, 10s).size() < 5) {
    std::fprintf(stderr, "the link did not attach\n");
    return 1;
  }

  std::printf("skype transport: 200-byte lines over Xvfb %s\n", server.name().c_str());

  // Program -> client.
  peer.ClearLines();
  auto start = Clock::now();
  for (long i = 0; i < lines; ++i) link.SendCommand(line200);
  if (peer.WaitForLines(static_cast<std::size_t>(lines), 60s).size() < static_cast<std::size_t>(lines)) {
    std::fprintf(stderr, "the client did not receive every line\n");
    return 1;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("  program -> client: %.0f lines/s (%ld lines in %.3f s)\n", lines / seconds, lines, seconds);

  // Client -> program.
  long base = received.count;
  start = Clock::now();
  for (long i = 0; i < lines; ++i) peer.SendLine(line200);
  if (!received.WaitFor(base + lines)) {
    std::fprintf(stderr, "the program did not receive every line\n");
    return 1;
  }
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("  client -> program: %.0f lines/s (%ld lines in %.3f s)\n", lines / seconds, lines, seconds);

  // Round trips, one at a time.
  const std::string echo = "ECHO" + line200.substr(4);
  std::vector<double> micros;
  for (int i = 0; i < roundTrips; ++i) {
    base = received.count;
    const auto sent = Clock::now();
    link.SendCommand(echo);
    if (!received.WaitFor(base + 1)) {
      std::fprintf(stderr, "an echo never came back\n");
      return 1;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("  round trip: median %.0f us, 90th percentile %.0f us, max %.0f us (%zu trips)\n",
              micros[micros.size() / 2], micros[micros.size() * 9 / 10], micros.back(), micros.size());

  // Idle, attached, with the normal ticks: a PING every 5 s.
  peer.ClearLines();
  const double cpuBefore = CpuSeconds();
  const auto idleStart = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const double cpu = CpuSeconds() - cpuBefore;
  const double wall = std::chrono::duration<double>(Clock::now() - idleStart).count();
  std::printf("  idle attached link: %.1f ms CPU in %.0f s = %.4f%% of one core (target < 0.1%%), %s\n",
              cpu * 1000, wall, 100 * cpu / wall, link.Connected() ? "still attached" : "DETACHED");
  link.Stop();
  return 0;
}
