#pragma once
// The update check: asks the maker's server for "/lversion.txt" and compares the
// version after the marker "TessavoVersion:" with the program's own. What the
// user is told goes out as a notice; when to check again is kept in the
// settings value LastUpdateCheck, which changes only when a check reached a
// verdict (or the clock went back).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "net/proxy_settings.h"
#include "net/web_client.h"

namespace net {

inline constexpr std::string_view kProgramVersion = "1.00";
inline constexpr std::string_view kVersionMarker = "TessavoVersion:";
inline constexpr std::string_view kUpdatePath = "/lversion.txt";
inline constexpr std::string_view kDownloadPagePath = "/linux.html";
// Seconds between automatic checks.
inline constexpr std::int64_t kUpdateInterval = 172800;
// The reply is read into this many bytes; a marker past the first 1023 is not seen.
inline constexpr std::size_t kUpdateReplyCapacity = 1024;

// The kinds of notice the window shows (kMessage carries its own text and caption).
enum NoticeKind : int {
  kNoticeUpToDate = 0,
  kNoticeNewVersion = 1,
  kNoticeUnreachable = 2,
  kNoticeMessage = 100
};

// "http://<maker's page host>/linux.html": the home page and the download page.
std::string DownloadPageUrl();

// The request bytes: the absolute URL on the update host, the Host line, the
// browser's User-Agent line and `proxyLine` (empty, or the authorization line
// of the client that sends), and no Accept-Charset line.
std::string BuildUpdateRequest(std::string_view proxyLine);

// The version text of a reply: everything after the marker to the end. Nothing
// when the marker is missing or at position 0.
std::optional<std::string> VersionInReply(std::string_view reply);

// Interface text 52 filled with the version. The text comes from a language
// file, so it is never used as a format: the first "%s" is replaced, every
// other character (another "%s", "%d", "%n") is shown as it is, and a text
// without "%s" gets the version after it.
std::wstring VersionNoticeText(std::wstring_view text, std::wstring_view version);

// What a check reads when it starts (after the automatic check's pause).
struct UpdateCheckSettings {
  bool manualUpdateCheck = false;  // ManualUpdateCheck: no automatic checks
  std::int64_t lastUpdateCheck = 0;
  ProxySettings proxy;
};

struct UpdateCheckHooks {
  std::function<UpdateCheckSettings()> readSettings;
  std::function<void(std::int64_t)> storeLastUpdateCheck;
  // kind and, for kNoticeNewVersion, the version text from the server.
  std::function<void(NoticeKind, std::string_view version)> notice;
  std::function<std::int64_t()> now = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  std::chrono::milliseconds startPause{2000};  // before an automatic check
  std::chrono::milliseconds retryPause{250};
  // A seam for tests: adjusts the per-check client after its target and proxy are set.
  std::function<void(WebClient&)> prepareClient;
};

// One check, automatic or from the update button. Every wait ends on `stop`;
// a stopped check posts nothing and stores nothing.
void CheckForUpdate(bool automatic, const UpdateCheckHooks& hooks, std::stop_token stop);

}  // namespace net
