// The engine's own share of an outgoing translation, in one process: the
// whole engine (link, dispatcher, chat pipeline, job processor, Google
// exchange, the edit) on a private Xvfb, with a raw Xlib peer playing the
// client and a loopback HTTP server playing Google.
//
// Per message: t0 = the peer sends "CHATMESSAGE <id> STATUS SENDING"; t1 =
// the peer receives "SET CHATMESSAGE <id> BODY ...". The engine's own share is
// (t1 - t0) minus the web stand-in's time (from accepting the connection to
// closing it after the reply) minus the peer's time answering the link's
// questions within the span (from taking each question off the display to
// flushing its answer). What is left is the link, the X server's delivery,
// the queues and threads of the engine, and the web client's own work.
//
// Google, edit mode, the user's own messages. Target for the engine's share:
// median under 1 ms, 99th percentile under 3 ms (printed, not enforced).
//
// First the same on a chat network of the benchmark's own, in memory: t0 =
// the network reports the message, t1 = the engine asks the network to edit
// it; the engine's share is (t1 - t0) minus the web stand-in's time. That is
// the engine alone, whatever network it is given.
//
// Usage: bench_engine_outgoing [--messages N] [--warmup N] [--table N]
//   --messages  measured messages (default 200)
//   --warmup    unmeasured messages first (default 10)
//   --table     earlier messages the client reports first, so that the link's
//               message table is that full (default 0; it keeps 10000)
//   --no-activity  the client does not announce the chat's new activity (by
//               default it does, as a client does, and the link then asks for
//               the chat's message list, which grows with every message)

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/front_end.h"
#include "net/socket_io.h"
#include "skype/skype_network.h"
#include "tests/skype/x11_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view kTranslationPath = "/translate_a/single";

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// User and system time of every thread of this process, in milliseconds.
double CpuMillis() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// --- The web stand-in -------------------------------------------------------

// One HTTP/1.0 exchange per connection, as the web client makes them,
// answered on a thread of its own. A translation request gets a reply shaped
// like Google's ("[[[\"translation\",\"source\"]],,\"en\"...]"), anything
// else a 404. Each exchange is recorded with when its connection was accepted
// and when the reply had been written and the connection closed.
class GoogleStandIn {
 public:
  struct Exchange {
    std::string path;
    Clock::time_point accepted;
    Clock::time_point replied;
  };

