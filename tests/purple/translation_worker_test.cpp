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
using purple_plugin::Outcome;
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
      [](const Request& r, std::stop_token) -> Outcome {
        if (r.text == L"no result") return {};
        if (r.text == L"empty") return Outcome::Of(L"");
        if (r.text == L"hola") return Outcome::Of(L"hola");  // already in the target: nothing to show
        return Outcome::Of(L"<" + r.text + L">");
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

// A message the user sends always has a result, since it must go out either
// way: its translation, or why there is none. Sent and received share one
// queue and keep its order.
TEST(TranslationWorker, EverySentMessageHasAResultInTheOrderQueued) {
  std::vector<std::wstring> asked;  // only the worker thread writes it until Stop
  TranslationWorker worker(
      [&](const Request& r, std::stop_token) {
        asked.push_back(r.text);
        if (r.text == L"fails") return Outcome::Failed(L"no pair");
        if (r.text == L"silent") return Outcome{};
        if (r.text == L"hola") return Outcome::Of(L"hola");
        return Outcome::Of(L"<" + r.text + L">");
      },
      [] {});
  auto sent = [](const std::wstring& text, bool unchanged = false) {
    Request r = Received(text);
    r.outgoing = true;
    r.unchanged = unchanged;
    return r;
  };
  worker.Submit(sent(L"one"));
  worker.Submit(sent(L"fails"));
  worker.Submit(Received(L"heard"));
  worker.Submit(sent(L"as typed", true));
  worker.Submit(sent(L"silent"));
  worker.Submit(sent(L"hola"));

  std::vector<Result> results;
  ASSERT_TRUE(testing_support::Eventually(
      [&] {
        for (Result& r : worker.TakeResults()) results.push_back(std::move(r));
        return results.size() >= 6;
      },
      10s))
      << "only " << results.size() << " results";
  ASSERT_TRUE(worker.Stop(5s));
  struct Expected {
    std::wstring text, line, failure;
  };
  const std::vector<Expected> expected{
      {L"one", L"<one>", L""},
      {L"fails", L"", L"no pair"},                           // the service's reason kept
      {L"heard", L"[Partner] <heard>", L""},                 // received, in its place
      {L"as typed", L"", L""},                               // not translated, not a failure
      {L"silent", L"", L"the service gave no translation"},  // a failure without a reason still says one
      {L"hola", L"", L""},                                   // reads the same: goes as typed
  };
  ASSERT_EQ(results.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(results[i].request.text, expected[i].text) << i;
    EXPECT_EQ(results[i].line, expected[i].line) << i;
    EXPECT_EQ(results[i].failure, expected[i].failure) << i;
  }
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"one", L"fails", L"heard", L"silent", L"hola"}));
}

TEST(TranslationWorker, StopEndsTheTranslationInProgressAndDropsTheQueuedOnes) {
  std::mutex mutex;  // guards started
  std::condition_variable_any changed;
  std::vector<std::wstring> started;
  std::atomic<int> ready = 0;
  TranslationWorker worker(
      [&](const Request& r, std::stop_token stop) -> Outcome {
        std::unique_lock lock(mutex);
        started.push_back(r.text);
        changed.notify_all();
        // Hangs like a service that never answers, until stopped.
        changed.wait(lock, stop, [] { return false; });
        return Outcome::Of(L"late");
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
