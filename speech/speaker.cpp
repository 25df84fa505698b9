/*
 * Turns a message into web-service speech on the audio player's thread. SpeakMessage only queues a
 * job; when the player runs it, FetchAudio cleans the text, picks the chosen voice's service and
 * builds its request, and Send performs the exchange with one retry. A single deadline, set when
 * FetchAudio starts, bounds the token fetch, the audio request and every retry together. The
 * NaturalReaders token is kept in the object between jobs, and the audio part of a good reply is
 * saved to the speech folder for playing.
 */
#include "speech/speaker.h"

#include <algorithm>
#include <vector>

#include "base/cancellation.h"
#include "net/proxy_settings.h"
#include "speech/speech_requests.h"
#include "speech/voices.h"
#include "text/encoding.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"

namespace speech {

std::optional<std::string> Speaker::Send(net::WebClient& client, const std::string& request,
                                         std::size_t capacity, const std::stop_token& stop,
                                         Clock::time_point deadline) const {
  std::vector<char> buffer(capacity);
  // One retry after a short pause, as every service gets, within the deadline.
  int count = client.Request(request, buffer, stop, deadline);
  if (count <= 0) {
    // Rounding up keeps a remainder under a millisecond from counting as expired, so it still gets
    // a short pause and its retry.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // The pause never runs past the deadline: if retryPause_ is 500 ms and 200 ms remain, it
    // sleeps 200 ms and retries; a false from SleepFor gives up.
    if (left <= std::chrono::milliseconds(0) || !base::SleepFor(stop, std::min(retryPause_, left)))
      return std::nullopt;
    count = client.Request(request, buffer, stop, deadline);
  }
  if (count <= 0) return std::nullopt;
  // Only the bytes received are kept, so a reply is never longer than `capacity`.
  return std::string(buffer.data(), static_cast<std::size_t>(count));
}

std::optional<std::string> Speaker::FetchAudio(std::wstring body, SpeechChoice choice,
                                               net::ServiceClients& clients, std::stop_token stop) {
  // Set before the text is cleaned, so every exchange below draws on the same budget.
  const Clock::time_point deadline = Clock::now() + longestExchange_;
  text::CleanMessageText(body);
  RemoveControlCharacters(body);
  const Voice* voice = VoiceFor(choice.voice);
  // Cleaning can leave nothing, for example a message made only of chat markup.
  if (voice == nullptr || body.empty()) return std::nullopt;
  // One query serves all three services; the Google request takes no rate.
  const std::string query = text::UrlEncode(text::ToUtf8(body));
  const std::string rate = text::ToUtf8(SpeechRateValue(choice.rate));

  switch (voice->service) {
    case Service::kNaturalReaders: {
      net::WebClient& client = clients.naturalReadersClient;
      const std::string proxyLine = client.ProxyAuthorizationLine();
      const RequestHeaders headers{net::kNaturalReadersHost, net::browserUserAgentLine, proxyLine};
      if (naturalReadersToken_.empty()) {
        // A failed fetch is tried again by the next job.
        if (std::optional<std::string> reply =
                Send(client, BuildTokenRequest(headers), kTokenReplyCapacity, stop, deadline))
          naturalReadersToken_ = CutRequestToken(*reply);
        // Reached when the token exchange failed or its reply held no token.
        if (naturalReadersToken_.empty()) return std::nullopt;
      }
      std::optional<std::string> reply =
          Send(client, BuildNaturalReadersRequest(query, voice->code, rate, naturalReadersToken_, headers),
               kAudioReplyCapacity, stop, deadline);
      // The service answered without audio (401 or 403 once the token has
      // expired, an error page): the token goes, and the next job asks for a
      // new one. A reply that never came says nothing about the token.
      if (reply && !AudioBody(*reply)) naturalReadersToken_.clear();
      return reply;
    }
    case Service::kISpeech: {
      net::WebClient& client = clients.iSpeechClient;
      const std::string proxyLine = client.ProxyAuthorizationLine();
      const RequestHeaders headers{net::kISpeechHost, net::browserUserAgentLine, proxyLine};
      return Send(client, BuildISpeechRequest(query, voice->code, rate, headers), kAudioReplyCapacity, stop,
                  deadline);
    }
    case Service::kGoogle: {
      net::WebClient& client = clients.googleSpeechClient;
      const std::string proxyLine = client.ProxyAuthorizationLine();
      const RequestHeaders headers{net::kGoogleSpeechHost, net::browserUserAgentLine, proxyLine};
      return Send(client, BuildGoogleSpeechRequest(query, voice->code, headers), kAudioReplyCapacity, stop,
                  deadline);
    }
  }
  // Reached only when the voice's service matches none of the cases above.
  return std::nullopt;
}

bool Speaker::SpeakMessage(std::wstring body, SpeechChoice choice, net::ServiceClients& clients,
                           AudioPlayer& player, std::optional<std::uint64_t> generation) {
  if (VoiceFor(choice.voice) == nullptr) return false;
  return player.PlayMadeAudio(
      [this, &clients, body = std::move(body), choice](const SpeechFolder& folder,
                                                       std::stop_token stop) -> std::optional<AudioFile> {
        const std::optional<std::string> reply = FetchAudio(body, choice, clients, stop);
        // A job stopped during the exchange saves nothing, even when a reply arrived.
        if (!reply || stop.stop_requested()) return std::nullopt;
        const std::optional<std::string_view> audio = AudioBody(*reply);
        if (!audio) return std::nullopt;
        return folder.Save(*audio);
      },
      generation);
}

}  // namespace speech
