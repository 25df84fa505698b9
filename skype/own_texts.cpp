#include "skype/own_texts.h"

#include <algorithm>

namespace skype {

void OwnTextList::AddOwnText(std::wstring_view text) {
  std::lock_guard lock(mutex_);
  entries_.emplace_back(text);
  if (entries_.size() > kMaxEntries) entries_.pop_front();
}

void OwnTextList::DropTenOldestIfLongLocked() {
  if (entries_.size() > 10) entries_.erase(entries_.begin(), entries_.begin() + 10);
}

bool OwnTextList::RemoveEcho(std::wstring_view body) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const std::wstring& entry) { return entry.find(body) != std::wstring::npos; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  DropTenOldestIfLongLocked();
  return true;
}

bool OwnTextList::ContainsEchoAndTrim(std::wstring_view body) {
  std::lock_guard lock(mutex_);
  const bool found = std::any_of(entries_.begin(), entries_.end(), [&](const std::wstring& entry) {
    return entry.find(body) != std::wstring::npos;
  });
  DropTenOldestIfLongLocked();
  return found;
}

std::deque<std::wstring> OwnTextList::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

}  // namespace skype
