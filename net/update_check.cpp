#include "net/update_check.h"

#include <vector>

#include "base/cancellation.h"
#include "net/reply_status.h"
#include "net/retry.h"
#include "net/service_hosts.h"

namespace net {

std::string DownloadPageUrl() {
  return "http://" + std::string(kMakerPageHost) + std::string(kDownloadPagePath);
}

std::string BuildUpdateRequest(std::string_view proxyLine) {
  std::string request = "GET http://";
  request.append(kUpdateHost)
      .append(kUpdatePath)
      .append(" HTTP/1.0\r\nHost: ")
      .append(kUpdateHost)
      .append("\r\n");
  request.append(browserUserAgentLine).append(proxyLine).append("\r\n");
  return request;
}

std::optional<std::string> VersionInReply(std::string_view reply) {
  const std::size_t at = reply.find(kVersionMarker);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  return std::string(reply.substr(at + kVersionMarker.size()));
}

std::wstring VersionNoticeText(std::wstring_view text, std::wstring_view version) {
  const std::size_t at = text.find(L"%s");
  std::wstring filled(text);
  if (at == std::wstring_view::npos) return filled.append(L" ").append(version);
  return filled.replace(at, 2, version);
}

void CheckForUpdate(bool automatic, const UpdateCheckHooks& hooks, std::stop_token stop) {
  std::int64_t now = 0;
  if (automatic) {
    if (!base::SleepFor(stop, hooks.startPause)) return;
    const UpdateCheckSettings settings = hooks.readSettings();
    if (settings.manualUpdateCheck) return;
    now = hooks.now();
    const std::int64_t last = settings.lastUpdateCheck;
    if (now < last) {  // the clock went back (or the value was edited by hand)
      hooks.storeLastUpdateCheck(now);
      return;
    }
    // Written so that no value of `last` overflows.
    if (last > now - kUpdateInterval) return;
  }
  const UpdateCheckSettings settings = hooks.readSettings();

  WebClient client;
  client.SetTarget(kServicePort, kUpdateHost);
  ConfigurePerJobClient(client, settings.proxy);
  if (hooks.prepareClient) hooks.prepareClient(client);
  const std::string request = BuildUpdateRequest(client.ProxyAuthorizationLine());
  std::vector<char> reply(kUpdateReplyCapacity);
  const int count = RequestWithRetry(client, request, reply, hooks.retryPause, stop);
  if (stop.stop_requested()) return;
  if (count <= 0) {
    if (!automatic) hooks.notice(kNoticeUnreachable, {});
    return;
  }
  // The reply is text up to its first zero byte, as the marker search sees it.
  const std::string_view text(reply.data());
  const std::optional<std::string> version =
      IsSuccessfulReply(text) ? VersionInReply(text) : std::optional<std::string>();
  if (!version) {
    // A 404, a proxy's error page or a captive portal: the update server was
    // not reached. The user pressed the button and gets an answer.
    if (!automatic) hooks.notice(kNoticeUnreachable, {});
    return;
  }
  if (*version != kProgramVersion) {
    hooks.notice(kNoticeNewVersion, *version);
    if (automatic) hooks.storeLastUpdateCheck(now);
  } else if (automatic) {
    hooks.storeLastUpdateCheck(now);
  } else {
    hooks.notice(kNoticeUpToDate, {});
  }
}

}  // namespace net
