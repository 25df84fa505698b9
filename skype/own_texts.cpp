/*
 * Keeps an oldest-first deque of texts with the time each was added, guarded by mutex_. AddOwnText
 * appends and caps the deque at kMaxEntries. The two echo checks search it by substring through
 * FindLocked, then trim it through DropTenOldestIfLongLocked; both helpers expect the caller to
 * hold mutex_.
 */
#include "skype/own_texts.h"

#include <algorithm>

namespace skype {

void OwnTextList::AddOwnText(std::wstring_view text) {
  // The clock is read before the lock is taken, so a slow clock function never holds up other
  // threads.
  const Clock::time_point now = clock_();
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{std::wstring(text), now});
  if (entries_.size() > kMaxEntries) entries_.pop_front();
}

void OwnTextList::DropTenOldestIfLongLocked() {
  if (entries_.size() <= 10) return;
  // Entries are in the order they were added, so the young ones are at the back.
  const Clock::time_point youngest = clock_() - kMinimumAge;
  // The loop stops at the first entry younger than kMinimumAge, since every entry behind it is
  // younger still. With 15 entries whose 3 oldest passed that age, 3 go and 12 stay. At most 10 go
  // from more than 10, so front() always has an entry.
  for (int dropped = 0; dropped < 10 && entries_.front().added <= youngest; ++dropped) entries_.pop_front();
}

std::deque<OwnTextList::Entry>::iterator OwnTextList::FindLocked(std::wstring_view body) {
  if (body.empty()) return entries_.end();
  return std::find_if(entries_.begin(), entries_.end(),
                      [&](const Entry& entry) { return entry.text.find(body) != std::wstring::npos; });
}

bool OwnTextList::RemoveEcho(std::wstring_view body) {
  std::lock_guard lock(mutex_);
  const auto it = FindLocked(body);
  if (it == entries_.end()) return false;
  entries_.erase(it);
  DropTenOldestIfLongLocked();
  return true;
}

bool OwnTextList::ContainsEchoAndTrim(std::wstring_view body) {
  std::lock_guard lock(mutex_);
  const bool found = FindLocked(body) != entries_.end();
  DropTenOldestIfLongLocked();
  return found;
}

std::deque<std::wstring> OwnTextList::Entries() const {
  std::lock_guard lock(mutex_);
  std::deque<std::wstring> texts;
  for (const Entry& entry : entries_) texts.push_back(entry.text);
  return texts;
}

}  // namespace skype
