#pragma once
// libpurple as the engine's chat network, and the plugin as its front-end,
// without libpurple itself: the engine's threads never touch a libpurple
// object. What they ask of the chat (release a held message, show a line)
// is queued here as a delivery, and the plugin carries the deliveries out on
// libpurple's main loop, woken once per burst. What libpurple reports (a
// received message, one the user sends, the buddy's name and language) the
// plugin hands in here on the main loop.
//
// A conversation is named in the engine's chat name by its account, its
// protocol, its kind and its name (see ChatNameOf), so that a delivery finds
// it again by looking it up: it may have closed, its account may be gone.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat_network.h"
#include "engine/front_end.h"

namespace purple_plugin {

struct ConversationAddress {
  std::string accountName;  // the account's user name
  std::string protocolId;   // "prpl-jabber"
  int type = 0;             // libpurple's conversation type, as a number
  std::string name;         // the conversation's name: the buddy, or the room
  bool operator==(const ConversationAddress&) const = default;
};
std::wstring ChatNameOf(const ConversationAddress& address);
// Nothing for a chat name that ChatNameOf did not make.
std::optional<ConversationAddress> AddressOf(std::wstring_view chatName);

// One thing to do on the main loop.
struct Delivery {
  enum class Kind {
    kRelease,   // a held message goes out: `translation` in its place, or as typed, saying `text` when set
    kShowLine,  // `text` as a line in the conversation `chatName`, to the user alone
    kSend,      // `text` sent into the conversation `chatName`
    kDebug,     // `text` for the client's debug log
  };
  Kind kind = Kind::kDebug;
  std::int32_t messageId = 0;
  std::optional<std::wstring> translation;
  std::wstring chatName;
  std::wstring text;
};

class PurpleNetwork final : public engine::ChatNetwork {
 public:
  // `wake` runs on the thread that queued the first delivery of a burst (any
  // thread); it must only ask the main loop to call TakeDeliveries.
  explicit PurpleNetwork(std::function<void()> wake) : wake_(std::move(wake)) {}

  Capabilities capabilities() const override {
    return {.editsSentMessages = false, .holdsOwnMessages = true, .showsLinesToTheUser = true};
  }
  void Start(engine::ChatNetworkEvents& events) override;
  void Stop() override;

  std::vector<engine::Contact> Contacts() const override;
  std::optional<engine::Contact> ContactByHandle(std::wstring_view handle) const override;

  bool SendChatMessage(std::wstring_view chatName, std::wstring_view text) override;
  void ShowToUser(std::wstring_view chatName, std::wstring_view text) override;
  // Opening a chat by a handle alone needs an account: the plugin's
  // features do not ask for it, so it is said in the debug log only.
  bool OpenChatWith(std::wstring_view handle, std::wstring_view text, bool broadcast) override;
  void ReleaseOwnMessage(std::int32_t messageId, std::optional<std::wstring> translation,
                         std::wstring_view reason) override;

  // --- The main loop's side.

  // What the network knows of a sender or a partner: the name shown for it
  // and its language. The table keeps the newest kContactLimit.
  void SetContact(engine::Contact contact);
  static constexpr std::size_t kContactLimit = 4096;
  // Hands a message to the engine; false when the engine has not started
  // the network or has stopped it.
  bool Report(const engine::ChatMessage& message);
  std::deque<Delivery> TakeDeliveries();
  // Any thread.
  void Queue(Delivery delivery);

 private:
  std::function<void()> wake_;
  mutable std::mutex mutex_;  // guards events_, contacts_, contactOrder_, deliveries_
  engine::ChatNetworkEvents* events_ = nullptr;
  std::map<std::wstring, engine::Contact, std::less<>> contacts_;
  std::deque<std::wstring> contactOrder_;  // oldest first
  std::deque<Delivery> deliveries_;
};

// The engine's reports, for the client's debug log: the plugin shows what
// matters to the user in the conversations (through the network), and the
// window's status line, log pane and boxes have no place in a chat client.
class PurpleFrontEnd final : public engine::FrontEnd {
 public:
  explicit PurpleFrontEnd(PurpleNetwork& network) : network_(network) {}
  void StatusLine(const std::wstring& text) override { Debug(L"status: " + text); }
  void LogLine(const std::wstring& text) override { Debug(L"log: " + text); }
  void ChatLog(const engine::ChatLogEntry&) override {}
  void Progress(int) override {}
  void ContactsChanged() override {}
  void LinkStateChanged(engine::LinkState) override {}
  void ShowNotice(const engine::Notice& notice) override { Debug(L"notice: " + notice.text); }
  void RobotSettingsChanged() override {}

 private:
  void Debug(std::wstring text) {
    network_.Queue({.kind = Delivery::Kind::kDebug,
                    .messageId = 0,
                    .translation = {},
                    .chatName = {},
                    .text = std::move(text)});
  }
  PurpleNetwork& network_;
};

}  // namespace purple_plugin
