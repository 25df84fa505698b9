#include "purple/translators.h"

#include "net/proxy_settings.h"
#include "net/retry.h"
#include "net/service_hosts.h"
#include "net/web_client.h"
#include "translate/google_exchange.h"
#include "translate/request_context.h"
#include "translate/service_clients.h"
#include "translate/services.h"

namespace purple_plugin {

namespace {

// One exchange with Google from `source` (AUTO: detected) into the
// request's target, through the account's proxy. A client per message: it
// closes when the translation ends, and the stop token aborts its connection
// when the plugin unloads.
translate::GoogleResult AskGoogle(const Request& request, const std::wstring& source, std::stop_token stop) {
  net::WebClient client;
  client.SetTarget(net::kServicePort, net::kGoogleWebHost);
  if (!net::ConfigurePerJobClient(client, request.proxy)) return {};
  const translate::ExchangeChannel channel{client, net::kRetryPause, std::move(stop)};
  const std::wstring target = translate::MapTargetCode(translate::Translator::kGoogle, request.target);
  return translate::GoogleTranslate(channel, request.text,
                                    translate::RequestCode(translate::GoogleQuerySource(source)),
                                    translate::RequestCode(target), false);
}

}  // namespace

std::optional<std::wstring> Translators::TranslateReceived(const Request& request, std::stop_token stop) {
  if (request.text.empty() || request.target.empty()) return std::nullopt;
  const translate::Service* service = translate::FindService(request.service);
  if (service == nullptr) return std::nullopt;
  if (service->offline) {
    // The partner's language when a pair from it is installed; otherwise the
    // source is guessed among the installed pairs into the target.
    std::optional<offline::IncomingTranslation> result =
        offline::TranslateReceived(apertium_, request.text, request.target, request.source, stop);
    if (!result) return std::nullopt;
    return std::move(result->result.text);
  }
  if (!request.proxyUnusable.empty()) return std::nullopt;
  translate::GoogleResult result = AskGoogle(request, std::wstring(translate::kAutoCode), stop);
  if (result.translation.empty()) return std::nullopt;
  return std::move(result.translation);
}

Outcome Translators::TranslateSent(const Request& request, std::stop_token stop) {
  if (request.target.empty()) return Outcome::Failed(L"no language to translate into is set");
  const translate::Service* service = translate::FindService(request.service);
  if (service == nullptr) return Outcome::Failed(L"the chosen service is unknown");
  if (service->offline) {
    if (!apertium_.Installed()) return Outcome::Failed(L"Apertium is not installed");
    if (request.source == L"AUTO") {
      std::optional<offline::IncomingTranslation> guessed =
          offline::TranslateReceived(apertium_, request.text, request.target, L"", stop);
      if (!guessed) return Outcome::Failed(L"Apertium found no installed pair that reads this message");
      return Outcome::Of(std::move(guessed->result.text));
    }
    const offline::ApertiumPair* pair = apertium_.Find(request.source, request.target);
    if (pair == nullptr)
      return Outcome::Failed(L"no Apertium pair from " + request.source + L" to " + request.target +
                             L" is installed");
    std::optional<offline::OfflineResult> result = apertium_.Translate(*pair, request.text, stop);
    if (!result)
      return Outcome::Failed(
          L"Apertium gave no translation (it failed, took too long, or the message is too long)");
    return Outcome::Of(std::move(result->text));
  }
  return TranslateOnTheWeb(*service, request, stop);
}

Outcome Translators::TranslateOnTheWeb(const translate::Service& service, const Request& request,
                                       std::stop_token stop) {
  if (!request.proxyUnusable.empty()) return Outcome::Failed(request.proxyUnusable);
  // A client per message, through the account's proxy; the stop token aborts
  // its connection when the plugin unloads.
  net::WebClient client;
  client.SetTarget(net::kServicePort, service.host);
  if (!net::ConfigurePerJobClient(client, request.proxy))
    return Outcome::Failed(L"the account's proxy settings are not usable");
  const translate::ExchangeChannel channel{client, net::kRetryPause, std::move(stop)};
  const std::string proxyLine = client.ProxyAuthorizationLine();
  const translate::RequestContext context{service.host, net::browserUserAgentLine, proxyLine};
  // The preferences hold plain language codes; each service gets its own. A
  // service without targets takes the pair as its source ("en_de").
  auto own = [&](const std::wstring& code) {
    return code == translate::kAutoCode ? code : translate::MapTargetCode(service.translator, code);
  };
  const bool pairs = service.targetKey == nullptr;
  const std::wstring source = pairs ? request.source + L"_" + request.target : own(request.source);
  const std::wstring target = pairs ? std::wstring() : own(request.target);
  translate::Translation result = service.exchange(channel, context, request.text, source, target);
  if (result.text.empty())
    return Outcome::Failed(L"the web service gave no translation (no answer, an error page or a time-out)");
  return Outcome::Of(std::move(result.text));
}

bool OfflineInstalled() { return !offline::FindInstalledPairs(offline::DefaultModesFolder()).empty(); }

}  // namespace purple_plugin
