// Sends the update-check request N times with WebClient to the stand-in web
// services, directly or through a proxy, and prints requests per second.
// bench/net/web_client_bench.py starts the servers, runs this beside curl and
// prints the ratio.
//
//   bench_web_client --port P --requests N [--proxy TYPE PORT [USER PASSWORD]]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/proxy_settings.h"
#include "net/service_hosts.h"
#include "net/web_client.h"

int main(int argc, char** argv) {
  int port = 0, requests = 200, proxyType = -1, proxyPort = 0;
  std::string user, password;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc)
      port = std::atoi(argv[++i]);
    else if (arg == "--requests" && i + 1 < argc)
      requests = std::atoi(argv[++i]);
    else if (arg == "--proxy" && i + 2 < argc) {
      proxyType = std::atoi(argv[++i]);
      proxyPort = std::atoi(argv[++i]);
      if (i + 2 < argc && argv[i + 1][0] != '-') {
        user = argv[++i];
        password = argv[++i];
      }
    }
  }
  if (port == 0) {
    std::puts("bench_web_client: run bench/net/web_client_bench.py, which starts the servers it needs.");
    return 0;
  }

  net::WebClient client;
  client.SetServiceAddress(net::HostPort{"127.0.0.1", static_cast<std::uint16_t>(port)});
  if (!client.SetTarget(net::kServicePort, net::kUpdateHost)) return 1;
  if (proxyType >= 0 && !client.SetProxy("127.0.0.1", proxyPort, proxyType, user, password)) return 1;
  const std::string proxyLine = client.ProxyAuthorizationLine();
  const std::string host(net::kUpdateHost);
  const std::string request = "GET http://" + host + "/lversion.txt HTTP/1.0\r\nHost: " + host + "\r\n" +
                              std::string(net::browserUserAgentLine) + proxyLine + "\r\n";

  std::vector<char> buffer(1024);
  int failures = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < requests; ++i) {
    int count = client.Request(request, buffer);
    if (count <= 0 || std::strstr(buffer.data(), "TessavoVersion:") == nullptr) ++failures;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("requests=%d seconds=%.4f rps=%.1f failures=%d\n", requests, seconds, requests / seconds,
              failures);
  return failures == 0 ? 0 : 2;
}
