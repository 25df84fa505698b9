#pragma once
// Every complete line from the client passes through here: the first word
// selects what it updates (the signed-in user, contacts, groups, chats,
// calls) and which follow-up queries are sent. Chat-message lines go on to
// the chat pipeline.

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "skype/chat_pipeline.h"
#include "skype/command_sink.h"
#include "skype/contacts.h"
#include "skype/link_state.h"

namespace skype {

class Dispatcher {
 public:
  Dispatcher(CommandSink& sink, LinkState& state, ContactBook& contacts, ChatPipeline& chat);
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // One complete line. Receive thread only; lines it does not understand are
  // ignored.
  void Dispatch(std::wstring_view line);

  // Kept for completeness; nothing in the program reads them yet.
  std::wstring CurrentCallId() const;
  std::vector<std::pair<std::wstring, int>> ChatMemberCounts() const;

 private:
  void OnGroups(const std::vector<std::wstring_view>& tokens);
  void OnGroup(std::wstring_view rest, const std::vector<std::wstring_view>& tokens);
  void OnUser(std::wstring_view rest, const std::vector<std::wstring_view>& tokens);
  void OnChat(const std::vector<std::wstring_view>& tokens);
  void OnDialogChat(std::wstring_view chatName);
  void OnCall(const std::vector<std::wstring_view>& tokens);
  void AskFullNames(const std::vector<std::wstring>& handles);
  void Send(const std::wstring& command) { SendText(sink_, command); }

  CommandSink& sink_;
  LinkState& state_;
  ContactBook& contacts_;
  ChatPipeline& chat_;

  mutable std::mutex mutex_;  // guards currentCallId_, memberCounts_
  std::wstring currentCallId_;
  std::vector<std::pair<std::wstring, int>> memberCounts_;
};

}  // namespace skype
