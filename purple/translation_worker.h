#pragma once
// The plugin's one worker: received messages and the messages the user sends
// wait in one queue and are translated one at a time, in the order they came,
// off libpurple's main loop. Results wait in a
// second queue until the main loop takes them. Nothing here touches libpurple
// or GLib: a request names its account and conversation by strings, and the
// main loop looks them up again when the result arrives (the conversation may
// have closed, the account may be gone).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/cancellation.h"
#include "net/proxy_settings.h"

namespace purple_plugin {

// Where a translation belongs and what it is made of.
struct Request {
  std::string accountName;  // the account's user name
  std::string protocolId;   // the account's protocol ("prpl-jabber")
  std::string conversation;
  int conversationType = 0;  // libpurple's conversation type, stored as a number
  std::wstring shownName;    // put in brackets before the translation
  std::wstring text;         // plain text, markup removed
  int service = 0;           // the stored `Translator` number
  std::wstring target;       // the language to translate into
  std::wstring source;       // received: the partner's language when set, empty: guessed;
                             // sent: the user's language, or AUTO
  // A message the user sends (held until its result is sent in its place);
  // otherwise one received.
  bool outgoing = false;
  // Sent as typed, with no translation: queued only to keep its place behind
  // the messages held before it.
  bool unchanged = false;
  std::uint64_t id = 0;           // the held message's number, for the main loop
  net::ProxySettings proxy = {};  // the account's, for the web services
  // Not empty: the account's proxy cannot be used, so no web service may be
  // asked; it says why.
  std::wstring proxyUnusable = {};
};

// What a translation came to: the text, or why there is none.
struct Outcome {
  std::optional<std::wstring> text;
  std::wstring failure;  // may be empty when there is no text

  static Outcome Of(std::optional<std::wstring> text) {
    Outcome outcome;
    outcome.text = std::move(text);
    return outcome;
  }
  static Outcome Failed(std::wstring why) {
    Outcome outcome;
    outcome.failure = std::move(why);
    return outcome;
  }
};

struct Result {
  Request request;
  // Received: what the conversation shows, "[name] translation". Sent: the
  // translation; empty when the message goes as typed.
  std::wstring line;
  std::wstring failure;  // sent: why it goes untranslated (empty: it was not to be translated)
};

class TranslationWorker {
 public:
  // The translation of a request, or nothing (no result, or `stop` was asked).
  using Translate = std::function<Outcome(const Request&, std::stop_token)>;

  // `resultsReady` runs on the worker thread after a result was queued; it
  // must only hand the news to the main loop.
  TranslationWorker(Translate translate, std::function<void()> resultsReady);
  // Stops with no bound when Stop was not called.
  ~TranslationWorker();
  TranslationWorker(const TranslationWorker&) = delete;
  TranslationWorker& operator=(const TranslationWorker&) = delete;

  void Submit(Request request);
  // Every result queued so far, oldest first. A received message that found
  // no translation has none; a sent one always has one (its message must go).
  std::vector<Result> TakeResults();

  // Drops the requests not started, asks the one in progress to stop and
  // waits up to `bound` for the thread. True when the thread has ended; false
  // when it is still running (the worker must then be left alive).
  bool Stop(std::chrono::milliseconds bound);

 private:
  void Run(std::stop_token stop);
  // What a message the user sends comes to; its request is filled in by Run.
  Result Sent(const Request& request, std::stop_token stop);

  Translate translate_;
  std::function<void()> resultsReady_;
  std::mutex mutex_;  // guards requests_, results_
  std::condition_variable_any wake_;
  std::deque<Request> requests_;
  std::vector<Result> results_;
  base::StoppableThread thread_;
};

}  // namespace purple_plugin
