/*
 * Runs a loopback TCP listener on one background thread that accepts connections one after
 * another, plays a list of steps against each, and records what it read. The constructor binds to
 * a port the kernel picks and then starts Serve. Serve chooses a script by connection order and
 * runs it through RunScript. It closes the connection in order unless the script hung or aborted,
 * then appends the record under mutex_ and wakes any caller blocked in Connections. Every wait
 * goes through WaitReadable, which also watches the stop eventfd, so the destructor's single write
 * unwinds the listener, any step and the closing drain before join.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace net_testing {

// Each int keeps only its low eight bits when converted to char.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

ScriptedServer::ScriptedServer(std::vector<Script> scripts)
    : listen_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
      stop_(::eventfd(0, EFD_CLOEXEC)),
      scripts_(std::move(scripts)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The zeroed address leaves port zero, so the kernel chooses a free port, which getsockname then
  // reads back into address.
  if (::bind(listen_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_.get(), 16) != 0 ||
      ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("scripted server cannot listen");
  port_ = ntohs(address.sin_port);
  // Started last, once port_ and scripts_ are set, because Serve reads them at once.
  thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
  std::uint64_t one = 1;
  // The eventfd is never read back, so once written it stays readable and every later WaitReadable
  // returns false at once.
  [[maybe_unused]] ssize_t wrote = ::write(stop_.get(), &one, sizeof one);
  thread_.join();
}

std::vector<ScriptedServer::Connection> ScriptedServer::Connections(std::size_t expected) const {
  std::unique_lock lock(mutex_);
  // The wait's result is ignored: after 5 s the caller gets whatever was recorded, possibly fewer
  // than expected, and the test's own size checks catch that.
  finished_.wait_for(lock, std::chrono::seconds(5), [&] { return connections_.size() >= expected; });
  return connections_;
}

bool ScriptedServer::WaitReadable(int fd, int timeoutMs) const {
  pollfd entries[2] = {{fd, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
  // A time-out or poll error gives false, and so does a readable stop even when fd is readable
  // too.
  if (::poll(entries, 2, timeoutMs) <= 0) return false;
  return (entries[1].revents & POLLIN) == 0;
}

void ScriptedServer::Serve() {
  for (std::size_t index = 0;; ++index) {
    if (!WaitReadable(listen_.get(), -1)) return;
    net::UniqueFd fd(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd.valid()) continue;
    Connection record;
    record.accepted = std::chrono::steady_clock::now();
    // The index clamps to the last script, so with two scripts connections 0, 1, 2, 3 follow
    // scripts 0, 1, 1, 1.
    const Script& script = scripts_[std::min(index, scripts_.size() - 1)];
    // False means the script hung or aborted; the socket then closes when fd leaves scope, with no
    // shutdown or drain.
    bool orderly = RunScript(fd.get(), script, record);
    if (orderly) {
      // Orderly close: tell the client we are done, then wait for its close.
      ::shutdown(fd.get(), SHUT_WR);
      char sink[4096];
      // Drains until the client closes (recv gives 0), an error, 5 s of silence or a stop.
      while (WaitReadable(fd.get(), 5000) && ::recv(fd.get(), sink, sizeof sink, 0) > 0) {
      }
    }
    // A record is stored for every accepted connection, however its script ended.
    std::lock_guard lock(mutex_);
    connections_.push_back(std::move(record));
    finished_.notify_all();
  }
}

bool ScriptedServer::RunScript(int fd, const Script& script, Connection& record) {
  for (const Step& step : script) {
    switch (step.kind) {
      // The loop can end early on 5 s of silence, a stop or the client's close, leaving fewer than
      // count bytes recorded.
      case Step::kRead:
        // One byte at a time, so nothing past the expected message is taken.
        for (std::size_t got = 0; got < step.count && WaitReadable(fd, 5000); ++got) {
          char byte = 0;
          if (::recv(fd, &byte, 1, 0) != 1) break;
          record.received.push_back(byte);
        }
        break;
      case Step::kReadHead:
        // A chunk can take bytes past the head, such as a body sent in the same packet, and they
        // are kept in received.
        while (record.received.find("\r\n\r\n") == std::string::npos && WaitReadable(fd, 5000)) {
          char chunk[4096];
          ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
          if (got <= 0) break;
          record.received.append(chunk, static_cast<std::size_t>(got));
        }
        break;
      case Step::kWrite:
        net::WriteAll(fd, step.bytes, std::chrono::seconds(5));
        break;
      case Step::kPause:
        // Both poll entries are stop_, so this sleeps count milliseconds unless the destructor
        // stops the server first.
        WaitReadable(stop_.get(), static_cast<int>(step.count));
        break;
      case Step::kNoteWaiting: {
        pollfd entry{listen_.get(), POLLIN, 0};
        // A zero-time poll on the listener is readable only when a connection is already queued
        // for accept.
        record.anotherWaiting = ::poll(&entry, 1, 0) > 0;
        break;
      }
      case Step::kHang:
        WaitReadable(stop_.get(), -1);
        return false;
      case Step::kAbort: {
        // Linger on with zero time makes the close, done in Serve when fd is destroyed, send a
        // reset instead of an orderly close.
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return false;
      }
    }
  }
  return true;
}

}  // namespace net_testing
