#pragma once
// The Skype link as the engine's chat network: the client's contact and group
// tables, its chat messages, and the user's own message edited after it went
// out (the client has sent it before the link hears of it).

#include <atomic>

#include "engine/chat_network.h"
#include "skype/skype_link.h"

namespace skype {

class SkypeNetwork final : public engine::ChatNetwork, private LinkEvents {
 public:
  explicit SkypeNetwork(TraceSink& trace = NullTrace(), LinkOptions options = {});
  ~SkypeNetwork() override;  // stops the link before anything it reports to may go
  SkypeNetwork(const SkypeNetwork&) = delete;
  SkypeNetwork& operator=(const SkypeNetwork&) = delete;

  Capabilities capabilities() const override {
    return {.editsSentMessages = true, .holdsOwnMessages = false};
  }
  void Start(engine::ChatNetworkEvents& events) override;
  void Stop() override { link_.Stop(); }

  std::vector<engine::Contact> Contacts() const override;
  std::vector<engine::Group> Groups() const override;
  std::optional<engine::Contact> ContactByHandle(std::wstring_view handle) const override;
  void RefreshContacts() override { link_.RefreshContacts(); }

  void AddOwnText(std::wstring_view text) override { link_.Chat().AddOwnText(text); }
  bool IsEchoOfOwnText(std::wstring_view body) override;
  bool EditMessage(std::int32_t messageId, std::wstring_view text) override;
  bool SendChatMessage(std::wstring_view chatName, std::wstring_view text) override;
  bool OpenChatWith(std::wstring_view handle, std::wstring_view text, bool broadcast) override;

  // For tests.
  SkypeLink& Link() { return link_; }

 private:
  // LinkEvents, on the connect thread.
  void RequestContactRefresh() override;
  void LinkStateChanged(bool attached) override;

  std::atomic<engine::ChatNetworkEvents*> events_{nullptr};
  SkypeLink link_;  // declared last: its threads report through events_
};

}  // namespace skype