  GoogleStandIn() {
    listen_ = net::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!listen_.valid() ||
        ::bind(listen_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_.get(), 16) != 0 ||
        ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on a loopback port");
    port_ = ntohs(address.sin_port);
    stop_ = net::UniqueFd(::eventfd(0, EFD_CLOEXEC));
    thread_ = std::thread(&GoogleStandIn::Serve, this);
  }
  ~GoogleStandIn() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(stop_.get(), &one, sizeof one);
    thread_.join();
  }
  GoogleStandIn(const GoogleStandIn&) = delete;
  GoogleStandIn& operator=(const GoogleStandIn&) = delete;

  std::uint16_t port() const { return port_; }

  std::vector<Exchange> TakeExchanges() {
    std::lock_guard lock(mutex_);
    return std::exchange(exchanges_, {});
  }

 private:
  // Waits until `fd` is readable; false when stopping or after five seconds.
  bool WaitReadable(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    return ::poll(fds, 2, 5000) > 0 && (fds[1].revents & POLLIN) == 0 && (fds[0].revents & POLLIN) != 0;
  }

  void Serve() {
    for (;;) {
      if (!WaitReadable(listen_.get())) {
        pollfd stop{stop_.get(), POLLIN, 0};
        if (::poll(&stop, 1, 0) > 0) return;
        continue;
      }
      net::UniqueFd connection(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      const Clock::time_point accepted = Clock::now();
      if (!connection.valid()) continue;
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(connection.get())) {
        char buffer[4096];
        const ssize_t got = ::recv(connection.get(), buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      std::string path;
      const std::string reply = Answer(request, path);
      for (std::size_t sent = 0; sent < reply.size();) {
        const ssize_t put = ::send(connection.get(), reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) break;
        sent += static_cast<std::size_t>(put);
      }
      connection.Reset();
      const Clock::time_point replied = Clock::now();
      std::lock_guard lock(mutex_);
      exchanges_.push_back({std::move(path), accepted, replied});
    }
  }

  static std::string Answer(const std::string& request, std::string& path) {
    // "GET /translate_a/single?...&q=...&sl=en&tl=de HTTP/1.0"
    const std::size_t start = request.find(' ');
    const std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    if (end == std::string::npos) return "HTTP/1.0 400 Bad Request\r\n\r\n";
    const std::string target = request.substr(start + 1, end - start - 1);
    const std::size_t question = target.find('?');
    path = target.substr(0, question);
    if (path != kTranslationPath)
      return "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n\r\nnot found";
    const std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);
    const std::string source = JsonEscape(QueryValue(query, "q"));
    const std::string translation = JsonEscape("[" + QueryValue(query, "tl") + "] ") + source;
    const std::string body = "[[[\"" + translation + "\",\"" + source + "\"]],,\"en\",,,[[\"en\"]]]";
    return "HTTP/1.0 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  // The decoded value of `name` in a query string.
  static std::string QueryValue(const std::string& query, const std::string& name) {
    std::istringstream pairs(query);
    std::string pair;
    while (std::getline(pairs, pair, '&')) {
      if (!pair.starts_with(name + "=")) continue;
      std::string value;
      for (std::size_t i = name.size() + 1; i < pair.size(); ++i) {
        if (pair[i] == '+') {
          value += ' ';
        } else if (pair[i] == '%' && i + 2 < pair.size()) {
          value += static_cast<char>(std::stoi(pair.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          value += pair[i];
        }
      }
      return value;
    }
    return {};
  }

  static std::string JsonEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out;
  }

  net::UniqueFd listen_;
  net::UniqueFd stop_;  // an eventfd written by the destructor
  std::uint16_t port_ = 0;
  std::mutex mutex_;  // guards exchanges_
  std::vector<Exchange> exchanges_;
  std::thread thread_;
};

// --- The client's side ------------------------------------------------------

// What the peer answers, as the client would: the attach, the contact
// refresh (one friend, "alice", who speaks German), and the properties of the
// user's messages; an edit is answered with the new body and an
// EDITED_TIMESTAMP notification, after which the link reads the body again
// (the echo it must not translate). Also notes, per message, when the edit
// arrived, when the echo's body had been answered, and every span in which
// the peer was answering.
class ClientPlay {
 public:
  static constexpr const char* kChat = "#me/$alice;9f1c3e07a2b54d68";
  static constexpr const char* kOldChat = "#alice/$me;50d2e81f7c3a96b4";

  std::vector<std::string> Respond(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream split(line);
    for (std::string word; split >> word;) words.push_back(word);
    if (words.empty()) return {"ERROR 1 General syntax error"};
    const std::string& command = words[0];
    if (command == "PING") return {"PONG"};
    if (command == "NAME") return {"OK"};
    if (command == "PROTOCOL") return {"PROTOCOL 8", "CONNSTATUS ONLINE", "USERSTATUS ONLINE"};
    if (line == "GET CURRENTUSERHANDLE") return {"CURRENTUSERHANDLE me"};
    if (line == "GET UI_LANGUAGE") return {"UI_LANGUAGE en"};
    if (line == "SEARCH FRIENDS") return {"USERS alice"};
    if (line.starts_with("SEARCH GROUPS")) return {"GROUPS "};
    if (words.size() == 4 && command == "GET" && words[1] == "USER") {
      if (words[3] == "FULLNAME") return {"USER " + words[2] + " FULLNAME Alice Example"};
      if (words[3] == "LANGUAGE") return {"USER " + words[2] + " LANGUAGE de German"};
      return {"ERROR 10 Invalid property"};
    }
    if (words.size() == 4 && command == "GET" && words[1] == "CHATMESSAGE") return {MessageProperty(words)};
    if (words.size() == 4 && command == "GET" && words[1] == "CHAT" && words[3] == "CHATMESSAGES") {
      // Every message of the chat, newest first, as the client lists them.
      std::lock_guard lock(mutex_);
      std::string list;
      for (auto id = chatMessages_.rbegin(); id != chatMessages_.rend(); ++id)
        list.append(list.empty() ? "" : ", ").append(*id);
      return {"CHAT " + words[2] + " CHATMESSAGES " + list};
    }
    if (words.size() >= 4 && command == "SET" && words[1] == "CHATMESSAGE" && words[3] == "BODY") {
      // Everything after "BODY ", line breaks included.
      const std::size_t at = line.find(" BODY ");
      const std::string text = at == std::string::npos ? std::string() : line.substr(at + 6);
      std::lock_guard lock(mutex_);
      const auto found = bodies_.find(words[2]);
      if (found == bodies_.end()) return {"ERROR 14 Invalid message id"};
      found->second = text;
      return {"CHATMESSAGE " + words[2] + " BODY " + text,
              "CHATMESSAGE " + words[2] + " EDITED_TIMESTAMP " + std::to_string(std::time(nullptr))};
    }
    return {"ERROR 2 Unknown command"};
  }

  void Answered(const std::string& line, Clock::time_point arrived, Clock::time_point left) {
    {
      std::lock_guard lock(mutex_);
      if (left > arrived) answering_.emplace_back(arrived, left);
      if (line.starts_with("GET CHATMESSAGE ") && line.ends_with(" BODY") &&
          history_.contains(line.substr(16, line.size() - 21)))
        ++historyRead_;
      const std::string question = "GET CHATMESSAGE " + current_ + " ";
      if (!firstQuestion_ && line.starts_with(question)) firstQuestion_ = arrived;
      if (!bodyAnswered_ && line == question + "BODY") bodyAnswered_ = left;
      if (const std::string edit = "SET CHATMESSAGE " + current_ + " BODY "; line.starts_with(edit)) {
        edited_ = arrived;
        editedBody_ = line.substr(edit.size());
      } else if (edited_ && line == "GET CHATMESSAGE " + current_ + " BODY") {
        echoAnswered_ = true;
      }
    }
    changed_.notify_all();
  }

  // A message alice sent long ago in another chat, which the client is about
  // to report: the link fetches it into its table, and the engine leaves it
  // alone (too old).
  void AddHistory(int id) {
    std::lock_guard lock(mutex_);
    const std::string key = std::to_string(id);
    bodies_[key] = "An old message, number " + key + ".";
    history_.insert(key);
  }
  // Waits until the link has read the bodies of `count` old messages.
  bool WaitForHistory(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return historyRead_ >= count; });
  }

  // Starts a new message: the next notification the caller sends is about it.
  void Begin(int id, std::string body) {
    std::lock_guard lock(mutex_);
    current_ = std::to_string(id);
    bodies_[current_] = std::move(body);
    chatMessages_.push_back(current_);
    firstQuestion_.reset();
    bodyAnswered_.reset();
    edited_.reset();
    editedBody_.clear();
    echoAnswered_ = false;
    answering_.clear();
  }

  struct Outcome {
    Clock::time_point firstQuestion;  // the link's first question about the message arrived
    Clock::time_point bodyAnswered;   // the answer with its body left
    Clock::time_point edited;
    std::string body;  // as the edit set it
    std::vector<std::pair<Clock::time_point, Clock::time_point>> answering;
  };
  // Waits until the current message was edited and the echo's body answered.
  std::optional<Outcome> WaitForEcho(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, limit, [&] { return echoAnswered_; })) return std::nullopt;
    if (!firstQuestion_ || !bodyAnswered_) return std::nullopt;
    return Outcome{*firstQuestion_, *bodyAnswered_, *edited_, editedBody_, answering_};
  }

 private:
  std::string MessageProperty(const std::vector<std::string>& words) {
    const std::string& id = words[2];
    const std::string& property = words[3];
    std::lock_guard lock(mutex_);
    const auto found = bodies_.find(id);
    if (found == bodies_.end()) return "ERROR 14 Invalid message id";
    const bool old = history_.contains(id);
    std::string value;
    if (property == "TIMESTAMP") {
      value = old ? "1000000000" : std::to_string(std::time(nullptr));
    } else if (property == "CHATNAME") {
      value = old ? kOldChat : kChat;
    } else if (property == "FROM_HANDLE") {
      value = old ? "alice" : "me";
    } else if (property == "BODY") {
      value = found->second;
    } else if (property == "STATUS") {
      value = old ? "READ" : "SENDING";
    } else {
      return "ERROR 10 Invalid property";
    }
    return "CHATMESSAGE " + id + " " + property + " " + value;
  }

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::map<std::string, std::string> bodies_;  // by message id
  std::vector<std::string> chatMessages_;      // the chat's message ids, oldest first
  std::string current_;
  std::optional<Clock::time_point> firstQuestion_;
  std::optional<Clock::time_point> bodyAnswered_;
  std::optional<Clock::time_point> edited_;
  std::string editedBody_;
  bool echoAnswered_ = false;
  std::set<std::string> history_;  // ids of alice's old messages
  std::size_t historyRead_ = 0;    // their bodies the link has read
  std::vector<std::pair<Clock::time_point, Clock::time_point>> answering_;
};

