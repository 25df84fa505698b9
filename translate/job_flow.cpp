#include "translate/job_flow.h"

#include "net/web_client.h"
#include "offline/apertium.h"
#include "settings/contact_lists.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/google_exchange.h"
#include "translate/request_context.h"
#include "translate/service_clients.h"
#include "translate/target_rules.h"

namespace translate {
namespace {

constexpr std::wstring_view kCrLf = L"\r\n";

std::wstring DisplayName(const ContactLookup& contacts, const std::wstring& handle) {
  const std::optional<ContactDetails> contact = contacts(handle);
  return contact && !contact->fullName.empty() ? contact->fullName : handle;
}

// The message through the service's exchange, on the service's long-lived client.
Translation RunExchange(const Service& service, const OutgoingCodes& codes, std::wstring_view message,
                        const OutgoingJobContext& context) {
  const ExchangeChannel channel{context.clients.*service.client, context.retryPause, context.stop};
  const std::string proxyLine = channel.client.ProxyAuthorizationLine();
  const RequestContext request{service.host, net::browserUserAgentLine, proxyLine};
  return service.exchange(channel, request, message, codes.source, codes.target);
}

void Say(StatusReporter* status, const std::wstring& text) {
  if (status != nullptr) status->StatusLine(text);
}

void SayOfMessage(StatusReporter* status, const std::wstring& text) {
  if (status != nullptr) status->MessageStatusLine(text);
}

// The outgoing message through the installed pair; empty when there is none
// (the user is told which) or it failed.
std::wstring TranslateOffline(const OutgoingCodes& codes, std::wstring_view message,
                              const OutgoingJobContext& context) {
  offline::ApertiumEngine* engine = context.offline;
  if (engine == nullptr || !engine->Installed()) {
    Say(context.status, std::wstring(kOfflineNotInstalled));
    return {};
  }
  // A partner whose profile names no language: there is no pair to name.
  if (codes.target.empty()) return {};
  const offline::ApertiumPair* pair = engine->Find(codes.source, codes.target);
  if (pair == nullptr) {
    Say(context.status, MissingOfflinePair(codes.source, codes.target));
    return {};
  }
  if (engine->TooLong(message)) {
    SayOfMessage(context.status, OfflineMessageTooLong(message.size(), engine->Limits().longestMessage));
    return {};
  }
  std::optional<offline::OfflineResult> result = engine->Translate(*pair, message, context.stop);
  return result ? std::move(result->text) : std::wstring();
}

// The language a received message is most likely in, as the program's own
// code: the contact's own code in the per-contact list, else the profile's;
// empty when neither is known.
std::wstring PartnerLanguage(const IncomingJobContext& context, const std::wstring& partner) {
  const settings::ContactPairList contactLanguages(context.settings.TranslateOnlyList);
  if (const std::wstring* code = contactLanguages.Find(partner);
      code != nullptr && !code->empty() && *code != settings::kDisabledLanguage)
    return *code;
  const std::optional<ContactDetails> contact = context.contacts(partner);
  return contact ? contact->language : std::wstring();
}

std::wstring KnownSourceLanguage(const IncomingJobContext& context, const std::wstring& partner) {
  return MapTargetCode(Translator::kApertium, PartnerLanguage(context, partner));
}

std::wstring TranslateReceivedOffline(std::wstring_view message, std::wstring_view target,
                                      const std::wstring& partner, const IncomingJobContext& context) {
  offline::ApertiumEngine* engine = context.offline;
  if (engine == nullptr || !engine->Installed()) {
    Say(context.status, std::wstring(kOfflineNotInstalled));
    return {};
  }
  if (engine->TooLong(message)) {
    SayOfMessage(context.status, OfflineMessageTooLong(message.size(), engine->Limits().longestMessage));
    return {};
  }
  std::optional<offline::IncomingTranslation> result = offline::TranslateReceived(
      *engine, message, target, KnownSourceLanguage(context, partner), context.stop);
  return result ? std::move(result->result.text) : std::wstring();
}

void WriteBack(const Service& service, const settings::Settings& s, const ChatJob& job,
               const std::wstring& text, ChatWriter& chat) {
  // Every text goes into the own-text list before it is written: the client
  // reports it back as a chat message, which must not be translated again.
  const std::optional<settings::IntegrationMode> mode = settings::IntegrationModeOf(s);
  if (mode == settings::IntegrationMode::kNewMessage) {
    if (s.HideOriginalMessages != 0) chat.EditMessage(job.messageId, L"");
    chat.AddOwnText(text);
    chat.SendChatMessage(job.chatName, text);
  } else if (mode == settings::IntegrationMode::kEditMessage) {
    chat.AddOwnText(text);
    if (service.sendsEditsAsNewMessage)
      chat.SendChatMessage(job.chatName, text);
    else
      chat.EditMessage(job.messageId, text);
  }
}

// Whether the service finds a message's language itself: its source
// language starts as "AUTO".
bool DetectsLanguage(const Service& service) { return settings::Settings{}.*service.sourceKey == kAutoCode; }

// The received message through the chosen web service's own exchange, on a
// client of its own: from the partner's known language, or detected where
// the service detects it. Empty when the service needs a language that is
// not known: the message then stays untranslated rather than going to a
// service the user did not choose.
std::wstring TranslateReceivedByChosen(const Service& service, std::wstring_view message,
                                       std::wstring_view target, const std::wstring& partner,
                                       const IncomingJobContext& context) {
  const std::wstring known = PartnerLanguage(context, partner);
  if (known.empty() && !DetectsLanguage(service)) return {};
  net::WebClient client;
  client.SetTarget(net::kServicePort, service.host);
  if (!net::ConfigurePerJobClient(client, ProxySettingsOf(context.settings))) return {};
  const ExchangeChannel channel{client, context.retryPause, context.stop};
  const std::string proxyLine = client.ProxyAuthorizationLine();
  const RequestContext request{service.host, net::browserUserAgentLine, proxyLine};
  const std::wstring source = known.empty() ? std::wstring(kAutoCode) : known;
  // A service without targets takes the pair as its source ("en_de").
  if (service.targetKey == nullptr)
    return service.exchange(channel, request, message, source + L"_" + std::wstring(target), L"").text;
  const std::wstring own = known.empty() ? source : MapTargetCode(service.translator, source);
  return service.exchange(channel, request, message, own, MapTargetCode(service.translator, target)).text;
}

std::wstring TranslateReceivedOnline(std::wstring_view message, std::wstring_view target,
                                     const IncomingJobContext& context) {
  const settings::Settings& s = context.settings;
  // A client of its own, so a slow incoming translation never holds up the
  // shared Google client; it closes when the job ends.
  net::WebClient client;
  client.SetTarget(net::kServicePort, net::kGoogleWebHost);
  net::ConfigurePerJobClient(client, ProxySettingsOf(s));

  const ExchangeChannel channel{client, context.retryPause, context.stop};
  GoogleResult result = GoogleTranslate(channel, message, "auto", RequestCode(target), false);
  return std::move(result.translation);
}

}  // namespace

void StatusOncePerRun::StatusLine(const std::wstring& text) {
  {
    std::lock_guard lock(mutex_);
    if (!said_.insert(text).second) return;
  }
  out_.StatusLine(text);
}

std::wstring MissingOfflinePair(std::wstring_view from, std::wstring_view to) {
  return L"No offline translation from " + offline::LanguageName(from) + L" to " + offline::LanguageName(to) +
         L" is installed";
}

std::wstring OfflineMessageTooLong(std::size_t length, std::size_t longest) {
  return L"Not translated: the message has " + std::to_wstring(length) +
         L" characters, more than the offline translator takes (" + std::to_wstring(longest) + L")";
}

std::wstring ComposeOutgoingText(Translator translator, const settings::Settings& s,
                                 std::wstring_view message, std::wstring_view translation,
                                 std::wstring_view transliteration, std::wstring_view flagCode) {
  if (s.HideOriginalMessages != 0) return std::wstring(translation);
  std::wstring flag;
  if (s.ShowFlags != 0 && !flagCode.empty()) flag.append(L"(flag:").append(flagCode).append(L")  ");
  const std::optional<settings::IntegrationMode> mode = settings::IntegrationModeOf(s);
  const bool edit = mode == settings::IntegrationMode::kEditMessage;

  std::wstring text;
  if (!ServiceFor(translator).transliterates) {
    if (edit) text.append(message).append(kCrLf);
    text.append(L"( ");
  } else {
    if (edit) text.append(message);
    const bool translit = s.ShowTranslit != 0;
    if (translit && !transliteration.empty()) {
      if (edit) text.append(kCrLf);
      text.append(L"( Translit: ").append(transliteration).append(L" )");
    }
    if (mode != settings::IntegrationMode::kNewMessage || translit) text.append(kCrLf);
    text.append(L"( ");
  }
  text.append(flag).append(translation).append(L" )");
  return text;
}

OutgoingOutcome TranslateOutgoingJob(const ChatJob& job, const OutgoingJobContext& context) {
  const settings::Settings& s = context.settings;
  std::wstring message = job.body;
  text::CleanMessageText(message);

  const std::optional<ContactDetails> partner = context.contacts(job.partner);
  const std::wstring partnerLanguage = partner ? partner->language : std::wstring(kUnknownPartnerLanguage);
  const settings::ContactPairList contactLanguages(s.TranslateOnlyList);
  const std::wstring* found = contactLanguages.Find(job.partner);
  const std::wstring contactCode = found ? *found : std::wstring();

  const std::optional<OutgoingCodes> codes =
      ChooseOutgoingCodes(s, contactCode, partnerLanguage, context.currentFlag);
  if (!codes) return OutgoingOutcome::kLeftAsTyped;

  const Service& service = ServiceFor(codes->translator);
  Translation result;
  if (service.offline) {
    result.text = TranslateOffline(*codes, message, context);
  } else {
    result = RunExchange(service, *codes, message, context);
  }
  if (result.text.empty()) return OutgoingOutcome::kFailed;
  if (result.text == message) return OutgoingOutcome::kLeftAsTyped;

  const std::wstring text = ComposeOutgoingText(service.translator, s, message, result.text,
                                                result.transliteration, codes->flagCode);
  WriteBack(service, s, job, text, context.chat);
  return OutgoingOutcome::kWritten;
}

void TranslateIncomingJob(const ChatJob& job, const IncomingJobContext& context) {
  const settings::Settings& s = context.settings;
  std::wstring message = job.body;
  text::CleanMessageText(message);
  if (message.empty()) return;
  const std::wstring name = DisplayName(context.contacts, job.partner);
  const std::wstring target = IncomingTarget(s.TranslateIncomingLanguage, context.systemLanguage);

  std::wstring translation;
  const Service* chosen = FindService(s.Translator);
  if (chosen != nullptr && chosen->offline) {
    // A user who chose to translate on this machine may have done so for
    // privacy: nothing goes to a web service, whatever happens here.
    translation = TranslateReceivedOffline(message, target, job.partner, context);
  } else if (context.throughChosenService && chosen != nullptr) {
    translation = TranslateReceivedByChosen(*chosen, message, target, job.partner, context);
  } else {
    translation = TranslateReceivedOnline(message, target, context);
  }
  if (translation.empty() || translation == message) return;

  const std::wstring text = L"[" + name + L"] " + translation;
  if (s.TranslateInChat != 0) {
    context.chat.AddOwnText(text);
    context.chat.SendChatMessage(job.chatName, text);
  }
  context.report.LogLine(text);
}

}  // namespace translate
