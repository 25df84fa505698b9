/*
 * Runs one queued chat message through the translation flow. Each call reads a fresh copy of the
 * settings, wraps the link's contact table as a lookup and its chat pipeline as the writer, and
 * fills a job context with the stop token, the optional offline engine and the status reporter. It
 * then hands the message to the translate flow. Incoming jobs send their log lines to the window;
 * outgoing jobs need the web clients and are dropped without them.
 */
#include "app/translation_jobs.h"

#include "app/window_events.h"
#include "settings/localisation.h"
#include "translate/job_flow.h"
#include "translate/translator_selection.h"

namespace {

class WindowReporter : public translate::JobReporter {
 public:
  void LogLine(const std::wstring& text) override { PostLogLine(text); }
};

translate::ContactLookup LookupIn(const skype::ContactBook& book) {
  // The lambda keeps a reference to `book`, so the lookup must not outlive the contact book; an
  // unknown handle gives nullopt.
  return [&book](std::wstring_view handle) -> std::optional<translate::ContactDetails> {
    // A copy: the receive thread may change the table meanwhile.
    const std::optional<skype::Contact> contact = book.ContactByHandle(handle);
    if (!contact) return std::nullopt;
    return translate::ContactDetails{contact->fullName, contact->language};
  };
}

// Moves the body, partner and chat name out of `job`, so the caller must not read them afterwards.
translate::ChatJob ChatJobFrom(engine::MessageJob&& job) {
  return {job.messageId, std::move(job.body), std::move(job.partner), std::move(job.chatName)};
}

}  // namespace

void RunIncomingTranslation(engine::MessageJob&& job, const TranslationJobSources& sources,
                            std::stop_token stop) {
  const settings::Settings s = sources.settings.Get();
  const translate::ContactLookup contacts = LookupIn(sources.link.Contacts());
  LinkChatWriter chat(sources.link.Chat());
  WindowReporter report;
  translate::IncomingJobContext context{s, settings::SystemLanguageCode(), contacts, chat, report};
  context.stop = std::move(stop);
  context.offline = sources.offline;
  context.status = sources.status;
  translate::TranslateIncomingJob(ChatJobFrom(std::move(job)), context);
}

void RunOutgoingTranslation(engine::MessageJob&& job, const TranslationJobSources& sources,
                            std::stop_token stop) {
  // Without web clients nothing is translated or written to the chat.
  if (sources.clients == nullptr) return;
  const settings::Settings s = sources.settings.Get();
  const translate::ContactLookup contacts = LookupIn(sources.link.Contacts());
  LinkChatWriter chat(sources.link.Chat());
  translate::OutgoingJobContext context{s, translate::currentFlagCode().Get(), contacts, *sources.clients,
                                        chat};
  context.stop = std::move(stop);
  context.offline = sources.offline;
  context.status = sources.status;
  translate::TranslateOutgoingJob(ChatJobFrom(std::move(job)), context);
}
