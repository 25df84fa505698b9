/*
 * Keeps the chat network's shared state under one mutex: the engine's event sink, a bounded
 * contact table and a queue of deliveries. Engine requests such as sending, showing a line or
 * releasing a held message are only queued here. The main loop drains them with TakeDeliveries
 * after the wake callback asks it to. Received messages go the other way through Report, which
 * reaches the events set by Start until Stop clears them. Chat names pack a conversation address
 * into four newline-separated fields, so AddressOf can recover it.
 */
#include "purple/purple_network.h"

#include <utility>

#include "text/text_codec.h"

namespace purple_plugin {

namespace {
// Separates the parts of a chat name; no part of an address holds it.
constexpr wchar_t kSeparator = L'\n';
}  // namespace

// Example: account "me", protocol "prpl-jabber", type 1 and name "bob" give
// L"me\nprpl-jabber\n1\nbob".
std::wstring ChatNameOf(const ConversationAddress& address) {
  return text::FromUtf8(address.accountName) + kSeparator + text::FromUtf8(address.protocolId) + kSeparator +
         std::to_wstring(address.type) + kSeparator + text::FromUtf8(address.name);
}

std::optional<ConversationAddress> AddressOf(std::wstring_view chatName) {
  std::vector<std::wstring_view> parts;
  // Splits at every separator and keeps empty parts, so "a\n\nb" gives "a", "" and "b".
  for (std::size_t start = 0;;) {
    const std::size_t end = chatName.find(kSeparator, start);
    // With no separator left, npos as the length takes the rest of the name.
    parts.push_back(chatName.substr(start, end == std::wstring_view::npos ? end : end - start));
    if (end == std::wstring_view::npos) break;
    start = end + 1;
  }
  // Exactly four parts are needed, so a name holding the separator is refused. A type of one or
  // two characters keeps the number within 0 to 99, so it cannot overflow.
  if (parts.size() != 4 || parts[2].empty() || parts[2].size() > 2) return std::nullopt;
  int type = 0;
  for (wchar_t c : parts[2]) {
    if (c < L'0' || c > L'9') return std::nullopt;
    type = type * 10 + (c - L'0');
  }
  return ConversationAddress{text::ToUtf8(parts[0]), text::ToUtf8(parts[1]), type, text::ToUtf8(parts[3])};
}

void PurpleNetwork::Start(engine::ChatNetworkEvents& events) {
  std::lock_guard lock(mutex_);
  events_ = &events;
}

void PurpleNetwork::Stop() {
  std::lock_guard lock(mutex_);
  events_ = nullptr;
}

std::vector<engine::Contact> PurpleNetwork::Contacts() const {
  std::lock_guard lock(mutex_);
  std::vector<engine::Contact> contacts;
  contacts.reserve(contacts_.size());
  // The copies come out sorted by handle, not in the order the contacts were added.
  for (const auto& [handle, contact] : contacts_) contacts.push_back(contact);
  return contacts;
}

std::optional<engine::Contact> PurpleNetwork::ContactByHandle(std::wstring_view handle) const {
  std::lock_guard lock(mutex_);
  // std::less<> lets the map search by wstring_view without building a wstring.
  const auto found = contacts_.find(handle);
  if (found == contacts_.end()) return std::nullopt;
  return found->second;
}

bool PurpleNetwork::SendChatMessage(std::wstring_view chatName, std::wstring_view text) {
  Queue({.kind = Delivery::Kind::kSend,
         .messageId = 0,
         .translation = {},
         .chatName = std::wstring(chatName),
         .text = std::wstring(text)});
  // Always true: the text is only queued, and the main loop sends it later.
  return true;
}

void PurpleNetwork::ShowToUser(std::wstring_view chatName, std::wstring_view text) {
  Queue({.kind = Delivery::Kind::kShowLine,
         .messageId = 0,
         .translation = {},
         .chatName = std::wstring(chatName),
         .text = std::wstring(text)});
}

bool PurpleNetwork::OpenChatWith(std::wstring_view handle, std::wstring_view, bool) {
  Queue({.kind = Delivery::Kind::kDebug,
         .messageId = 0,
         .translation = {},
         .chatName = {},
         .text = L"not sent: no account to open a chat with " + std::wstring(handle)});
  // False tells the engine that no chat was opened.
  return false;
}

void PurpleNetwork::ReleaseOwnMessage(std::int32_t messageId, std::optional<std::wstring> translation,
                                      std::wstring_view reason) {
  Queue({.kind = Delivery::Kind::kRelease,
         .messageId = messageId,
         .translation = std::move(translation),
         .chatName = {},
         .text = std::wstring(reason)});
}

void PurpleNetwork::SetContact(engine::Contact contact) {
  std::lock_guard lock(mutex_);
  // A known handle is updated in place and keeps its place in contactOrder_. So eviction drops the
  // handle added first, not the one least recently updated.
  const auto [at, added] = contacts_.insert_or_assign(contact.handle, contact);
  if (!added) return;
  contactOrder_.push_back(at->first);
  // When the 4097th distinct handle arrives, the first one added leaves both the map and the
  // order, so both stay at kContactLimit.
  if (contactOrder_.size() > kContactLimit) {
    contacts_.erase(contactOrder_.front());
    contactOrder_.pop_front();
  }
}

bool PurpleNetwork::Report(const engine::ChatMessage& message) {
  engine::ChatNetworkEvents* events = nullptr;
  {
    std::lock_guard lock(mutex_);
    events = events_;
  }
  // Called without the lock: the engine reads the contacts meanwhile. Stop
  // runs on this same main loop, so the engine cannot close in between.
  if (events == nullptr) return false;
  events->MessageArrived(message);
  return true;
}

std::deque<Delivery> PurpleNetwork::TakeDeliveries() {
  std::lock_guard lock(mutex_);
  // Swaps out the whole queue and leaves it empty, so the next Queue call starts a new burst and
  // wakes the main loop again.
  return std::exchange(deliveries_, {});
}

void PurpleNetwork::Queue(Delivery delivery) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    // Only the delivery that finds the queue empty wakes the main loop; later ones in the same
    // burst are taken along by that same TakeDeliveries.
    first = deliveries_.empty();
    deliveries_.push_back(std::move(delivery));
  }
  // Called after the lock is released; an empty function is skipped.
  if (first && wake_) wake_();
}

}  // namespace purple_plugin
