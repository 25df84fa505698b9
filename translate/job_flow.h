#pragma once
// The two translation jobs: the user's own message translated into the
// partner's language and written back into the chat, and a received message
// translated into the user's language for the log pane (and the chat when
// wanted). Every failure is silent: the chat stays as it was.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "net/proxy_settings.h"
#include "net/retry.h"
#include "net/service_hosts.h"
#include "settings/settings.h"
#include "translate/services.h"

namespace offline {
class ApertiumEngine;
}

namespace translate {

// One chat message as the jobs need it.
struct ChatJob {
  std::int32_t messageId = 0;
  std::wstring body;
  std::wstring partner;  // the other party's handle
  std::wstring chatName;
};

// What the jobs know of a contact.
struct ContactDetails {
  std::wstring fullName;  // may be empty
  std::wstring language;  // profile language; may be empty
};
// Nothing when the handle is not among the contacts.
using ContactLookup = std::function<std::optional<ContactDetails>(std::wstring_view handle)>;

// The way back into the chat. Implementations send a command and return.
class ChatWriter {
 public:
  virtual ~ChatWriter() = default;
  // Records a text just before it is written, so its echo is not handled again.
  virtual void AddOwnText(std::wstring_view text) = 0;
  virtual void EditMessage(std::int32_t messageId, std::wstring_view text) = 0;
  virtual void SendChatMessage(std::wstring_view chatName, std::wstring_view text) = 0;
};

// Lines for the user.
class JobReporter {
 public:
  virtual ~JobReporter() = default;
  virtual void LogLine(const std::wstring& text) = 0;
};

// Status lines for the user: what keeps the offline translator from working.
class StatusReporter {
 public:
  virtual ~StatusReporter() = default;
  virtual void StatusLine(const std::wstring& text) = 0;
  // A line about one message (why it was left untranslated), said for each
  // message it is true of.
  virtual void MessageStatusLine(const std::wstring& text) { StatusLine(text); }
};

// Passes each distinct line on once per run: a missing language pair is
// worth saying at its first message, not at every one. Lines about one
// message pass every time. Thread-safe.
class StatusOncePerRun final : public StatusReporter {
 public:
  explicit StatusOncePerRun(StatusReporter& out) : out_(out) {}
  void StatusLine(const std::wstring& text) override;
  void MessageStatusLine(const std::wstring& text) override { out_.MessageStatusLine(text); }

 private:
  StatusReporter& out_;
  std::mutex mutex_;  // guards said_
  std::set<std::wstring, std::less<>> said_;
};

// What the status line says when the offline service is chosen but nothing
// of it is installed, and when the pair a message needs is not.
inline constexpr std::wstring_view kOfflineNotInstalled =
    L"The offline translator (Apertium) is not installed";
std::wstring MissingOfflinePair(std::wstring_view from, std::wstring_view to);
// What it says when a message is too long for the offline translator, which
// leaves it as it is.
std::wstring OfflineMessageTooLong(std::size_t length, std::size_t longest);

struct OutgoingJobContext {
  const settings::Settings& settings;  // a copy taken when the job starts
  std::wstring currentFlag;            // flag of the target chosen in the window
  const ContactLookup& contacts;
  net::ServiceClients& clients;  // the long-lived client of each service
  ChatWriter& chat;
  std::chrono::milliseconds retryPause = net::kRetryPause;
  std::stop_token stop = {};  // the job processor's: quitting aborts the exchanges
  // The offline service's engine and where its problems are said; null when
  // the program has none (the service then translates nothing).
  offline::ApertiumEngine* offline = nullptr;
  StatusReporter* status = nullptr;
};

struct IncomingJobContext {
  const settings::Settings& settings;
  std::wstring systemLanguage;  // the desktop's language code, such as "en"
  const ContactLookup& contacts;
  ChatWriter& chat;
  JobReporter& report;
  std::chrono::milliseconds retryPause = net::kRetryPause;
  std::stop_token stop = {};  // the job processor's: quitting aborts the exchanges
  // With the offline service chosen, received messages are translated by it
  // too: nothing goes to a web service.
  offline::ApertiumEngine* offline = nullptr;
  StatusReporter* status = nullptr;
  // Received messages go to the chosen web service too, from the partner's
  // known language (or detected, where the service detects it); otherwise
  // they go to Google, which detects it.
  bool throughChosenService = false;
};

// What became of the user's message.
enum class OutgoingOutcome {
  kWritten,      // its translation was written into the chat
  kLeftAsTyped,  // nothing to do: no language to translate into, or the translation reads the same
  kFailed,       // no translation came: the service failed or is missing, or the stop was asked
};

OutgoingOutcome TranslateOutgoingJob(const ChatJob& job, const OutgoingJobContext& context);
void TranslateIncomingJob(const ChatJob& job, const IncomingJobContext& context);

// The text written back for an outgoing translation. `message` is the cleaned
// original, `translation`/`transliteration` what the service gave,
// `flagCode` empty for no flag part.
std::wstring ComposeOutgoingText(Translator translator, const settings::Settings& settings,
                                 std::wstring_view message, std::wstring_view translation,
                                 std::wstring_view transliteration, std::wstring_view flagCode);

}  // namespace translate