// A front-end that shows nothing; it tells when the first contact refresh
// ended (the link is then attached and its tables filled) and counts the
// chat-log entries.
class QuietFrontEnd final : public engine::FrontEnd {
 public:
  void StatusLine(const std::wstring&) override {}
  void LogLine(const std::wstring&) override {}
  void ChatLog(const engine::ChatLogEntry&) override {
    std::lock_guard lock(mutex_);
    ++chatLogEntries_;
  }
  void Progress(int) override {}
  void ContactsChanged() override {
    {
      std::lock_guard lock(mutex_);
      contactsChanged_ = true;
    }
    changed_.notify_all();
  }
  void LinkStateChanged(engine::LinkState) override {}
  void ShowNotice(const engine::Notice&) override {}
  void RobotSettingsChanged() override {}

  bool WaitForContacts(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return contactsChanged_; });
  }
  int ChatLogEntries() {
    std::lock_guard lock(mutex_);
    return chatLogEntries_;
  }

 private:
  std::mutex mutex_;  // guards contactsChanged_, chatLogEntries_
  std::condition_variable changed_;
  bool contactsChanged_ = false;
  int chatLogEntries_ = 0;
};

// A chat network in memory: the user's own message reported to the engine,
// and the time the engine asked for its edit.
class MemoryNetwork final : public engine::ChatNetwork {
 public:
  Capabilities capabilities() const override { return {.editsSentMessages = true}; }
  void Start(engine::ChatNetworkEvents& events) override { events_ = &events; }
  void Stop() override {}
  std::vector<engine::Contact> Contacts() const override { return {}; }
  std::optional<engine::Contact> ContactByHandle(std::wstring_view) const override { return std::nullopt; }
  bool SendChatMessage(std::wstring_view, std::wstring_view) override { return true; }
  bool OpenChatWith(std::wstring_view, std::wstring_view, bool) override { return true; }
  bool EditMessage(std::int32_t messageId, std::wstring_view text) override {
    {
      std::lock_guard lock(mutex_);
      edits_[messageId] = {Clock::now(), std::wstring(text)};
    }
    edited_.notify_all();
    return true;
  }

