/*
 * Keeps the contact and group tables filled from the client's answers and lets other threads wait
 * until a refresh is complete. One mutex guards all state. Setters that can complete a wait notify
 * changed_ after releasing the mutex, and every wait returns early once StopWaiting sets stopped_.
 * A refresh starts with BeginRefresh; then friends and group answers arrive through SetFriends,
 * ResetGroups, SetGroupType and SetGroupUsers, and contact details through SetFullName and
 * SetLanguage. Texts meant for a chat are queued by OpenChat in waitingTexts_ until
 * TakePendingTexts claims them for the chat that opens.
 */
#include "skype/contacts.h"

#include <algorithm>
#include <cwchar>

namespace skype {

// Group types whose members are expected in an answer; for any other type, SetGroupType stops
// waiting for that group's members.
bool MembersAreAskedFor(std::wstring_view type) {
  return type == L"ALL_FRIENDS" || type == L"ONLINE_FRIENDS" || type == L"CUSTOM_GROUP";
}

std::vector<Contact> ContactBook::Contacts() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so callers can iterate without holding the lock.
  return contacts_;
}

std::vector<Group> ContactBook::Groups() const {
  std::lock_guard lock(mutex_);
  return groups_;
}

int ContactBook::FindContact(std::wstring_view handle) const {
  std::lock_guard lock(mutex_);
  return FindContactLocked(handle);
}

std::optional<Contact> ContactBook::ContactByHandle(std::wstring_view handle) const {
  std::lock_guard lock(mutex_);
  const int index = FindContactLocked(handle);
  if (index < 0) return std::nullopt;
  // The index is used while the lock is still held, so no other thread can shift the table between
  // the lookup and the copy.
  return contacts_[static_cast<std::size_t>(index)];
}

// The caller must hold mutex_. Returns the first exact handle match, or -1 when there is none.
int ContactBook::FindContactLocked(std::wstring_view handle) const {
  for (std::size_t i = 0; i < contacts_.size(); ++i)
    if (contacts_[i].handle == handle) return static_cast<int>(i);
  return -1;
}

bool ContactBook::OpenChatWith(std::wstring_view handle, std::wstring_view text) {
  return OpenChat(handle, text, false);
}

bool ContactBook::OpenBroadcastChat(std::wstring_view handle, std::wstring_view text) {
  return OpenChat(handle, text, true);
}

bool ContactBook::OpenChat(std::wstring_view handle, std::wstring_view text, bool fromBroadcast) {
  if (handle.empty()) return false;
  {
    std::lock_guard lock(mutex_);
    // Queued before the command is sent, so an answer that arrives quickly already finds the text
    // waiting.
    waitingTexts_.push_back(
        WaitingText{std::wstring(handle), PendingText{std::wstring(text), fromBroadcast}});
  }
  // Sent outside the lock: the receive thread may need the table to answer.
  if (SendText(sink_, L"CHAT CREATE " + std::wstring(handle))) return true;
  // Not asked for (no client): the text is reported as not sent, so it must
  // not turn up later in a chat that opens for another reason.
  std::lock_guard lock(mutex_);
  // Searches from the back and erases only the newest entry matching handle, text and flag, so an
  // identical earlier request keeps its place. std::next(last).base() is the forward iterator to
  // that same element.
  const auto last = std::find_if(waitingTexts_.rbegin(), waitingTexts_.rend(), [&](const WaitingText& w) {
    return w.handle == handle && w.pending.text == text && w.pending.fromBroadcast == fromBroadcast;
  });
  if (last != waitingTexts_.rend()) waitingTexts_.erase(std::next(last).base());
  return false;
}

void ContactBook::BeginRefresh() {
  std::lock_guard lock(mutex_);
  // Only the contact table is emptied; groups stay until answers replace them.
  contacts_.clear();
  searchPending_ = true;
  friendsPending_ = true;
}

bool ContactBook::SearchPending() const {
  std::lock_guard lock(mutex_);
  return searchPending_;
}

bool ContactBook::WaitForSearch(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // wait_for with a predicate returns the predicate's final value. The result is therefore true
  // only when the search ended within the limit, and false on timeout or after StopWaiting.
  return changed_.wait_for(lock, limit, [&] { return stopped_ || !searchPending_; }) && !stopped_;
}

