#pragma once
// A speech job: the message's text goes to the service of the chosen voice,
// and the audio that comes back is handed to the player.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "net/retry.h"
#include "net/service_hosts.h"
#include "speech/audio_player.h"

namespace speech {

// Reply buffers: the token reply is small, audio is cut at a megabyte.
inline constexpr std::size_t kTokenReplyCapacity = 100000;
inline constexpr std::size_t kAudioReplyCapacity = 1000000;

// How long all of one message's exchanges may take together (token, audio
// and the retries): a service that sends a byte now and then is given up
// after this, however short its pauses.
inline constexpr std::chrono::milliseconds kLongestSpeechExchange = std::chrono::seconds(30);

struct SpeechChoice {
  int voice = 0;  // SpeechVoice
  int rate = 3;   // SpeechRate
};

// Holds the NaturalReaders access token, fetched at the first job that needs
// it and kept while it works: a reply without audio (the service refused the
// token, or sent an error) makes the next job ask for a new one. Exchanges run
// one at a time: on the player's thread for messages queued with
// SpeakMessage.
class Speaker {
 public:
  explicit Speaker(std::chrono::milliseconds retryPause = net::kRetryPause,
                   std::chrono::milliseconds longestExchange = kLongestSpeechExchange)
      : retryPause_(retryPause), longestExchange_(longestExchange) {}

  // The raw reply of the voice's service to `body` (chat markup and control
  // characters removed first), or nothing: no voice chosen, nothing left to
  // say, no token, the exchange yielded nothing twice, or it took longer than
  // `longestExchange`. `stop` aborts the exchanges.
  std::optional<std::string> FetchAudio(std::wstring body, SpeechChoice choice, net::ServiceClients& clients,
                                        std::stop_token stop);

  // Returns at once: queues the message on `player`, whose thread fetches the
  // audio (FetchAudio) when its turn comes and plays it, so neither the
  // caller nor anything queued behind it waits for the service. `generation`
  // is the player's when the message arrived. False when nothing was queued.
  // `clients` and this object must outlive the player's thread.
  bool SpeakMessage(std::wstring body, SpeechChoice choice, net::ServiceClients& clients, AudioPlayer& player,
                    std::optional<std::uint64_t> generation = std::nullopt);

  // Only while no exchange runs (the tests read it between jobs).
  const std::string& NaturalReadersToken() const { return naturalReadersToken_; }

 private:
  using Clock = net::WebClient::Clock;
  std::optional<std::string> Send(net::WebClient& client, const std::string& request, std::size_t capacity,
                                  const std::stop_token& stop, Clock::time_point deadline) const;

  const std::chrono::milliseconds retryPause_;
  const std::chrono::milliseconds longestExchange_;
  std::string naturalReadersToken_;
};

}  // namespace speech
