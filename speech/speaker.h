#pragma once
// A speech job: the message's text goes to the service of the chosen voice,
// and the audio that comes back is handed to the player.

#include <chrono>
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

struct SpeechChoice {
  int voice = 0;  // SpeechVoice
  int rate = 3;   // SpeechRate
};

// Holds the NaturalReaders access token, fetched at the first job that needs
// it and kept for the rest of the run. One job at a time: the job processor
// runs them one after another.
class Speaker {
 public:
  explicit Speaker(std::chrono::milliseconds retryPause = net::kRetryPause) : retryPause_(retryPause) {}

  // The raw reply of the voice's service to `body` (chat markup removed
  // first), or nothing: no voice chosen, nothing left to say, no token, or the
  // exchange yielded nothing twice. `stop` aborts the exchanges.
  std::optional<std::string> FetchAudio(std::wstring body, SpeechChoice choice, net::ServiceClients& clients,
                                        std::stop_token stop);

  // FetchAudio, then the reply goes to the player.
  void SpeakMessage(std::wstring body, SpeechChoice choice, net::ServiceClients& clients, AudioPlayer& player,
                    std::stop_token stop);

  const std::string& NaturalReadersToken() const { return naturalReadersToken_; }

 private:
  std::optional<std::string> Send(net::WebClient& client, const std::string& request, std::size_t capacity,
                                  const std::stop_token& stop) const;

  std::chrono::milliseconds retryPause_;
  std::string naturalReadersToken_;
};

}  // namespace speech
