#pragma once
// The mass message: one text, personalised per recipient with "<Contact>",
// "<FirstName>" and "<LastName>", sent to every member of a contact group,
// one recipient at a time with a short pause between them. Runs on a worker
// thread; what it reports and how it reaches the client go through
// MassMessageEvents, so no control is touched here.

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "skype/contacts.h"

namespace tools {

inline constexpr std::wstring_view kEmptyMassMessage = L"Cannot send empty message!";
inline constexpr std::wstring_view kMassMessageFinished = L"Mass message finished ok!";
inline constexpr std::wstring_view kMassMessageNotSent = L"Mass message not sent: Skype is not connected";

// The last status line of a mass message that reached `delivered` of `count`
// recipients' chats.
std::wstring MassMessageOutcome(std::size_t delivered, std::size_t count);

// What a mass message gets to work on, taken when "Broadcast" is pressed.
struct MassMessage {
  std::wstring text;  // as typed: not trimmed, lines ended by "\n"
  // The chosen group's member handles in its order; empty when no group is
  // chosen or it has no members.
  std::vector<std::wstring> members;
  // The contact table the display names come from.
  std::vector<skype::Contact> contacts;
};

class MassMessageEvents {
 public:
  virtual ~MassMessageEvents() = default;
  virtual void StatusLine(const std::wstring& text) = 0;
  virtual void Progress(int percent) = 0;
  // The text is empty: the user is told kEmptyMassMessage.
  virtual void EmptyMessage() = 0;
  // Opens the dialog chat with `handle` and has `text` written into it.
  // False when the request did not reach the client (it is not attached).
  virtual bool SendTo(const std::wstring& handle, const std::wstring& text) = 0;
};

// The pause between two recipients; false when `stop` ended it.
using MassMessagePause = std::function<bool(std::stop_token stop, std::chrono::milliseconds)>;
inline constexpr std::chrono::milliseconds kMassMessagePace{100};

// Sends `message`. Returns once every member has had its text, or at once when
// `stop` is requested (then nothing more is sent or reported). `pause` is the
// cancellable wait, base::SleepFor when not given.
void SendMassMessage(const MassMessage& message, MassMessageEvents& events, std::stop_token stop,
                     const MassMessagePause& pause = {});

// --- The steps, for the window and for tests.

// A typed text as a chat takes it (the mass message's text to personalise, a
// greeting or picture): trailing white space cut, line ends made "\r\n" (a
// pasted "\r\n" stays as it is). Empty when nothing but white space was typed.
std::wstring PrepareChatText(std::wstring_view typed);
// The full name of the first contact with this handle, else the handle.
std::wstring DisplayName(const std::wstring& handle, const std::vector<skype::Contact>& contacts);
// `text` with the three placeholders replaced for this display name, in the
// order "<Contact>" (the name), "<FirstName>" (up to its first space),
// "<LastName>" (after its last space), each over the result of the one
// before; a name with no space after its first character counts whole. What
// a replacement inserts is not searched again.
std::wstring PersonalisedText(std::wstring_view text, std::wstring_view displayName);

}  // namespace tools
