#pragma once
// The services' host names and the long-lived web clients, one per service host,
// made once when the main window is set up and shared by the threads that send.

#include <array>
#include <string_view>

#include "net/web_client.h"

namespace net {

inline constexpr int kServicePort = 80;

// Google is reached at its web host; the "Host:" line of a translation names the
// Translate host. The speech endpoint is reached at the Translate host itself.
inline constexpr std::string_view kGoogleWebHost = "www.google.com";
inline constexpr std::string_view kGoogleTranslateHost = "translate.google.com";
inline constexpr std::string_view kBingHost = "www.microsofttranslator.com";
inline constexpr std::string_view kBabylonHost = "translation.babylon.com";
inline constexpr std::string_view kSysTranHost = "www.systranet.com";
inline constexpr std::string_view kPromtHost = "www.online-translator.com";
inline constexpr std::string_view kYandexHost = "translate.yandex.net";
inline constexpr std::string_view kNaturalReadersHost = "api.naturalreaders.com";
inline constexpr std::string_view kISpeechHost = "api.ispeech.org";
inline constexpr std::string_view kGoogleSpeechHost = kGoogleTranslateHost;
// The talk robot: its bot service, the Google host its translations connect to
// (the "Host:" line still names the Translate host), and the service's contact
// address, whose presence in a bot's answer means the bot is not usable.
inline constexpr std::string_view kRobotHost = "www.pandorabots.com";
inline constexpr std::string_view kRobotGoogleHost = "www.google.com";
inline constexpr std::string_view kRobotContactEmail = "support@pandorabots.com";
// The maker's servers: the update file, and the web pages (the home page, which
// is also the download page).
inline constexpr std::string_view kUpdateHost = "www.tessavo.com";
inline constexpr std::string_view kMakerPageHost = "www.tessavo.com";

// Constructing targets every client at its host on port 80, in table order. This
// only stores the hosts: it runs while the main window is set up, and the lookups
// wait until each client's first request, on the thread that sends it. A host that
// does not resolve fails that request; the next request tries the lookup again.
class ServiceClients {
 public:
  // `resolver` is a seam for tests; every client looks names up with it.
  explicit ServiceClients(Resolver resolver = ResolveIpv4);
  ServiceClients(const ServiceClients&) = delete;
  ServiceClients& operator=(const ServiceClients&) = delete;

  // Calls fn(client) for every client, in the order they are made.
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (WebClient* client : All()) fn(*client);
  }

  WebClient googleClient;
  WebClient bingClient;
  WebClient babylonClient;
  WebClient systranClient;
  WebClient promtClient;
  WebClient yandexClient;
  WebClient naturalReadersClient;
  WebClient iSpeechClient;
  WebClient googleSpeechClient;
  WebClient robotTranslateClient;
  WebClient robotClient;

 private:
  std::array<WebClient*, 11> All();
};

}  // namespace net
