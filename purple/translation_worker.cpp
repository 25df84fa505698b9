/*
 * Runs translations on one background thread. Submit queues requests, and the thread translates
 * them one at a time in order. It stores each result and calls resultsReady on the worker thread,
 * and TakeResults swaps the collected results out. Stop drops pending requests and waits a bounded
 * time for the thread; the destructor waits until it ends.
 */
#include "purple/translation_worker.h"

#include <utility>

namespace purple_plugin {

TranslationWorker::TranslationWorker(Translate translate, std::function<void()> resultsReady)
    : translate_(std::move(translate)), resultsReady_(std::move(resultsReady)) {
  // Started in the body, after translate_ and resultsReady_ are set, so Run never sees them unset.
  thread_.Start([this](std::stop_token stop) { Run(stop); });
}

TranslationWorker::~TranslationWorker() {
  thread_.RequestStop();
  thread_.Join();
}

void TranslationWorker::Submit(Request request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  wake_.notify_one();
}

std::vector<Result> TranslationWorker::TakeResults() {
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

bool TranslationWorker::Stop(std::chrono::milliseconds bound) {
  {
    std::lock_guard lock(mutex_);
    // Pending requests are dropped first, so the thread picks up no new one; one being translated
    // sees the stop token instead.
    requests_.clear();
  }
  thread_.RequestStop();
  // False when the thread has not ended within `bound`.
  return thread_.JoinUntil(base::StoppableThread::Clock::now() + bound);
}

Result TranslationWorker::Sent(const Request& request, std::stop_token stop) {
  Result result;
  // An unchanged request gives a result with neither line nor failure set.
  if (request.unchanged) return result;
  Outcome outcome = translate_(request, stop);
  // An empty translation counts as none and becomes a failure.
  if (outcome.text && !outcome.text->empty()) {
    // A text that reads the same in both languages goes as typed, with no
    // complaint: there was nothing to translate.
    if (*outcome.text != request.text) result.line = std::move(*outcome.text);
  } else {
    result.failure =
        outcome.failure.empty() ? L"the service gave no translation" : std::move(outcome.failure);
  }
  return result;
}

void TranslationWorker::Run(std::stop_token stop) {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      // Returns false only when a stop is requested while the queue is empty, and the loop then
      // ends.
      if (!wake_.wait(lock, stop, [&] { return !requests_.empty(); })) return;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    Result result;
    if (request.outgoing) {
      result = Sent(request, stop);
    } else {
      Outcome outcome = translate_(request, stop);
      if (stop.stop_requested()) return;
      const std::optional<std::wstring>& translation = outcome.text;
      // Unlike outgoing ones, an incoming message with no usable or changed translation yields no
      // result at all.
      if (!translation || translation->empty() || *translation == request.text) continue;
      // Example: shownName "Ana" and translation "hello" give "[Ana] hello".
      result.line = L"[" + request.shownName + L"] " + *translation;
    }
    // A result that finishes after a stop request is dropped rather than stored.
    if (stop.stop_requested()) return;
    result.request = std::move(request);
    {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(result));
    }
    // Runs on the worker thread, outside the lock, once for each stored result.
    resultsReady_();
  }
}

}  // namespace purple_plugin
