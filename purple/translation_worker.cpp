#include "purple/translation_worker.h"

#include <utility>

namespace purple_plugin {

TranslationWorker::TranslationWorker(Translate translate, std::function<void()> resultsReady)
    : translate_(std::move(translate)), resultsReady_(std::move(resultsReady)) {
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
    requests_.clear();
  }
  thread_.RequestStop();
  return thread_.JoinUntil(base::StoppableThread::Clock::now() + bound);
}

void TranslationWorker::Run(std::stop_token stop) {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [&] { return !requests_.empty(); })) return;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    std::optional<std::wstring> translation = translate_(request, stop);
    if (stop.stop_requested()) return;
    if (!translation || translation->empty() || *translation == request.text) continue;
    std::wstring line = L"[" + request.shownName + L"] " + *translation;
    {
      std::lock_guard lock(mutex_);
      results_.push_back({std::move(request), std::move(line)});
    }
    resultsReady_();
  }
}

}  // namespace purple_plugin