bool ContactBook::AllDetailsKnownLocked() const {
  // An empty contact table counts as all details known.
  return std::all_of(contacts_.begin(), contacts_.end(), [](const Contact& c) { return c.detailsKnown; });
}

bool ContactBook::WaitForDetails(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return stopped_ || AllDetailsKnownLocked(); }) && !stopped_;
}

bool ContactBook::GroupsPending() const {
  std::lock_guard lock(mutex_);
  return GroupsPendingLocked();
}

bool ContactBook::WaitForTables(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  const bool complete = changed_.wait_for(lock, limit, [&] {
    return stopped_ || (!friendsPending_ && !GroupsPendingLocked() && AllDetailsKnownLocked());
  });
  if (stopped_) return false;
  // Example: two group searches are sent, one is answered, and the limit passes. The counter drops
  // from 1 to 0 and the awaited members list is emptied.
  if (!complete) {
    // Answers lost with a client that went away would otherwise hold every
    // later refresh for its whole limit.
    groupSearchesOutstanding_ = 0;
    membersAwaited_.clear();
  }
  return complete;
}

void ContactBook::StopWaiting() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a waiter cannot check the flag and then miss the notification.
    stopped_ = true;
  }
  changed_.notify_all();
}

void ContactBook::NoteGroupSearchSent() {
  std::lock_guard lock(mutex_);
  ++groupSearchesOutstanding_;
}

// Removes every occurrence of the id; an id that is not listed changes nothing.
void ContactBook::NoMembersAwaitedLocked(int id) { std::erase(membersAwaited_, id); }

void ContactBook::ResetGroups(const std::vector<int>& ids) {
  {
    std::lock_guard lock(mutex_);
    groups_.clear();
    // Each group starts with only its id; type, name and members come from later answers.
    for (int id : ids) groups_.push_back(Group{id, {}, {}, {}});
    // An answer the client sent on its own, or one for a search given up on,
    // finds no search outstanding.
    if (groupSearchesOutstanding_ > 0) --groupSearchesOutstanding_;
    // Every listed group is awaited until its type shows that no members are asked for, or until
    // its members arrive.
    membersAwaited_ = ids;
  }
  changed_.notify_all();
}

void ContactBook::SetGroupType(int id, const std::wstring& type) {
  {
    std::lock_guard lock(mutex_);
    for (Group& group : groups_)
      if (group.id == id) group.type = type;
    if (!MembersAreAskedFor(type)) NoMembersAwaitedLocked(id);
  }
  changed_.notify_all();
}

void ContactBook::SetGroupDisplayName(int id, const std::wstring& name) {
  std::lock_guard lock(mutex_);
  for (Group& group : groups_) {
    if (group.id == id) {
      group.displayName = name;
      return;
    }
  }
}

std::vector<std::wstring> ContactBook::AddMembersLocked(Group& group,
                                                        const std::vector<std::wstring>& users) {
  std::vector<std::wstring> added;
  for (const std::wstring& user : users) {
    group.users.push_back(user);
    // Users go into the group as given, while the contact table gains only handles it lacks. New
    // contacts start with detailsKnown false, which holds WaitForDetails and WaitForTables until
    // SetFullName or SetLanguage marks them.
    if (FindContactLocked(user) < 0) {
      contacts_.push_back(Contact{user, {}, {}, false});
      added.push_back(user);
    }
  }
  // Returns only handles that were new to the contact table.
  return added;
}

std::vector<std::wstring> ContactBook::SetGroupUsers(int id, const std::vector<std::wstring>& users) {
  std::vector<std::wstring> added;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.id == id; });
    Group* target = nullptr;
    if (it != groups_.end()) {
      target = &*it;
      // For a listed group the members are replaced; for the first-group substitute they are
      // appended to the users already there.
      target->users.clear();
    } else if (!groups_.empty()) {
      // An answer for a group we no longer list still names friends; they join
      // the first group rather than being lost.
      target = &groups_.front();
    } else {
      groups_.push_back(Group{kMadeUpGroupId, {}, L"ALL_FRIENDS", {}});
      target = &groups_.back();
    }
    added = AddMembersLocked(*target, users);
    // Clears the awaited id even when the members went to a substitute group; erasing an id that
    // is not awaited changes nothing.
    NoMembersAwaitedLocked(id);
    // Any group-members answer also ends the wait on the initial search.
    searchPending_ = false;
  }
  changed_.notify_all();
  return added;
}

