#pragma once
// Chat messages arrive piecemeal, one property per line. The pipeline gathers
// them per message id, asks the client for what is missing, and once a body is
// known hands the message to the incoming or the outgoing hook, skipping the
// echoes of text the program wrote itself.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "skype/command_sink.h"
#include "skype/link_state.h"
#include "skype/own_texts.h"

namespace skype {

enum MessageState : int {
  kMessageNew = 0,
  kMessageDetailsRequested = 1,
  kMessageBodyKnown = 2,
  kMessageHandedOn = 3,
  kMessageFinished = 5,  // given up without a hook
};

struct MessageRecord {
  std::wstring body;
  std::wstring fromHandle;
  std::int32_t messageId = 0;
  int state = kMessageNew;
  bool outgoing = false;  // first status SENDING or SENT
  bool incoming = false;  // first status READ or RECEIVED
  std::wstring partner;   // the other party of a dialog chat
  std::wstring chatName;
  int bodyTries = 0;  // times handed to the incoming hook; bounds placeholder re-reads
  std::int32_t timestamp = 0;
};

// What a hook receives.
struct ChatMessage {
  std::int32_t messageId;
  std::wstring body;
  bool outgoing;
  std::wstring fromHandle;
  std::wstring partner;
  std::wstring chatName;
  std::int32_t timestamp;  // the client's Unix seconds
};
using ChatMessageHook = std::function<void(const ChatMessage&)>;

struct ChatPipelineOptions {
  // The table keeps this many newest records, so memory stays flat over weeks.
  std::size_t messageLimit = 10000;
  // Pause before asking again for a body that is still a placeholder.
  std::chrono::milliseconds placeholderWait{50};
  // The own-text list's clock: when each text was written decides how long
  // it is kept waiting for its echo.
  OwnTextList::ClockFunction ownTextClock = OwnTextList::Clock::now;
};

class ChatPipeline {
 public:
  // The body a sender's client shows while it rewrites a message.
  static constexpr std::wstring_view kPlaceholderBody = L"Crypting message...";

  ChatPipeline(CommandSink& sink, const LinkState& state, ChatPipelineOptions options = {});
  ChatPipeline(const ChatPipeline&) = delete;
  ChatPipeline& operator=(const ChatPipeline&) = delete;

  // The rest of a "CHATMESSAGE" line: id, property, value. Receive thread only.
  void HandleChatMessageLine(std::wstring_view rest);

  // Index of the record with this id, searching newest first, or -1. Indexes
  // are only meaningful until the next message is added.
  int FindMessage(std::int32_t messageId) const;
  std::optional<MessageRecord> Message(std::int32_t messageId) const;
  std::size_t MessageCount() const;

  // Hooks run on the receive thread; they should only queue work. Installing
  // from another thread is safe.
  void SetIncomingHook(ChatMessageHook hook);
  void SetOutgoingHook(ChatMessageHook hook);

  // Record a text just before writing it into the client, once for each
  // write. Any thread.
  void AddOwnText(std::wstring_view text) { ownTexts_.AddOwnText(text); }
  OwnTextList& OwnTexts() { return ownTexts_; }

  // Replace the body of one of the user's messages / post into a chat. Any
  // thread. True when the command was sent.
  bool EditMessage(std::int32_t messageId, std::wstring_view text);
  bool SendChatMessage(std::wstring_view chatName, std::wstring_view text);

 private:
  void Ask(std::int32_t messageId, std::wstring_view property);
  void AcceptStatus(MessageRecord& record, std::wstring_view status);
  void ApplyBody(MessageRecord& record, std::wstring_view body);
  void Store(const MessageRecord& record, bool isNew);
  void HandOn(MessageRecord record);
  ChatMessageHook Hook(bool incoming) const;

  CommandSink& sink_;
  const LinkState& state_;
  const ChatPipelineOptions options_;
  OwnTextList ownTexts_;

  mutable std::mutex tableMutex_;  // guards messages_
  std::deque<MessageRecord> messages_;

  mutable std::mutex hookMutex_;  // guards incomingHook_, outgoingHook_
  ChatMessageHook incomingHook_;
  ChatMessageHook outgoingHook_;
};

}  // namespace skype
