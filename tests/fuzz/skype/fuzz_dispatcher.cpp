// libFuzzer target: arbitrary client input through the receiving side of the
// link. The bytes are cut into 20-byte pieces (the first byte of each input
// line chooses begin or continuation), reassembled, decoded, and every line
// goes through the dispatcher and the chat pipeline. Nothing may crash, hang
// or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "skype/chat_pipeline.h"
#include "skype/contacts.h"
#include "skype/dispatcher.h"
#include "skype/framing.h"
#include "skype/link_state.h"
#include "text/text_codec.h"

namespace {

struct AcceptingSink final : skype::CommandSink {
  bool SendCommand(std::string_view command) override {
    sent += command.size();
    return true;
  }
  std::size_t sent = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AcceptingSink sink;
  skype::LinkState state;
  state.SetCurrentUserHandle(L"me");
  skype::ContactBook contacts(sink);
  skype::ChatPipeline chat(sink, state,
                           {.messageLimit = 64, .placeholderWait = std::chrono::milliseconds(0)});
  skype::Dispatcher dispatcher(sink, state, contacts, chat);
  skype::MessageAssembler assembler(4096);
  chat.SetIncomingHook([&](const skype::ChatMessage& m) { chat.AddOwnText(m.body); });

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    const bool beginFirst = line.empty() || (line.front() & 1) == 0;
    const auto pieces = skype::SplitIntoPieces(line);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (auto whole = assembler.Feed(i == 0 && beginFirst, pieces[i])) {
        if (text::IsValidUtf8(*whole)) dispatcher.Dispatch(text::FromUtf8(*whole));
      }
    }
    start = end + 1;
  }
  skype::GroupPickerEntries(contacts.Groups());
  return 0;
}
