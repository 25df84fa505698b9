/*
 * Builds one MessageRecord per chat message id from property lines and moves it through
 * MessageState. A STATUS line on a new record sets its direction and asks the client for
 * timestamp, chat name, sender and body. When the BODY answer arrives for a record already in the
 * table, the record is handed at once to the hook for its direction, unless an own message turns
 * out to be an echo. Records live in a bounded deque under tableMutex_ and are read and written as
 * copies. The hooks sit under their own mutex so they can be replaced from other threads.
 */
#include "skype/chat_pipeline.h"

#include <thread>
#include <vector>

#include "skype/line_text.h"

namespace skype {

ChatPipeline::ChatPipeline(CommandSink& sink, const LinkState& state, ChatPipelineOptions options)
    : sink_(sink), state_(state), options_(options), ownTexts_(options_.ownTextClock) {}

// Searches from the back, because new records are appended there and the oldest are dropped from
// the front.
int ChatPipeline::FindMessage(std::int32_t messageId) const {
  std::lock_guard lock(tableMutex_);
  for (std::size_t i = messages_.size(); i-- > 0;)
    if (messages_[i].messageId == messageId) return static_cast<int>(i);
  return -1;
}

// Returns a copy taken under the lock, so the caller can use it without holding tableMutex_.
std::optional<MessageRecord> ChatPipeline::Message(std::int32_t messageId) const {
  std::lock_guard lock(tableMutex_);
  for (std::size_t i = messages_.size(); i-- > 0;)
    if (messages_[i].messageId == messageId) return messages_[i];
  return std::nullopt;
}

std::size_t ChatPipeline::MessageCount() const {
  std::lock_guard lock(tableMutex_);
  return messages_.size();
}

void ChatPipeline::SetIncomingHook(ChatMessageHook hook) {
  std::lock_guard lock(hookMutex_);
  incomingHook_ = std::move(hook);
}

void ChatPipeline::SetOutgoingHook(ChatMessageHook hook) {
  std::lock_guard lock(hookMutex_);
  outgoingHook_ = std::move(hook);
}

ChatMessageHook ChatPipeline::Hook(bool incoming) const {
  std::lock_guard lock(hookMutex_);
  // Copies the hook under the lock; HandOn calls the copy outside the lock, so a hook may be
  // replaced while an earlier copy is still running.
  return incoming ? incomingHook_ : outgoingHook_;
}

bool ChatPipeline::EditMessage(std::int32_t messageId, std::wstring_view text) {
  return SendText(sink_, L"SET CHATMESSAGE " + std::to_wstring(messageId) + L" BODY " + std::wstring(text));
}

bool ChatPipeline::SendChatMessage(std::wstring_view chatName, std::wstring_view text) {
  return SendText(sink_, L"CHATMESSAGE " + std::wstring(chatName) + L" " + std::wstring(text));
}

void ChatPipeline::Ask(std::int32_t messageId, std::wstring_view property) {
  SendText(sink_, L"GET CHATMESSAGE " + std::to_wstring(messageId) + L" " + std::wstring(property));
}

void ChatPipeline::HandleChatMessageLine(std::wstring_view rest) {
  const std::vector<std::wstring_view> tokens = Tokenize(rest);
  if (tokens.empty()) return;
  std::int32_t id = 0;
  // A first token that is not a number drops the whole line.
  if (!ParseNumber(tokens[0], id)) return;
  const std::wstring_view property = tokens.size() > 1 ? tokens[1] : std::wstring_view{};

  std::optional<MessageRecord> known = Message(id);
  // An unknown id starts from a default record in state kMessageNew; Store adds it to the table
  // further down.
  MessageRecord record = known ? *known : MessageRecord{};
  record.messageId = id;

  // A record past body-known (handed on or finished) ignores every property except an edit. The
  // edit asks for the body again and returns the record to details-requested, so the new body is
  // handed on once more.
  if (known && record.state > kMessageBodyKnown) {
    // Handed on or given up: only an edit brings the message back.
    if (property == L"EDITED_TIMESTAMP") {
      Ask(id, L"BODY");
      record.state = kMessageDetailsRequested;
      Store(record, false);
    }
    return;
  }

  if (property == L"STATUS") {
    // Only the first recognised status counts: after AcceptStatus the state is no longer
    // kMessageNew, so later STATUS lines change nothing.
    if (record.state == kMessageNew && tokens.size() > 2) AcceptStatus(record, tokens[2]);
  } else if (property == L"TIMESTAMP") {
    std::int32_t timestamp = 0;
    if (tokens.size() > 2 && ParseNumber(tokens[2], timestamp)) record.timestamp = timestamp;
  } else if (property == L"CHATNAME") {
    record.chatName = tokens.size() > 2 ? std::wstring(tokens[2]) : std::wstring();
    // "#creator/$partner;suffix": the partner is whichever party is not us.
    std::wstring_view partner = TextBetween(rest, L"/$", L";");
    // Example: "123 CHATNAME #alice/$bob;abc" gives partner "bob". When "bob" is the current
    // user's own handle, the creator between " #" and "/" ("alice") is taken instead.
    if (partner == state_.CurrentUserHandle()) partner = TextBetween(rest, L" #", L"/");
    record.partner = partner;
  } else if (property == L"FROM_HANDLE") {
    record.fromHandle = TextAfterToken(rest, tokens[1]);
  } else if (property == L"BODY") {
    ApplyBody(record, TextAfterToken(rest, tokens[1]));
  }

  // Stored before the hand-on, so the table holds the body even when no hook is installed. A
  // record first created by this very line is only appended, not handed on.
  Store(record, !known);
  if (known && record.state == kMessageBodyKnown) HandOn(std::move(record));
}

void ChatPipeline::AcceptStatus(MessageRecord& record, std::wstring_view status) {
  if (status == L"SENDING" || status == L"SENT") {
    record.outgoing = true;
  } else if (status == L"READ" || status == L"RECEIVED") {
    record.incoming = true;
    record.outgoing = false;
  } else {
    // Any other status leaves the record new, so no details are asked for.
    return;
  }
  record.state = kMessageDetailsRequested;
  // Cleared so that values from before this status do not mix with the answers now being
  // requested.
  record.fromHandle.clear();
  record.chatName.clear();
  // The body last: its answer triggers the hand-on, so the other details are
  // normally there by then.
  Ask(record.messageId, L"TIMESTAMP");
  Ask(record.messageId, L"CHATNAME");
  Ask(record.messageId, L"FROM_HANDLE");
  Ask(record.messageId, L"BODY");
}

void ChatPipeline::ApplyBody(MessageRecord& record, std::wstring_view body) {
  if (body != kPlaceholderBody) {
    // An incoming message that was already handed on and whose body comes back unchanged is
    // finished instead of being handed on a second time.
    if (record.incoming && record.bodyTries > 0 && body == record.body) {
      record.state = kMessageFinished;  // edited, but nothing new to hand on
    } else {
      record.body = body;
      record.state = kMessageBodyKnown;
    }
    return;
  }
  // Re-reads are bounded: only incoming records with bodyTries from 1 to 9 are asked again, and
  // each round adds one, so at most nine more asks. Any other record still holding the placeholder
  // is finished. The sleep blocks the calling thread for placeholderWait.
  if (record.incoming && record.bodyTries >= 1 && record.bodyTries <= 9) {
    // The sender is still rewriting; ask again a moment later.
    std::this_thread::sleep_for(options_.placeholderWait);
    Ask(record.messageId, L"BODY");
    ++record.bodyTries;
    record.state = kMessageDetailsRequested;
  } else {
    record.state = kMessageFinished;
  }
}

void ChatPipeline::Store(const MessageRecord& record, bool isNew) {
  std::lock_guard lock(tableMutex_);
  if (isNew) {
    messages_.push_back(record);
    while (messages_.size() > options_.messageLimit) messages_.pop_front();
    return;
  }
  // An update for an id that was evicted in the meantime finds no slot and is dropped.
  for (std::size_t i = messages_.size(); i-- > 0;) {
    if (messages_[i].messageId == record.messageId) {
      messages_[i] = record;
      return;
    }
  }
}

void ChatPipeline::HandOn(MessageRecord record) {
  record.state = kMessageHandedOn;
  // Counting the hand-on is what later lets ApplyBody tell an edit from a first body, and what
  // allows placeholder re-reads.
  if (record.incoming) ++record.bodyTries;
  Store(record, false);
  if (!record.incoming) {
    // An own message we emptied (to leave only its translation) has nothing to
    // translate, and is no echo either.
    if (record.body.empty()) return;
    // When RemoveEcho reports a match for the body, the message counts as the program's own write
    // and reaches no hook.
    if (ownTexts_.RemoveEcho(record.body)) return;  // our own writing
  }
  ChatMessageHook hook = Hook(record.incoming);
  if (!hook) return;
  hook(ChatMessage{record.messageId, record.body, record.outgoing, record.fromHandle, record.partner,
                   record.chatName, record.timestamp});
}

}  // namespace skype