  void Report(std::int32_t id, const std::wstring& body) {
    events_->MessageArrived({id, body, true, L"me", L"alice", L"#me/$alice;1", std::time(nullptr)});
  }
  // When the message was edited, and into what; nothing after `limit`.
  std::optional<std::pair<Clock::time_point, std::wstring>> WaitForEdit(std::int32_t id,
                                                                        std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!edited_.wait_for(lock, limit, [&] { return edits_.count(id) != 0; })) return std::nullopt;
    return edits_[id];
  }

 private:
  engine::ChatNetworkEvents* events_ = nullptr;  // set before the first report
  std::mutex mutex_;                             // guards edits_
  std::condition_variable edited_;
  std::map<std::int32_t, std::pair<Clock::time_point, std::wstring>> edits_;
};

// The engine's own share on the network in memory; false when a message went
// wrong (said on standard error).
bool RunOnMemoryNetwork(GoogleStandIn& web, const settings::Settings& s, int messages, int warmup);

// How much of [begin, end] the union of `intervals` covers.
Clock::duration Covered(std::vector<std::pair<Clock::time_point, Clock::time_point>> intervals,
                        Clock::time_point begin, Clock::time_point end) {
  std::sort(intervals.begin(), intervals.end());
  Clock::duration total{};
  Clock::time_point reached = begin;
  for (auto [first, last] : intervals) {
    first = std::max(first, reached);
    last = std::min(last, end);
    if (last > first) {
      total += last - first;
      reached = last;
    }
  }
  return total;
}

