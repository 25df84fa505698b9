#pragma once
// The link's line-handling parts wired together over a recording sink, so
// that lines can be fed in and the commands they cause read back.

#include <initializer_list>
#include <string>
#include <vector>

#include "skype/chat_pipeline.h"
#include "skype/contacts.h"
#include "skype/dispatcher.h"
#include "skype/link_state.h"
#include "tests/skype/recorders.h"

namespace skype_test {

struct LinkCore {
  explicit LinkCore(skype::ChatPipelineOptions options = {.messageLimit = 10000,
                                                          .placeholderWait = std::chrono::milliseconds(0)})
      : chat(sink, state, options) {}

  // Feeds lines and returns the commands they caused.
  std::vector<std::string> Feed(const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : lines) dispatcher.Dispatch(line);
    return sink.Take();
  }
  std::vector<std::string> Feed(std::initializer_list<std::wstring> lines) {
    return Feed(std::vector<std::wstring>(lines));
  }
  std::vector<std::string> Feed(const std::wstring& line) { return Feed(std::vector<std::wstring>{line}); }

  RecordingSink sink;
  skype::LinkState state;
  skype::ContactBook contacts{sink};
  skype::ChatPipeline chat;
  skype::Dispatcher dispatcher{sink, state, contacts, chat};
};

}  // namespace skype_test
