/*
 * Points each of the eleven long-lived clients at its service host on port 80, pairing the host
 * table with All() by index.
 */
#include "net/service_hosts.h"

namespace net {

ServiceClients::ServiceClients(Resolver resolver) {
  // This order must match All(): googleClient gets kGoogleWebHost, and so on, down to robotClient
  // with kRobotHost.
  const std::array<std::string_view, 11> hosts = {
      kGoogleWebHost,      kBingHost,    kBabylonHost,      kSysTranHost,     kPromtHost, kYandexHost,
      kNaturalReadersHost, kISpeechHost, kGoogleSpeechHost, kRobotGoogleHost, kRobotHost};
  std::array<WebClient*, 11> clients = All();
  for (std::size_t i = 0; i < clients.size(); ++i) {
    clients[i]->SetResolver(resolver);
    clients[i]->SetTarget(kServicePort, hosts[i]);
  }
}

std::array<WebClient*, 11> ServiceClients::All() {
  return {&googleClient,       &bingClient,           &babylonClient,        &systranClient,
          &promtClient,        &yandexClient,         &naturalReadersClient, &iSpeechClient,
          &googleSpeechClient, &robotTranslateClient, &robotClient};
}

}  // namespace net
