/*
 * Keeps the robot's contacts with their conversation ids behind one mutex, looked up by exact
 * handle.
 */
#include "robot/robot_users.h"

#include <algorithm>

namespace robot {

void RobotUsers::Sync(const std::vector<std::wstring>& handles) {
  std::lock_guard lock(mutex_);
  std::vector<Entry> entries;
  entries.reserve(handles.size());
  for (const std::wstring& handle : handles) {
    auto old =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.contact == handle; });
    // Each handle takes the id of its first old entry; a new handle gets an empty id, which
    // CustidOf still returns, so listed and unlisted contacts stay apart.
    entries.push_back({handle, old != entries_.end() ? old->custid : std::wstring()});
  }
  entries_ = std::move(entries);
}

std::optional<std::wstring> RobotUsers::CustidOf(std::wstring_view contact) const {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_)
    if (entry.contact == contact) return entry.custid;
  return std::nullopt;
}

void RobotUsers::StoreCustid(std::wstring_view contact, std::wstring custid) {
  std::lock_guard lock(mutex_);
  for (Entry& entry : entries_)
    if (entry.contact == contact) {
      // Only the first matching entry is updated.
      entry.custid = std::move(custid);
      return;
    }
}

}  // namespace robot
