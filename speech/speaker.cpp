#include "speech/speaker.h"

#include <vector>

#include "net/encoding.h"
#include "net/proxy_settings.h"
#include "net/text_codec.h"
#include "speech/speech_requests.h"
#include "speech/voices.h"
#include "translate/text_cleanup.h"

namespace speech {

std::optional<std::string> Speaker::Send(net::WebClient& client, const std::string& request,
                                         std::size_t capacity, const std::stop_token& stop) const {
  std::vector<char> buffer(capacity);
  const int count = net::RequestWithRetry(client, request, buffer, retryPause_, stop);
  if (count <= 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(count));
}

std::optional<std::string> Speaker::FetchAudio(std::wstring body, SpeechChoice choice,
                                               net::ServiceClients& clients, std::stop_token stop) {
  translate::CleanMessageText(body);
  const Voice* voice = VoiceFor(choice.voice);
  if (voice == nullptr || body.empty()) return std::nullopt;
  const std::string query = net::UrlEncode(net::ToUtf8(body));
  const std::string rate = net::ToUtf8(SpeechRateValue(choice.rate));

  switch (voice->service) {
    case Service::kNaturalReaders: {
      net::WebClient& client = clients.naturalReadersClient;
      const std::string proxyLine = client.ProxyAuthorizationLine();
      const RequestHeaders headers{net::kNaturalReadersHost, net::browserUserAgentLine, proxyLine};
      if (naturalReadersToken_.empty()) {
        // A failed fetch is tried again by the next job.
        if (std::optional<std::string> reply =
                Send(client, BuildTokenRequest(headers), kTokenReplyCapacity, stop))
          naturalReadersToken_ = CutRequestToken(*reply);
        if (naturalReadersToken_.empty()) return std::nullopt;
      }
      return Send(client, BuildNaturalReadersRequest(query, voice->code, rate, naturalReadersToken_, headers),
                  kAudioReplyCapacity, stop);
    }
    case Service::kISpeech: {
      net::WebClient& client = clients.iSpeechClient;
      const std::string proxyLine = client.ProxyAuthorizationLine();
      const RequestHeaders headers{net::kISpeechHost, net::browserUserAgentLine, proxyLine};
      return Send(client, BuildISpeechRequest(query, voice->code, rate, headers), kAudioReplyCapacity, stop);
    }
    case Service::kGoogle: {
      net::WebClient& client = clients.googleSpeechClient;
      const std::string proxyLine = client.ProxyAuthorizationLine();
      const RequestHeaders headers{net::kGoogleSpeechHost, net::browserUserAgentLine, proxyLine};
      return Send(client, BuildGoogleSpeechRequest(query, voice->code, headers), kAudioReplyCapacity, stop);
    }
  }
  return std::nullopt;
}

void Speaker::SpeakMessage(std::wstring body, SpeechChoice choice, net::ServiceClients& clients,
                           AudioPlayer& player, std::stop_token stop) {
  std::optional<std::string> reply = FetchAudio(std::move(body), choice, clients, stop);
  if (reply && !stop.stop_requested()) player.PlayAudioResponse(*reply);
}

}  // namespace speech
