/*
 * Presents the link to the engine as a chat network. Contact, message and echo calls go on to the
 * link's contact book and chat pipeline. Link events become engine events through events_, an
 * atomic pointer that stays null until Start, so nothing is reported before then.
 */
#include "skype/skype_network.h"

namespace skype {

SkypeNetwork::SkypeNetwork(TraceSink& trace, LinkOptions options) : link_(*this, trace, std::move(options)) {}

SkypeNetwork::~SkypeNetwork() { link_.Stop(); }

void SkypeNetwork::Start(engine::ChatNetworkEvents& events) {
  // The pointer is stored before the hooks are installed and the link starts, so the link's
  // threads find it when they load it.
  events_ = &events;
  // Installed before the link starts, so that no message of the first
  // attach finds no hook.
  auto hook = [this](const ChatMessage& message) {
    // The same hook serves both directions; it copies the message's fields into the engine's
    // message and passes them on.
    if (engine::ChatNetworkEvents* events = events_.load())
      events->MessageArrived({message.messageId, message.body, message.outgoing, message.fromHandle,
                              message.partner, message.chatName, message.timestamp});
  };
  link_.Chat().SetIncomingHook(hook);
  link_.Chat().SetOutgoingHook(hook);
  link_.Start();
}

void SkypeNetwork::RequestContactRefresh() {
  // The link's request for a contact refresh reaches the engine as Connected.
  if (engine::ChatNetworkEvents* events = events_.load()) events->Connected();
}

void SkypeNetwork::LinkStateChanged(bool attached) {
  // Only a detach is reported; a call with attached set to true sends nothing.
  if (engine::ChatNetworkEvents* events = events_.load(); events != nullptr && !attached)
    events->Disconnected();
}

std::vector<engine::Contact> SkypeNetwork::Contacts() const { return link_.Contacts().Contacts(); }

std::vector<engine::Group> SkypeNetwork::Groups() const { return link_.Contacts().Groups(); }

std::optional<engine::Contact> SkypeNetwork::ContactByHandle(std::wstring_view handle) const {
  return link_.Contacts().ContactByHandle(handle);
}

bool SkypeNetwork::IsEchoOfOwnText(std::wstring_view body) {
  // This uses the trimming check rather than RemoveEcho, so a matched entry stays in the list. A
  // list of more than 10 entries still loses its 10 oldest.
  return link_.Chat().OwnTexts().ContainsEchoAndTrim(body);
}

bool SkypeNetwork::EditMessage(std::int32_t messageId, std::wstring_view text) {
  return link_.Chat().EditMessage(messageId, text);
}

bool SkypeNetwork::SendChatMessage(std::wstring_view chatName, std::wstring_view text) {
  return link_.Chat().SendChatMessage(chatName, text);
}

bool SkypeNetwork::OpenChatWith(std::wstring_view handle, std::wstring_view text, bool broadcast) {
  // The broadcast flag alone picks between the two ways of opening a chat.
  return broadcast ? link_.Contacts().OpenBroadcastChat(handle, text)
                   : link_.Contacts().OpenChatWith(handle, text);
}

}  // namespace skype
