#pragma once
// Real X11 surroundings for the link's tests and benchmark: an Xvfb server the
// test starts and stops by process id, a child process with its standard
// output on a pipe, and a raw Xlib peer that plays the client's side of the
// framing with its own code (so it checks the link rather than agreeing
// with it).

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_process.h"

struct _XDisplay;

namespace skype_test {

using namespace std::chrono_literals;

// A program started by a test, ended by its pid.
using Process = testing_support::Process;
using testing_support::SourceDir;

// An Xvfb on a free display number (or on `number` when given).
class XvfbServer {
 public:
  explicit XvfbServer(int number = -1);
  void Stop() { process_.reset(); }
  int number() const { return number_; }
  std::string name() const { return ":" + std::to_string(number_); }

 private:
  std::unique_ptr<Process> process_;
  int number_ = -1;
};

// Plays the client: publishes a window in "_SKYPE_INSTANCE", reassembles what
// the link sends and answers lines through `responder`. A thread of its own
// reads the display.
class RawPeer {
 public:
  struct Event {
    bool begin;
    std::string data;  // all 20 bytes
    unsigned long window;
  };
  using Responder = std::function<std::vector<std::string>(const std::string& line)>;
  using Clock = std::chrono::steady_clock;
  // Told, on the reading thread, of each line once its replies have left:
  // `arrived` is when the reader took the line from the display, `left` when
  // its last reply was flushed (`arrived` when it had none). What a benchmark
  // needs to take the client's own answering time out of a span.
  using Answered =
      std::function<void(const std::string& line, Clock::time_point arrived, Clock::time_point left)>;

  // `waitLimit` bounds each wait of the reading thread (a line sent from
  // another thread can leave events in Xlib's queue unseen by its poll).
  explicit RawPeer(const std::string& display, Responder responder = nullptr,
                   std::chrono::milliseconds waitLimit = 50ms, Answered answered = nullptr);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  unsigned long window() const { return window_; }
  // Sends a line to the window that last sent to us, cut into pieces here.
  void SendLine(const std::string& line);
  // Sends one raw piece (padded with NULs to 20 bytes) with the given type:
  // 0 begin, 1 continuation, 2 an atom the protocol does not know.
  void SendPiece(const std::string& bytes, int kind);
  // Destroys the published window but leaves the property naming it.
  void DestroyWindowKeepProperty();
  // Waits until `count` lines (or raw events) have arrived, then returns them all.
  std::vector<std::string> WaitForLines(std::size_t count, std::chrono::milliseconds limit = 10s);
  std::vector<Event> WaitForEvents(std::size_t count, std::chrono::milliseconds limit = 10s);
  std::vector<std::string> Lines();
  void ClearLines();
  unsigned long linkWindow() const { return linkWindow_.load(); }

 private:
  void Run();
  // Must be called with xMutex_ held.
  void SendPieceLocked(const std::string& bytes, int kind);

  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long beginAtom_ = 0, messageAtom_ = 0, instanceAtom_ = 0, otherAtom_ = 0;
  Responder responder_;
  Answered answered_;
  std::chrono::milliseconds waitLimit_;
  std::atomic<unsigned long> linkWindow_{0};
  std::mutex xMutex_;  // serialises Xlib calls on display_ between the test and the reader
  std::mutex mutex_;   // guards lines_, events_, partial_
  std::condition_variable arrived_;
  std::vector<std::string> lines_;
  std::vector<Event> events_;
  std::string partial_;
  int stopFds_[2] = {-1, -1};
  std::thread reader_;
};

// Waits until `condition` holds, re-checking every few milliseconds; false
// after `limit`. For state that offers no notification of its own.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s);

}  // namespace skype_test
