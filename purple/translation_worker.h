#pragma once
// The plugin's one worker: received messages wait in a queue and are
// translated one at a time, off libpurple's main loop. Results wait in a
// second queue until the main loop takes them. Nothing here touches libpurple
// or GLib: a request names its account and conversation by strings, and the
// main loop looks them up again when the result arrives (the conversation may
// have closed, the account may be gone).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/cancellation.h"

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
  std::wstring source;       // the partner's language when the user set one; empty: guessed
};

struct Result {
  Request request;
  std::wstring line;  // what the conversation shows: "[name] translation"
};

class TranslationWorker {
 public:
  // The translation of a request, or nothing (no result, or `stop` was asked).
  using Translate = std::function<std::optional<std::wstring>(const Request&, std::stop_token)>;

  // `resultsReady` runs on the worker thread after a result was queued; it
  // must only hand the news to the main loop.
  TranslationWorker(Translate translate, std::function<void()> resultsReady);
  // Stops with no bound when Stop was not called.
  ~TranslationWorker();
  TranslationWorker(const TranslationWorker&) = delete;
  TranslationWorker& operator=(const TranslationWorker&) = delete;

  void Submit(Request request);
  // Every result queued so far, oldest first.
  std::vector<Result> TakeResults();

  // Drops the requests not started, asks the one in progress to stop and
  // waits up to `bound` for the thread. True when the thread has ended; false
  // when it is still running (the worker must then be left alive).
  bool Stop(std::chrono::milliseconds bound);

 private:
  void Run(std::stop_token stop);

  Translate translate_;
  std::function<void()> resultsReady_;
  std::mutex mutex_;  // guards requests_, results_
  std::condition_variable_any wake_;
  std::deque<Request> requests_;
  std::vector<Result> results_;
  base::StoppableThread thread_;
};

}  // namespace purple_plugin
