#pragma once
// The contact and group tables as the client reports them. The receive thread
// writes them through the dispatcher; the window and the work thread read
// copies. Also the one way to open a dialog chat with a text waiting for it.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chat_network.h"
#include "skype/command_sink.h"

namespace skype {

// The tables hold the engine's own records: the client's profile language is
// the contact's language.
using Contact = engine::Contact;
using Group = engine::Group;

// A text handed over when its dialog chat opens. A mass message's chats are
// not brought to the front: the user would otherwise get one window per
// recipient, also for answers that come in after the sending loop has ended.
struct PendingText {
  std::wstring text;
  bool fromBroadcast = false;
};

// Id of the friends group made up when friends arrive before any group list;
// it stands for no group of the client.
inline constexpr int kMadeUpGroupId = -1;

// Whether the members of a group of this type are asked for (the others are
// never listed by the client, so nothing waits for them).
bool MembersAreAskedFor(std::wstring_view type);

class ContactBook {
 public:
  explicit ContactBook(CommandSink& sink) : sink_(sink) {}
  ContactBook(const ContactBook&) = delete;
  ContactBook& operator=(const ContactBook&) = delete;

  // Readers: copies, consistent at the moment of the call.
  std::vector<Contact> Contacts() const;
  std::vector<Group> Groups() const;
  // Index of the first contact with this handle, or -1.
  int FindContact(std::wstring_view handle) const;
  // A copy of the first contact with this handle, or nothing.
  std::optional<Contact> ContactByHandle(std::wstring_view handle) const;

  // Leaves `text` waiting for the dialog chat with the contact `handle` and
  // asks the client for that chat; the chat is brought to the front when it
  // opens. Contacts are named by handle only: a full name may equal someone
  // else's handle and must not redirect the text. A handle missing from the
  // table (a refresh has just emptied it) still gets its chat. Every text
  // waits, in order, until its chat opens: a greeting and a broadcast sent to
  // the same contact before the client answers both arrive. Returns whether
  // the request reached the client; false, with nothing left waiting, when
  // it did not or for no handle.
  bool OpenChatWith(std::wstring_view handle, std::wstring_view text);
  // The mass message's way: the same, but its chats are not brought to the front.
  bool OpenBroadcastChat(std::wstring_view handle, std::wstring_view text);

  // Contact refresh: empties the contact table and marks a friends search as
  // pending; the "USERS" answer (or a group's member list) clears the mark.
  // Texts still waiting for their chat are kept: they go to their chat
  // whenever it opens.
  void BeginRefresh();
  bool SearchPending() const;
  // Wait until the search is answered / every contact has details (an empty
  // table counts as done). True when the condition holds, false on time-out
  // or once StopWaiting() was called.
  bool WaitForSearch(std::chrono::milliseconds limit) const;
  bool WaitForDetails(std::chrono::milliseconds limit) const;
  // A group search sent is unanswered, or a group of the last list lacks its members.
  bool GroupsPending() const;
  // Waits until the tables are complete: the "USERS" answer of this refresh has
  // come (a member list left over from earlier questions also ends the search
  // wait, but may hold only some friends, or none), every group search sent has
  // been answered, every group the last answer listed has its members (or a
  // type whose members are not asked for), and every contact has details. On
  // time-out the missing group answers are taken as lost and are not waited
  // for again. Same result as the waits above.
  bool WaitForTables(std::chrono::milliseconds limit);
  // Ends every wait at once, now and later: quitting must not sit out a refresh.
  void StopWaiting();

  // --- Updates from the dispatcher (receive thread). Each returns the handles
  // that were new to the contact table, in order, so that their details can
  // be asked for.
  // A group search went out; its answer comes through ResetGroups.
  void NoteGroupSearchSent();
  void ResetGroups(const std::vector<int>& ids);
  void SetGroupType(int id, const std::wstring& type);
  void SetGroupDisplayName(int id, const std::wstring& name);
  std::vector<std::wstring> SetGroupUsers(int id, const std::vector<std::wstring>& users);
  std::vector<std::wstring> SetFriends(const std::vector<std::wstring>& users);
  void SetFullName(std::wstring_view handle, const std::wstring& fullName);
  void SetLanguage(std::wstring_view handle, const std::wstring& language);
  // Hands over, in the order they were left, the waiting texts of the
  // contacts whose handle is either party of a dialog chat.
  std::vector<PendingText> TakePendingTexts(std::wstring_view partner, std::wstring_view creator);

 private:
  // Appends `users` to `group`, adding unknown handles to the contact table.
  // Must be called with mutex_ held.
  std::vector<std::wstring> AddMembersLocked(Group& group, const std::vector<std::wstring>& users);
  int FindContactLocked(std::wstring_view handle) const;

  // Must be called with mutex_ held.
  void NoMembersAwaitedLocked(int id);
  bool GroupsPendingLocked() const { return groupSearchesOutstanding_ > 0 || !membersAwaited_.empty(); }
  bool AllDetailsKnownLocked() const;
  bool OpenChat(std::wstring_view handle, std::wstring_view text, bool fromBroadcast);

  struct WaitingText {
    std::wstring handle;
    PendingText pending;
  };

  CommandSink& sink_;
  // Guards contacts_, waitingTexts_, groups_, searchPending_, friendsPending_,
  // groupSearchesOutstanding_, membersAwaited_ and stopped_.
  mutable std::mutex mutex_;
  // Search answered, details or group answers arrived, waiting stopped.
  mutable std::condition_variable changed_;
  std::vector<Contact> contacts_;
  // Texts waiting for their dialog chat, oldest first. Kept apart from the
  // contact table, which a refresh empties.
  std::vector<WaitingText> waitingTexts_;
  std::vector<Group> groups_;
  bool searchPending_ = false;
  bool friendsPending_ = false;  // no "USERS" answer since the refresh began
  // The client may be asked for the groups several times in a row, and every
  // answer empties the group table: a table is only complete once the last
  // answer is in and its groups have their members.
  int groupSearchesOutstanding_ = 0;
  std::vector<int> membersAwaited_;  // ids from the last group list
  bool stopped_ = false;
};

// The text a contact is shown under: its full name, or its handle without one.
std::wstring ContactLabel(const Contact& contact);

struct GroupPickerEntry {
  std::wstring label;  // e.g. "All my friends ( 12 )"
  int groupIndex;      // index in the group table
};
// The entries of a group picker, in table order. Groups with neither a name
// nor members are left out.
std::vector<GroupPickerEntry> GroupPickerEntries(const std::vector<Group>& groups);

}  // namespace skype