struct Summary {
  double median, p90, p99, max;
};

// Nearest-rank percentiles.
Summary Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto rank = [&](double q) {
    const std::size_t n = values.size();
    const std::size_t index = static_cast<std::size_t>(std::ceil(q * static_cast<double>(n)));
    return values[std::clamp<std::size_t>(index, 1, n) - 1];
  };
  const std::size_t n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, rank(0.90), rank(0.99), values.back()};
}

void PrintRow(const char* label, const Summary& s) {
  std::printf("  %-44s median %6.3f ms, p90 %6.3f ms, p99 %6.3f ms, max %6.3f ms\n", label, s.median, s.p90,
              s.p99, s.max);
}

bool RunOnMemoryNetwork(GoogleStandIn& web, const settings::Settings& s, int messages, int warmup) {
  class Quiet final : public engine::FrontEnd {
    void StatusLine(const std::wstring&) override {}
    void LogLine(const std::wstring&) override {}
    void ChatLog(const engine::ChatLogEntry&) override {}
    void Progress(int) override {}
    void ContactsChanged() override {}
    void LinkStateChanged(engine::LinkState) override {}
    void ShowNotice(const engine::Notice&) override {}
    void RobotSettingsChanged() override {}
  } frontEnd;
  MemoryNetwork network;
  engine::Engine::Options options;
  options.updatePause = 1h;
  engine::Engine engine(frontEnd, network, s, options);
  engine.SetFlagCode(L"de");
  engine.Start();
  std::vector<double> own, whole;
  for (int n = 0; n < warmup + messages; ++n) {
    const std::int32_t id = n + 1;
    const std::wstring body = L"Hello, this is message " + std::to_wstring(n) + L" of the engine benchmark.";
    web.TakeExchanges();
    const Clock::time_point t0 = Clock::now();
    network.Report(id, body);
    const auto edit = network.WaitForEdit(id, 10s);
    if (!edit || edit->second.find(L"( (flag:de)  [de] ") == std::wstring::npos) {
      std::fprintf(stderr, "engine outgoing (memory network): message %d was not rewritten as expected\n", n);
      return false;
    }
    std::vector<GoogleStandIn::Exchange> exchanges;
    for (const Clock::time_point end = Clock::now() + 5s; exchanges.empty() && Clock::now() < end;) {
      std::vector<GoogleStandIn::Exchange> more = web.TakeExchanges();
      std::erase_if(more, [](const auto& e) { return e.path != kTranslationPath; });
      exchanges.insert(exchanges.end(), more.begin(), more.end());
      if (exchanges.empty()) std::this_thread::sleep_for(1ms);
    }
    if (exchanges.size() != 1) {
      std::fprintf(stderr, "engine outgoing (memory network): message %d made %zu requests\n", n,
                   exchanges.size());
      return false;
    }
    if (n < warmup) continue;
    whole.push_back(Millis(edit->first - t0));
    own.push_back(Millis(edit->first - t0 - (exchanges[0].replied - exchanges[0].accepted)));
  }
  const Summary ownSummary = Summarise(own);
  std::printf("engine outgoing on a chat network in memory: %d messages after %d unmeasured\n", messages,
              warmup);
  PrintRow("message reported -> edit asked (whole):", Summarise(whole));
  PrintRow("engine's own share:", ownSummary);
  std::printf("  target for the engine's own share: median under 1 ms, p99 under 3 ms: %s\n",
              ownSummary.median < 1.0 && ownSummary.p99 < 3.0 ? "met" : "NOT met");
  return engine.Close(Clock::now() + 5s);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int messages = 200;
  int warmup = 10;
  int table = 0;
  bool activity = true;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--messages") == 0) messages = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--warmup") == 0) warmup = std::max(0, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--table") == 0) table = std::max(0, std::atoi(argv[i + 1]));
  }
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--no-activity") == 0) activity = false;

  std::unique_ptr<skype_test::XvfbServer> server;
  try {
    server = std::make_unique<skype_test::XvfbServer>();
  } catch (const std::exception& error) {
    std::printf("engine outgoing: Xvfb is not installed or did not start (%s)\n", error.what());
    return 0;
  }
  ::setenv("SKYPEDISPLAY", server->name().c_str(), 1);
  GoogleStandIn web;
  // Read once, when the first web client is made.
  const std::string serviceAddress = "127.0.0.1:" + std::to_string(web.port());
  ::setenv("TESSAVO_SERVICE_ADDRESS", serviceAddress.c_str(), 1);

  ClientPlay client;
  // The reader's waits are bounded at a second: a line it misses (see
  // RawPeer) would show as a span of a second, not go unseen.
  skype_test::RawPeer peer(
      server->name(), [&](const std::string& line) { return client.Respond(line); }, 1000ms,
      [&](const std::string& line, Clock::time_point arrived, Clock::time_point left) {
        client.Answered(line, arrived, left);
      });

  QuietFrontEnd frontEnd;
  engine::Engine::Options options;
  options.updatePause = 1h;  // no update check during the run
  settings::Settings s;
  s.Translator = 0;  // Google
  s.GoogleFromLang = L"en";
  s.GoogleToLang = L"de";
  s.SkypeIntegration = 0;  // edit the message in place
  s.EnableTranslation = 1;
  s.TranslateIncoming = 0;
  s.EnableRobot = 0;
  s.SpeechVoice = 0;
  s.ShowFlags = 1;
  s.ManualUpdateCheck = 1;
  if (!RunOnMemoryNetwork(web, s, messages, warmup)) return 1;
  skype::SkypeNetwork network;
  engine::Engine engine(frontEnd, network, s, options);
  engine.SetFlagCode(L"de");
  engine.Start();
  if (!frontEnd.WaitForContacts(20s)) {
    std::fprintf(stderr, "engine outgoing: the link did not attach and refresh its contacts\n");
    return 1;
  }

  // The link keeps its newest messages (10000 by default) and looks each
  // line's message up among them; after a long session the table is full.
  const int firstId = 1000 + table;
  for (int sent = 0; sent < table;) {
    const int batch = std::min(table - sent, 500);
    for (int k = 0; k < batch; ++k, ++sent) {
      client.AddHistory(1000 + sent);
      peer.SendLine("CHATMESSAGE " + std::to_string(1000 + sent) + " STATUS READ");
    }
    if (!client.WaitForHistory(static_cast<std::size_t>(sent), 60s)) {
      std::fprintf(stderr, "engine outgoing: the link did not read the earlier messages\n");
      return 1;
    }
  }
  if (table > 0) std::this_thread::sleep_for(100ms);  // the last bodies reach the table

  std::printf(
      "engine outgoing: Google, edit mode, on Xvfb %s, web stand-in on %s; %d messages after %d unmeasured\n",
      server->name().c_str(), serviceAddress.c_str(), messages, warmup);
  if (table > 0) std::printf("  the link's message table holds %d earlier messages\n", table);
  std::vector<double> whole, own, service, answering;
  // The engine's share in three stretches between the peer's and the web
  // stand-in's stamps; what they leave out is the time between the link's
  // questions that the peer did not spend answering.
  std::vector<double> toQuestion, toRequest, toEdit;
  double cpuAtStart = 0;
  for (int n = 0; n < warmup + messages; ++n) {
    if (n == warmup) cpuAtStart = CpuMillis();
    const int id = firstId + n;
    const std::string body = "Hello, this is message " + std::to_string(n) + " of the engine benchmark.";
    client.Begin(id, body);
    web.TakeExchanges();
    const Clock::time_point t0 = Clock::now();
    peer.SendLine("CHATMESSAGE " + std::to_string(id) + " STATUS SENDING");
    if (activity)
      peer.SendLine(std::string("CHAT ") + ClientPlay::kChat + " ACTIVITY_TIMESTAMP " +
                    std::to_string(std::time(nullptr)));
    const std::optional<ClientPlay::Outcome> outcome = client.WaitForEcho(10s);
    if (!outcome) {
      std::fprintf(stderr, "engine outgoing: message %d was never rewritten\n", n);
      return 1;
    }
    const Clock::time_point t1 = outcome->edited;
    // The original, then the translation with its flag on a line of its own.
    const std::string expected = body + "\r\n( (flag:de)  [de] " + body + " )";
    if (outcome->body != expected) {
      std::fprintf(stderr, "engine outgoing: message %d was rewritten as \"%s\"\n", n, outcome->body.c_str());
      return 1;
    }
    // The stand-in records an exchange once its connection is closed, which
    // may be a moment after the engine has already used the reply.
    std::vector<GoogleStandIn::Exchange> exchanges;
    for (const Clock::time_point end = Clock::now() + 5s;;) {
      std::vector<GoogleStandIn::Exchange> more = web.TakeExchanges();
      std::erase_if(more, [](const auto& e) { return e.path != kTranslationPath; });
      exchanges.insert(exchanges.end(), more.begin(), more.end());
      if (!exchanges.empty() || Clock::now() > end) break;
      std::this_thread::sleep_for(1ms);
    }
    if (exchanges.size() != 1) {
      std::fprintf(stderr, "engine outgoing: message %d made %zu translation requests\n", n,
                   exchanges.size());
      return 1;
    }
    const Clock::duration serviceTime = exchanges[0].replied - exchanges[0].accepted;
    const Clock::duration clientTime = Covered(outcome->answering, t0, t1);
    if (n >= warmup) {
      whole.push_back(Millis(t1 - t0));
      service.push_back(Millis(serviceTime));
      answering.push_back(Millis(clientTime));
      own.push_back(Millis(t1 - t0 - serviceTime - clientTime));
      toQuestion.push_back(Millis(outcome->firstQuestion - t0));
      toRequest.push_back(Millis(exchanges[0].accepted - outcome->bodyAnswered));
      toEdit.push_back(Millis(t1 - exchanges[0].replied));
    }
    // The link reads the echo's body after the peer answered it; let it
    // finish before the next message starts.
    std::this_thread::sleep_for(2ms);
  }

  const double cpuPerMessage = (CpuMillis() - cpuAtStart) / messages;

  const Summary ownSummary = Summarise(own);
  PrintRow("message reported -> rewritten body (whole):", Summarise(whole));
  PrintRow("web stand-in answering:", Summarise(service));
  PrintRow("client (peer) answering within the span:", Summarise(answering));
  PrintRow("engine's own share:", ownSummary);
  std::printf("  of which:\n");
  PrintRow("  notification -> link's first question:", Summarise(toQuestion));
  PrintRow("  body answered -> web request accepted:", Summarise(toRequest));
  PrintRow("  web reply sent -> edit at the client:", Summarise(toEdit));
  const bool met = ownSummary.median < 1.0 && ownSummary.p99 < 3.0;
  std::printf("  target for the engine's own share: median under 1 ms, p99 under 3 ms: %s\n",
              met ? "met" : "NOT met");
  std::printf(
      "  CPU time per message: %.3f ms (every thread of this process: the engine, the peer and the web\n"
      "    stand-in; not the X server)\n",
      cpuPerMessage);
  std::printf("  chat-log entries: %d (one per translated message, echoes excluded)\n",
              frontEnd.ChatLogEntries());
  std::printf(
      "  whole process (the program binary with the Python stand-ins): scripts/bench, or\n"
      "    /usr/bin/python3 bench/translate/outgoing_latency.py build/tessavo\n");

  if (!engine.Close(Clock::now() + 5s)) {
    // A thread still runs and uses the engine: leave without destructors.
    std::fprintf(stderr, "engine outgoing: the engine did not stop in time\n");
    std::fflush(nullptr);
    std::_Exit(1);
  }
  return 0;
}
