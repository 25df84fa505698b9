#include "tests/skype/standin.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace skype_test {

namespace {

// Encodes one code point in one, two or three bytes. For example, 0xE9 is below 0x800, so it
// becomes 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The string value of "key" in one JSON object line, unescaped. Enough JSON for
// the transcript: flat objects of strings and numbers.
std::string JsonString(const std::string& object, const std::string& key) {
  // Only the exact layout of quote, key, quote, colon, one space and opening quote is found. The
  // first occurrence wins, and a missing key yields an empty string.
  const std::string marker = "\"" + key + "\": \"";
  std::size_t i = object.find(marker);
  if (i == std::string::npos) return {};
  std::string value;
  for (i += marker.size(); i < object.size() && object[i] != '"'; ++i) {
    if (object[i] != '\\') {
      value += object[i];
      continue;
    }
    // An escaped quote, backslash or slash falls to the default case and adds that character
    // itself.
    const char c = object[++i];
    switch (c) {
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 't':
        value += '\t';
        break;
      case 'b':
        value += '\b';
        break;
      case 'f':
        value += '\f';
        break;
      case 'u':
        // The four hex digits follow the 'u'. Adding 4 here, plus the loop's own increment, moves
        // past them.
        AppendUtf8(value, static_cast<unsigned>(std::stoul(object.substr(i + 1, 4), nullptr, 16)));
        i += 4;
        break;
      default:
        value += c;
    }
  }
  return value;
}

}  // namespace

StandIn::StandIn(const std::string& display, const std::string& scenarioJson) {
  const std::string scenario = (dir_.path() / "scenario.json").string();
  const std::string socketPath = (dir_.path() / "control.sock").string();
  testing_support::WriteFile(scenario, scenarioJson);
  process_ = std::make_unique<Process>(std::vector<std::string>{
      "/usr/bin/python3", SourceDir() + "/sim/skype/skype_client.py", "--scenario", scenario, "--display",
      display, "--transcript", (dir_.path() / "transcript.jsonl").string(), "--control", socketPath});
  // Lines before the ready line are ignored. If ReadLine yields no line, construction throws.
  for (;;) {
    const auto line = process_->ReadLine(20s);
    if (!line) throw std::runtime_error("the stand-in did not become ready");
    if (line->starts_with("READY ")) break;
  }
  control_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and strncpy writes at most size-1 bytes, so the path always stays
  // terminated.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  if (::connect(control_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot reach the stand-in's control socket");
}

StandIn::~StandIn() {
  // The socket is closed before the child is stopped.
  if (control_ >= 0) ::close(control_);
  process_->Stop();
}

std::string StandIn::Control(const std::string& command) {
  const std::string line = command + "\n";
  // send may take only part of the line, so this loops until every byte is out. MSG_NOSIGNAL makes
  // a closed peer fail the call instead of raising SIGPIPE.
  for (std::size_t sent = 0; sent < line.size();) {
    const ssize_t n = ::send(control_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    // A failure comes back as an "error ..." reply, the same shape callers already check for.
    if (n <= 0) return "error control socket closed";
    sent += static_cast<std::size_t>(n);
  }
  for (;;) {
    // Replies that arrive together are handed out one per call, and the rest wait in pending_.
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string reply = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return reply;
    }
    char buffer[4096];
    const ssize_t n = ::recv(control_, buffer, sizeof buffer, 0);
    if (n <= 0) return "error control socket closed";
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string StandIn::Ok(const std::string& command) {
  const std::string reply = Control(command);
  EXPECT_TRUE(reply == "ok" || reply.starts_with("ok ")) << command << " -> " << reply;
  // The "ok " prefix is dropped: "ok 17" gives "17", and a plain "ok" gives an empty string.
  return reply.size() > 3 ? reply.substr(3) : std::string();
}

std::vector<std::pair<std::string, std::string>> StandIn::Transcript() const {
  std::vector<std::pair<std::string, std::string>> entries;
  // The file is reopened on each call, so each result shows what the child has written up to then.
  std::ifstream in(dir_.path() / "transcript.jsonl");
  std::string line;
  // A last line without its line end is still being written.
  while (std::getline(in, line) && !in.eof())
    if (!line.empty()) entries.emplace_back(JsonString(line, "dir"), JsonString(line, "line"));
  return entries;
}

std::vector<std::string> StandIn::Received() const {
  std::vector<std::string> lines;
  for (auto& [dir, line] : Transcript())
    if (dir == "recv") lines.push_back(line);
  return lines;
}

}  // namespace skype_test
