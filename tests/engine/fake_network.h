#pragma once
// A chat network of the test's own: contacts the test sets, messages the test
// delivers, and every write the engine makes recorded as a line. Declares
// either capability, so the engine can be driven as on the Skype link (edits
// after sending) or on libpurple (holds the user's message).

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/chat_network.h"

namespace engine_testing {

class FakeNetwork final : public engine::ChatNetwork {
 public:
  explicit FakeNetwork(Capabilities capabilities) : capabilities_(capabilities) {}

  Capabilities capabilities() const override { return capabilities_; }
  void Start(engine::ChatNetworkEvents& events) override {
    std::lock_guard lock(mutex_);
    events_ = &events;
  }
  void Stop() override {
    std::lock_guard lock(mutex_);
    events_ = nullptr;
  }

  std::vector<engine::Contact> Contacts() const override {
    std::lock_guard lock(mutex_);
    return contacts_;
  }
  std::optional<engine::Contact> ContactByHandle(std::wstring_view handle) const override {
    std::lock_guard lock(mutex_);
    for (const engine::Contact& contact : contacts_)
      if (contact.handle == handle) return contact;
    return std::nullopt;
  }
  void RefreshContacts() override { Record(L"refresh"); }

  void AddOwnText(std::wstring_view text) override {
    std::lock_guard lock(mutex_);
    ownTexts_.emplace_back(text);
  }
  bool IsEchoOfOwnText(std::wstring_view body) override {
    std::lock_guard lock(mutex_);
    for (auto it = ownTexts_.begin(); it != ownTexts_.end(); ++it)
      if (*it == body) {
        ownTexts_.erase(it);
        return true;
      }
    return false;
  }
  bool EditMessage(std::int32_t messageId, std::wstring_view text) override {
    Record(L"edit " + std::to_wstring(messageId) + L": " + std::wstring(text));
    return true;
  }
  bool SendChatMessage(std::wstring_view chatName, std::wstring_view text) override {
    Record(L"post " + std::wstring(chatName) + L": " + std::wstring(text));
    return true;
  }
  bool OpenChatWith(std::wstring_view handle, std::wstring_view text, bool broadcast) override {
    Record((broadcast ? L"broadcast " : L"open ") + std::wstring(handle) + L": " + std::wstring(text));
    return true;
  }
  void ReleaseOwnMessage(std::int32_t messageId, std::optional<std::wstring> translation,
                         std::wstring_view reason) override {
    Record(L"release " + std::to_wstring(messageId) + L": " + (translation ? *translation : L"(as typed)") +
           (reason.empty() ? L"" : L" | " + std::wstring(reason)));
  }

  // --- The test's side.
  void SetContacts(std::vector<engine::Contact> contacts) {
    std::lock_guard lock(mutex_);
    contacts_ = std::move(contacts);
  }
  // False when the engine has not started the network (or stopped it). The
  // engine calls back into the network meanwhile, so no lock is held.
  bool Deliver(const engine::ChatMessage& message) {
    engine::ChatNetworkEvents* events = Events();
    if (events == nullptr) return false;
    events->MessageArrived(message);
    return true;
  }
  bool Connect() {
    engine::ChatNetworkEvents* events = Events();
    if (events == nullptr) return false;
    events->Connected();
    return true;
  }
  std::vector<std::wstring> Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  engine::ChatNetworkEvents* Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void Record(std::wstring line) {
    std::lock_guard lock(mutex_);
    writes_.push_back(std::move(line));
  }

  const Capabilities capabilities_;
  mutable std::mutex mutex_;  // guards every member below
  engine::ChatNetworkEvents* events_ = nullptr;
  std::vector<engine::Contact> contacts_;
  std::vector<std::wstring> ownTexts_;
  std::vector<std::wstring> writes_;
};

}  // namespace engine_testing
