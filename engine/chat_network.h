#pragma once
// What the engine needs of a chat network, and what a network tells the
// engine. The engine never names a network: the desktop program gives it the
// Skype link, the chat client plugin gives it libpurple, tests give it a fake.
//
// Like a table of operations with optional entries, a network implements what
// it can and declares the rest through its capabilities: the user's own
// message is either edited after it went out (the Skype link) or held back
// when it is reported and released by the engine, translated or as typed
// (libpurple).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Contact {
  std::wstring handle;
  std::wstring fullName;      // empty until known
  std::wstring language;      // the language the network knows for the contact; empty until known
  bool detailsKnown = false;  // the full name or the language has arrived
};

struct Group {
  int id = 0;
  std::wstring displayName;
  std::wstring type;  // "ALL_FRIENDS", "ONLINE_FRIENDS", "CUSTOM_GROUP", ...
  std::vector<std::wstring> users;
};

// One chat message as the network reports it.
struct ChatMessage {
  std::int32_t messageId = 0;  // the network's, unique among the messages it reports
  std::wstring body;
  bool outgoing = false;  // the signed-in user's own message
  std::wstring fromHandle;
  std::wstring partner;  // the other party of a dialog chat
  std::wstring chatName;
  std::int64_t timestamp = 0;  // Unix seconds, the network's clock
};

// What a network reports. Every call may come from any of the network's
// threads (or a plugin's main loop) and must return at once: the engine only
// queues what it is told.
class ChatNetworkEvents {
 public:
  virtual ~ChatNetworkEvents() = default;
  // A received message, or the user's own: sent already on a network that
  // edits sent messages, held on one that holds them (then it must be
  // released, see ChatNetwork::ReleaseOwnMessage).
  virtual void MessageArrived(const ChatMessage& message) = 0;
  // The network is connected, after every (re)connection: its contact
  // tables are to be fetched again.
  virtual void Connected() = 0;
  // The connection went.
  virtual void Disconnected() = 0;
};

class ChatNetwork {
 public:
  struct Capabilities {
    // The user's own message is reported once it went out, and its
    // translation replaces it through EditMessage.
    bool editsSentMessages = false;
    // The user's own message is reported held back, and goes out when the
    // engine releases it.
    bool holdsOwnMessages = false;
    // The translation of a received message is shown in its chat to the
    // user alone (ShowToUser) rather than posted to everyone in it.
    bool showsLinesToTheUser = false;
  };

  virtual ~ChatNetwork() = default;
  virtual Capabilities capabilities() const = 0;

  // Connects; `events` hears from the network from now on until Stop, and
  // must outlive it.
  virtual void Start(ChatNetworkEvents& events) = 0;
  // Ends every wait of the network at once (a contact refresh, a connection
  // attempt) and its threads; no event comes afterwards.
  virtual void Stop() = 0;

  // --- The contact and group tables: copies, consistent at the moment of
  // the call. Any thread.
  virtual std::vector<Contact> Contacts() const = 0;
  virtual std::vector<Group> Groups() const { return {}; }
  virtual std::optional<Contact> ContactByHandle(std::wstring_view handle) const = 0;
  // Fetches the tables again after Connected. Runs on the engine's work
  // thread, may wait (bounded), and returns at once after Stop.
  virtual void RefreshContacts() {}

  // --- Writing into chats. Any thread; each sends and returns.

  // Records a text just before the engine writes it, so that its echo, when
  // the network reports it back as the user's message, is not handled again.
  virtual void AddOwnText(std::wstring_view text) { (void)text; }
  // True when `body`, a message of the user's, is the echo of a recorded
  // text (which is then forgotten).
  virtual bool IsEchoOfOwnText(std::wstring_view body) {
    (void)body;
    return false;
  }
  // Replaces the body of one of the user's sent messages (editsSentMessages).
  virtual bool EditMessage(std::int32_t messageId, std::wstring_view text) {
    (void)messageId;
    (void)text;
    return false;
  }
  // Posts `text` into the chat named `chatName`.
  virtual bool SendChatMessage(std::wstring_view chatName, std::wstring_view text) = 0;
  // Shows `text` in the chat named `chatName` to the user alone
  // (showsLinesToTheUser).
  virtual void ShowToUser(std::wstring_view chatName, std::wstring_view text) {
    (void)chatName;
    (void)text;
  }
  // Opens the chat with the contact `handle` and writes `text` into it; a
  // broadcast's chats do not come to the front.
  virtual bool OpenChatWith(std::wstring_view handle, std::wstring_view text, bool broadcast) = 0;
  // Sends a held message of the user's (holdsOwnMessages): `translation` in
  // its place, or as typed when there is none, saying `reason` beside it when
  // that is not empty. The engine releases every held message once, unless
  // it closes first: what it has not released then is the network's to
  // send or give back to the user.
  virtual void ReleaseOwnMessage(std::int32_t messageId, std::optional<std::wstring> translation,
                                 std::wstring_view reason) {
    (void)messageId;
    (void)translation;
    (void)reason;
  }
};

}  // namespace engine
