#include "translate/job_flow.h"

#include "net/text_codec.h"
#include "net/web_client.h"
#include "settings/contact_lists.h"
#include "translate/request_context.h"
#include "translate/service_clients.h"
#include "translate/target_rules.h"
#include "translate/text_cleanup.h"

namespace translate {
namespace {

constexpr std::wstring_view kCrLf = L"\r\n";
constexpr int kEditMessage = 0;
constexpr int kNewMessage = 1;

std::wstring DisplayName(const ContactLookup& contacts, const std::wstring& handle) {
  const std::optional<ContactDetails> contact = contacts(handle);
  return contact && !contact->fullName.empty() ? contact->fullName : handle;
}

struct Translation {
  std::wstring text;
  std::wstring transliteration;
};

net::WebClient& ClientFor(Service service, net::ServiceClients& clients) {
  switch (service) {
    case Service::kGoogle:
      return clients.googleClient;
    case Service::kBabylon:
      return clients.babylonClient;
    case Service::kBing:
      return clients.bingClient;
    case Service::kSysTran:
      return clients.systranClient;
    case Service::kPromt:
      return clients.promtClient;
    case Service::kYandex:
      break;
  }
  return clients.yandexClient;
}

Translation RunExchange(const OutgoingCodes& codes, std::wstring_view message,
                        const ExchangeChannel& channel) {
  const std::string query = QueryText(message);
  const std::string source = RequestCode(codes.source);
  const std::string target = RequestCode(codes.target);
  switch (codes.service) {
    case Service::kGoogle: {
      GoogleResult result =
          GoogleTranslate(channel, message, RequestCode(GoogleQuerySource(codes.source)), target, true);
      return {std::move(result.translation), std::move(result.transliteration)};
    }
    case Service::kBabylon:
      return {BabylonTranslate(channel, query, source, target), {}};
    case Service::kBing:
      return {BingTranslate(channel, query, source, target), {}};
    case Service::kSysTran:
      return {SysTranTranslate(channel, message, source), {}};
    case Service::kPromt:
      return {PromtTranslate(channel, message, query, source, target), {}};
    case Service::kYandex:
      return {YandexTranslate(channel, query, source, target), {}};
  }
  return {};
}

void WriteBack(Service service, const settings::Settings& s, const ChatJob& job, const std::wstring& text,
               ChatWriter& chat) {
  // Every text goes into the own-text list before it is written: the client
  // reports it back as a chat message, which must not be translated again.
  if (s.SkypeIntegration == kNewMessage) {
    if (s.HideOriginalMessages != 0) chat.EditMessage(job.messageId, L"");
    chat.AddOwnText(text);
    chat.SendChatMessage(job.chatName, text);
  } else if (s.SkypeIntegration == kEditMessage) {
    chat.AddOwnText(text);
    // Babylon's translations have always gone out as a message of their own.
    if (service == Service::kBabylon)
      chat.SendChatMessage(job.chatName, text);
    else
      chat.EditMessage(job.messageId, text);
  }
}

}  // namespace

std::wstring ComposeOutgoingText(Service service, const settings::Settings& s, std::wstring_view message,
                                 std::wstring_view translation, std::wstring_view transliteration,
                                 std::wstring_view flagCode) {
  if (s.HideOriginalMessages != 0) return std::wstring(translation);
  std::wstring flag;
  if (s.ShowFlags != 0 && !flagCode.empty()) flag.append(L"(flag:").append(flagCode).append(L")  ");
  const bool edit = s.SkypeIntegration == kEditMessage;

  std::wstring text;
  if (service != Service::kGoogle) {
    if (edit) text.append(message).append(kCrLf);
    text.append(L"( ");
  } else {
    if (edit) text.append(message);
    const bool translit = s.ShowTranslit != 0;
    if (translit && !transliteration.empty()) {
      if (edit) text.append(kCrLf);
      text.append(L"( Translit: ").append(transliteration).append(L" )");
    }
    if (s.SkypeIntegration != kNewMessage || translit) text.append(kCrLf);
    text.append(L"( ");
  }
  text.append(flag).append(translation).append(L" )");
  return text;
}

void TranslateOutgoingJob(const ChatJob& job, const OutgoingJobContext& context) {
  const settings::Settings& s = context.settings;
  std::wstring message = job.body;
  CleanMessageText(message);

  const std::optional<ContactDetails> partner = context.contacts(job.partner);
  const std::wstring partnerLanguage = partner ? partner->language : std::wstring(kUnknownPartnerLanguage);
  const settings::ContactPairList contactLanguages(s.TranslateOnlyList);
  const std::wstring* found = contactLanguages.Find(job.partner);
  const std::wstring contactCode = found ? *found : std::wstring();

  const std::optional<OutgoingCodes> codes =
      ChooseOutgoingCodes(s, contactCode, partnerLanguage, context.currentFlag);
  if (!codes) return;

  const ExchangeChannel channel{ClientFor(codes->service, context.clients), context.retryPause, context.stop};
  const Translation result = RunExchange(*codes, message, channel);
  if (result.text.empty() || result.text == message) return;

  const std::wstring text =
      ComposeOutgoingText(codes->service, s, message, result.text, result.transliteration, codes->flagCode);
  WriteBack(codes->service, s, job, text, context.chat);
}

void TranslateIncomingJob(const ChatJob& job, const IncomingJobContext& context) {
  const settings::Settings& s = context.settings;
  std::wstring message = job.body;
  CleanMessageText(message);
  if (message.empty()) return;
  const std::wstring name = DisplayName(context.contacts, job.partner);
  const std::wstring target = IncomingTarget(s.TranslateIncomingLanguage, context.systemLanguage);

  // A client of its own, so a slow incoming translation never holds up the
  // shared Google client; it closes when the job ends.
  net::WebClient client;
  client.SetTarget(net::kServicePort, net::kGoogleWebHost);
  const net::ProxySettings proxy{s.ProxyEnable != 0, s.ProxyAddress,  s.ProxyPort,
                                 s.ProxyType,        s.ProxyUsername, s.ProxyPassword};
  net::ConfigurePerJobClient(client, proxy);

  const ExchangeChannel channel{client, context.retryPause, context.stop};
  const GoogleResult result = GoogleTranslate(channel, message, "auto", RequestCode(target), false);
  if (result.translation.empty() || result.translation == message) return;

  const std::wstring text = L"[" + name + L"] " + result.translation;
  if (s.TranslateInChat != 0) {
    context.chat.AddOwnText(text);
    context.chat.SendChatMessage(job.chatName, text);
  }
  context.report.LogLine(text);
}

}  // namespace translate
