#pragma once
// The contacts the robot answers, each with the conversation id the bot service
// gave it. The window edits the list while answers are being made, so every
// access goes through one mutex and names the contact by handle: an entry
// removed meanwhile simply is not found, and an id is only ever stored under
// the contact whose exchange produced it.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace robot {

class RobotUsers {
 public:
  // Makes the list `handles`, in that order. Contacts already listed keep
  // their conversation id; new ones start with none.
  void Sync(const std::vector<std::wstring>& handles);
  // The conversation id of the first entry for `contact` (exact match), or
  // nothing when the contact is not listed.
  std::optional<std::wstring> CustidOf(std::wstring_view contact) const;
  // Stores the id of `contact`; does nothing when it is no longer listed.
  void StoreCustid(std::wstring_view contact, std::wstring custid);

 private:
  struct Entry {
    std::wstring contact;
    std::wstring custid;
  };
  mutable std::mutex mutex_;  // guards entries_
  std::vector<Entry> entries_;
};

}  // namespace robot
