// The plugin's worker without libpurple: order, what counts as a result, and
// stopping with requests queued and one in progress.

#include "purple/translation_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "support/eventually.h"

namespace {

using namespace std::chrono_literals;
using purple_plugin::Request;
using purple_plugin::Result;
using purple_plugin::TranslationWorker;

Request Received(const std::wstring& text) {
  return {.accountName = "user@localhost/test",
          .protocolId = "prpl-jabber",
          .conversation = "partner@localhost",
          .shownName = L"Partner",
          .text = text,
          .service = 6,
          .target = L"es",
          .source = L""};
}

TEST(TranslationWorker, ResultsComeInTheOrderReceivedAndOnlyRealTranslationsCount) {
  std::atomic<int> ready = 0;
  TranslationWorker worker(
      [](const Request& r, std::stop_token) -> std::optional<std::wstring> {
        if (r.text == L"no result") return std::nullopt;
        if (r.text == L"empty") return L"";
        if (r.text == L"hola") return L"hola";  // already in the target: nothing to show
        return L"<" + r.text + L">";
      },
      [&] { ++ready; });
  for (const wchar_t* text : {L"one", L"no result", L"two", L"empty", L"hola", L"three"})
    worker.Submit(Received(text));

  std::vector<Result> results;
  ASSERT_TRUE(testing_support::Eventually(
      [&] {
        for (Result& r : worker.TakeResults()) results.push_back(std::move(r));
        return results.size() >= 3;
      },
      10s))
      << "only " << results.size() << " results";
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].line, L"[Partner] <one>");
  EXPECT_EQ(results[1].line, L"[Partner] <two>");
  EXPECT_EQ(results[2].line, L"[Partner] <three>");
  EXPECT_EQ(results[2].request.conversation, "partner@localhost");
  EXPECT_EQ(results[2].request.accountName, "user@localhost/test");
  EXPECT_GE(ready.load(), 1);
  EXPECT_TRUE(worker.Stop(5s));
}

TEST(TranslationWorker, StopEndsTheTranslationInProgressAndDropsTheQueuedOnes) {
  std::mutex mutex;  // guards started
  std::condition_variable_any changed;
  std::vector<std::wstring> started;
  std::atomic<int> ready = 0;
  TranslationWorker worker(
      [&](const Request& r, std::stop_token stop) -> std::optional<std::wstring> {
        std::unique_lock lock(mutex);
        started.push_back(r.text);
        changed.notify_all();
        // Hangs like a service that never answers, until stopped.
        changed.wait(lock, stop, [] { return false; });
        return L"late";
      },
      [&] { ++ready; });
  worker.Submit(Received(L"first"));
  worker.Submit(Received(L"second"));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return !started.empty(); })) << "the first never started";
  }
  EXPECT_TRUE(worker.Stop(5s));
  EXPECT_EQ(started, std::vector<std::wstring>{L"first"});
  EXPECT_TRUE(worker.TakeResults().empty());
  EXPECT_EQ(ready.load(), 0);
}

}  // namespace
