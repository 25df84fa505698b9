#pragma once
// A tiny TCP server that follows a script per connection, for the exact-byte cases:
// what a proxy or service sends, when it closes, when it goes silent. It records
// the bytes each connection received.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/socket_io.h"

namespace net_testing {

struct Step {
  enum Kind {
    kRead,         // read exactly `count` bytes
    kReadHead,     // read up to and including the blank line that ends an HTTP head
    kWrite,        // send `bytes`
    kPause,        // wait `count` milliseconds
    kNoteWaiting,  // note whether another connection is already waiting to be accepted
    kHang,         // send nothing more until the server is destroyed
    kAbort,        // close with a reset instead of an orderly close
  };
  Kind kind;
  std::string bytes;
  std::size_t count = 0;
};

inline Step Read(std::size_t count) { return {Step::kRead, {}, count}; }
inline Step ReadHead() { return {Step::kReadHead, {}, 0}; }
inline Step Write(std::string bytes) { return {Step::kWrite, std::move(bytes), 0}; }
inline Step Pause(std::size_t ms) { return {Step::kPause, {}, ms}; }
inline Step NoteWaiting() { return {Step::kNoteWaiting, {}, 0}; }
inline Step Hang() { return {Step::kHang, {}, 0}; }
inline Step Abort() { return {Step::kAbort, {}, 0}; }

using Script = std::vector<Step>;

// Builds bytes from a list of values, for handshake packets written as hex.
std::string Bytes(std::initializer_list<int> values);

class ScriptedServer {
 public:
  // Connection k follows scripts[k]; connections past the last follow the last.
  // After its script a connection is closed in order (after the client's close).
  explicit ScriptedServer(std::vector<Script> scripts);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t port() const { return port_; }

  struct Connection {
    std::string received;
    std::chrono::steady_clock::time_point accepted;
    bool anotherWaiting = false;  // from kNoteWaiting
  };
  // The connections finished so far, after waiting (up to 5 s) until there are
  // at least `expected` of them.
  std::vector<Connection> Connections(std::size_t expected = 1) const;

 private:
  void Serve();
  bool RunScript(int fd, const Script& script, Connection& record);
  bool WaitReadable(int fd, int timeoutMs) const;  // false when stopping or timed out

  net::UniqueFd listen_;
  net::UniqueFd stop_;  // an eventfd written by the destructor
  std::uint16_t port_ = 0;
  std::vector<Script> scripts_;
  mutable std::mutex mutex_;                  // guards connections_
  mutable std::condition_variable finished_;  // signalled when a connection is recorded
  std::vector<Connection> connections_;
  std::thread thread_;
};

}  // namespace net_testing
