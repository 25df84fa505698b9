/*
 * Builds the link from its parts and sends each line the connection reads to the dispatcher. It
 * stops the contact waits before the connection's threads, and runs a contact refresh under one
 * overall deadline.
 */
#include "skype/skype_link.h"

#include <algorithm>

#include "text/text_codec.h"

namespace skype {

TraceSink& NullTrace() {
  struct Null final : TraceSink {
    void Trace(std::string_view, std::string_view) override {}
  };
  // A single function-local instance, built on first use, is shared by every caller.
  static Null sink;
  return sink;
}

bool SendText(CommandSink& sink, std::wstring_view command) {
  return sink.SendCommand(text::ToUtf8(command));
}

SkypeLink::SkypeLink(LinkEvents& events, TraceSink& trace, LinkOptions options)
    : connection_(state_, events, trace, options.timing),
      contacts_(connection_),
      chat_(connection_, state_, options.chat),
      dispatcher_(connection_, state_, contacts_, chat_) {
  connection_.SetLineHandler([this](std::wstring_view line) { dispatcher_.Dispatch(line); });
}

SkypeLink::~SkypeLink() { Stop(); }

void SkypeLink::Stop() {
  // This comes first, so a RefreshContacts blocked in a wait returns before the connection's
  // threads are stopped.
  contacts_.StopWaiting();
  connection_.Stop();
}

void SkypeLink::RefreshContacts(std::chrono::milliseconds searchLimit,
                                std::chrono::milliseconds detailsLimit) {
  using Clock = std::chrono::steady_clock;
  // The deadline is the sum of both limits. With the defaults of 3000 and 2000 ms, a search taking
  // 1000 ms and details taking 2000 ms leave WaitForTables about 2000 ms. left() never goes below
  // zero.
  const Clock::time_point deadline = Clock::now() + searchLimit + detailsLimit;
  const auto left = [&] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
  };
  contacts_.BeginRefresh();
  if (!connection_.SendCommand("SEARCH FRIENDS")) return;
  contacts_.WaitForSearch(searchLimit);
  contacts_.WaitForDetails(detailsLimit);
  contacts_.WaitForTables(left());
}

}  // namespace skype