std::vector<std::wstring> ContactBook::SetFriends(const std::vector<std::wstring>& users) {
  std::vector<std::wstring> added;
  {
    std::lock_guard lock(mutex_);
    // With no group listed yet, the friends go into a made-up all-friends group, so they are kept.
    if (groups_.empty()) groups_.push_back(Group{kMadeUpGroupId, {}, L"ALL_FRIENDS", {}});
    groups_.front().users.clear();
    added = AddMembersLocked(groups_.front(), users);
    searchPending_ = false;
    friendsPending_ = false;
  }
  changed_.notify_all();
  return added;
}

void ContactBook::SetFullName(std::wstring_view handle, const std::wstring& fullName) {
  {
    std::lock_guard lock(mutex_);
    const int index = FindContactLocked(handle);
    // Details for a handle that is not in the table are dropped, and no waiter is notified.
    if (index < 0) return;
    contacts_[static_cast<std::size_t>(index)].fullName = fullName;
    // Either detail alone marks the contact complete.
    contacts_[static_cast<std::size_t>(index)].detailsKnown = true;
  }
  changed_.notify_all();
}

void ContactBook::SetLanguage(std::wstring_view handle, const std::wstring& language) {
  {
    std::lock_guard lock(mutex_);
    const int index = FindContactLocked(handle);
    if (index < 0) return;
    contacts_[static_cast<std::size_t>(index)].language = language;
    contacts_[static_cast<std::size_t>(index)].detailsKnown = true;
  }
  changed_.notify_all();
}

std::vector<PendingText> ContactBook::TakePendingTexts(std::wstring_view partner, std::wstring_view creator) {
  std::vector<PendingText> texts;
  std::lock_guard lock(mutex_);
  // Every entry for the partner or the creator is removed, but only non-empty texts are returned,
  // in the order they were queued.
  std::erase_if(waitingTexts_, [&](WaitingText& waiting) {
    if (waiting.handle != partner && waiting.handle != creator) return false;
    if (!waiting.pending.text.empty()) texts.push_back(std::move(waiting.pending));
    return true;
  });
  return texts;
}

std::wstring ContactLabel(const Contact& contact) {
  // A contact with an empty fullName is labelled by its handle.
  return contact.fullName.empty() ? contact.handle : contact.fullName;
}

namespace {
std::wstring CountedLabel(const std::wstring& name, std::size_t count) {
  return name + L" ( " + std::to_wstring(count) + L" )";
}
}  // namespace

std::vector<GroupPickerEntry> GroupPickerEntries(const std::vector<Group>& groups) {
  std::vector<GroupPickerEntry> entries;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Group& group = groups[i];
    const std::size_t count = group.users.size();
    std::wstring label;
    // A display name wins and is shown even for an empty group; a group with neither a display
    // name nor users is left out.
    if (!group.displayName.empty()) {
      label = CountedLabel(group.displayName, count);
    } else if (count > 0) {
      // Example: a "CUSTOM_GROUP" with 3 users and no display name gives "CUSTOM_GROUP ( 3 )".
      if (group.type == L"ALL_FRIENDS")
        label = L"All my friends ( " + std::to_wstring(count) + L" )";
      else if (group.type == L"ONLINE_FRIENDS")
        label = L"Online friends ( " + std::to_wstring(count) + L" )";
      else
        label = CountedLabel(group.type, count);
    } else {
      continue;
    }
    // The entry keeps the group's index in `groups`, not its position in the returned list,
    // because skipped groups leave gaps: if only groups 0 and 2 are shown, their entries hold 0
    // and 2.
    entries.push_back(GroupPickerEntry{std::move(label), static_cast<int>(i)});
  }
  return entries;
}

}  // namespace skype
