#include "tools/mass_message.h"

#include "base/cancellation.h"
#include "settings/text_util.h"

namespace tools {

namespace {

void ReplaceAll(std::wstring& text, std::wstring_view placeholder, std::wstring_view value) {
  if (text.find(placeholder) == std::wstring::npos) return;
  // One pass into a new string: a long text with many placeholders stays
  // linear, and a value that contains the placeholder is not expanded again.
  std::wstring result;
  result.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(placeholder, from)) != std::wstring::npos;
       from = at + placeholder.size()) {
    result.append(text, from, at - from);
    result.append(value);
  }
  result.append(text, from);
  text = std::move(result);
}

std::wstring FirstName(std::wstring_view name) {
  const std::size_t space = name.find(L' ');
  return std::wstring(space != std::wstring_view::npos && space > 0 ? name.substr(0, space) : name);
}

std::wstring LastName(std::wstring_view name) {
  const std::size_t space = name.rfind(L' ');
  return std::wstring(space != std::wstring_view::npos && space > 0 ? name.substr(space + 1) : name);
}

// The progress as the gauge shows it: a single-precision sum of equal steps,
// each posted with its fraction cut off. Three members give 33, 66, 99.
class Progress {
 public:
  explicit Progress(std::size_t members) : step_(100.0f / static_cast<float>(members)) {}
  int Advance() {
    const double sum = static_cast<double>(value_) + static_cast<double>(step_);
    value_ = static_cast<float>(sum);
    return static_cast<int>(sum);
  }

 private:
  float step_;
  float value_ = 0.0f;
};

}  // namespace

std::wstring PrepareChatText(std::wstring_view typed) {
  const std::wstring_view trimmed = settings::TrimTrailing(typed);
  std::wstring text;
  text.reserve(trimmed.size());
  for (wchar_t c : trimmed) {
    if (c == L'\n' && (text.empty() || text.back() != L'\r')) text += L'\r';
    text += c;
  }
  return text;
}

std::wstring DisplayName(const std::wstring& handle, const std::vector<skype::Contact>& contacts) {
  for (const skype::Contact& contact : contacts)
    if (contact.handle == handle) return contact.fullName.empty() ? handle : contact.fullName;
  return handle;
}

std::wstring PersonalisedText(std::wstring_view text, std::wstring_view displayName) {
  std::wstring result(text);
  ReplaceAll(result, L"<Contact>", displayName);
  ReplaceAll(result, L"<FirstName>", FirstName(displayName));
  ReplaceAll(result, L"<LastName>", LastName(displayName));
  return result;
}

void SendMassMessage(const MassMessage& message, MassMessageEvents& events, std::stop_token stop,
                     const MassMessagePause& pause) {
  events.Progress(0);
  const std::wstring text = PrepareChatText(message.text);
  if (text.empty()) {
    events.EmptyMessage();
    return;
  }
  const std::size_t count = message.members.size();
  if (count == 0) return;

  events.StatusLine(L"Sending mass message to " + std::to_wstring(count) + L" contacts...");
  Progress progress(count);
  // The handles were taken when the user pressed the button: a contact refresh
  // meanwhile can neither shorten the list nor shift a text to someone else.
  std::size_t delivered = 0;
  for (const std::wstring& handle : message.members) {
    if (stop.stop_requested()) return;
    const std::wstring name = DisplayName(handle, message.contacts);
    events.StatusLine(L"Sending mass message to " + name + L"...");
    // The own-text entry that lets the pipeline recognise the echo is made
    // when the text is written into the chat, not here.
    if (events.SendTo(handle, PersonalisedText(text, name))) ++delivered;
    events.Progress(progress.Advance());
    const bool waited = pause ? pause(stop, kMassMessagePace) : base::SleepFor(stop, kMassMessagePace);
    if (!waited) return;
  }
  events.Progress(100);
  events.StatusLine(MassMessageOutcome(delivered, count));
}

std::wstring MassMessageOutcome(std::size_t delivered, std::size_t count) {
  if (delivered == count) return std::wstring(kMassMessageFinished);
  if (delivered == 0) return std::wstring(kMassMessageNotSent);
  return L"Mass message sent to " + std::to_wstring(delivered) + L" of " + std::to_wstring(count) +
         L" contacts: the connection to Skype was lost";
}

}  // namespace tools
