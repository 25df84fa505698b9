#pragma once
// The one rule every service shares: a request that yields nothing (0 or -1) is
// sent once more after a short pause, and the second result is final.

#include <chrono>
#include <span>
#include <stop_token>
#include <string_view>
#include <thread>
#include <utility>

#include "base/cancellation.h"
#include "net/web_client.h"

namespace net {

inline constexpr std::chrono::milliseconds kRetryPause{250};

// `send` is called once, or twice when its first result is 0 or less. The
// pause between ends on `stop`, and the second try is then not made.
template <class Send>
int SendWithRetry(Send&& send, std::chrono::milliseconds pause, const std::stop_token& stop) {
  int count = send();
  if (count > 0 || !base::SleepFor(stop, pause)) return count;
  return std::forward<Send>(send)();
}

inline int RequestWithRetry(WebClient& client, std::string_view request, std::span<char> response,
                            std::chrono::milliseconds pause, const std::stop_token& stop) {
  return SendWithRetry([&] { return client.Request(request, response, stop); }, pause, stop);
}

// The same for a caller that never stops.
template <class Send>
int SendWithRetry(Send&& send, std::chrono::milliseconds pause = kRetryPause) {
  return SendWithRetry(std::forward<Send>(send), pause, std::stop_token());
}

inline int RequestWithRetry(WebClient& client, std::string_view request, std::span<char> response,
                            std::chrono::milliseconds pause = kRetryPause) {
  return RequestWithRetry(client, request, response, pause, std::stop_token());
}

}  // namespace net
