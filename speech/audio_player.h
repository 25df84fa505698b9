#pragma once
// Plays speech replies with the external player, one after another on a
// thread of its own, so the job processor goes on with translations and
// robot answers while a message is read aloud.
//
// The player is started by name from PATH with an argument vector, its
// standard input from /dev/null and with its terminal and remote-control
// input off, so it cannot take the keystrokes of the terminal the program was
// started from. It is told the file is plain audio: what came over plain HTTP
// reaches the audio demuxer only, never the player's other file parsers
// (MP3 and WAV both play that way). No audio output is chosen here: the
// user's own player configuration decides where the sound goes. Each file is
// removed once its player has exited.
//
// Stopping ("Stop Active Speech", or no narrator chosen) ends what is being
// made or played and drops what waits; each stop also starts a new
// generation, and audio queued for an earlier one is refused, so a message
// that arrived before the stop is never heard, however late its audio is
// offered.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/cancellation.h"
#include "speech/speech_folder.h"

namespace speech {

struct PlayerOptions {
  std::string program = "mplayer";
  // A player that runs longer than this is ended (no message is that long).
  std::chrono::milliseconds longestPlayback = std::chrono::minutes(10);
  // Replies waiting to be played beyond this many are dropped: messages that
  // arrive much faster than they can be spoken would otherwise pile up.
  std::size_t maxWaiting = 16;
};

// Audio that is made on the player's thread when its turn comes (a run of the
// offline synthesiser, a web service's reply): messages are then still spoken
// one after another, nothing else waits for a slow service, and stopping ends
// the making as well as the playing. Returns the file to play, or nothing
// when no audio came of it.
using AudioMaker = std::function<std::optional<AudioFile>(const SpeechFolder& folder, std::stop_token stop)>;

// The argument vector the player gets for `file`.
std::vector<std::string> PlayerCommand(const std::string& program, const std::string& file);

class AudioPlayer {
 public:
  explicit AudioPlayer(const SpeechFolder& folder, PlayerOptions options = {});
  ~AudioPlayer();  // Shutdown()
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  void Start();

  // Any thread. The current generation: take it when a message arrives and
  // hand it in with the message's audio.
  std::uint64_t Generation() const;

  // Any thread. Saves the audio body of an HTTP reply (see AudioBody) and
  // queues it behind the replies still waiting. False when nothing was queued:
  // no audio in the reply, no folder, too many waiting, shut down, or
  // `generation` (the current one when not given) has passed.
  bool PlayAudioResponse(std::string_view reply, std::optional<std::uint64_t> generation = std::nullopt);
  // Any thread. Queues `maker`, run and its file played when the replies
  // before it are done. False when too many wait, it is shut down, or
  // `generation` has passed.
  bool PlayMadeAudio(AudioMaker maker, std::optional<std::uint64_t> generation = std::nullopt);

  // Any thread, returns at once: ends the audio being made or played, drops
  // what waits behind it and starts a new generation. Messages arriving
  // later are played.
  void StopActive();

  // Returns at once: nothing is played any more, and the player that runs is
  // ended by the thread (which then ends too).
  void RequestStop();
  // Waits for the thread until `deadline`; true when it ended (or never ran).
  bool JoinUntil(base::StoppableThread::Clock::time_point deadline);
  // RequestStop, then waits for the thread however long it takes (bounded by
  // the player's grace time).
  void Shutdown();

  // Waits until nothing is playing or waiting, or `limit` passes. True when idle.
  bool WaitUntilIdle(std::chrono::milliseconds limit);

 private:
  // What waits to be played: a saved file, or the maker of one.
  struct Item {
    std::optional<AudioFile> file;
    AudioMaker maker;
  };
  bool Queue(Item item, std::optional<std::uint64_t> generation);
  void Run(std::stop_token stop);
  void Play(const AudioFile& file, std::stop_token stop);

  const SpeechFolder& folder_;
  const PlayerOptions options_;

  mutable std::mutex mutex_;  // guards waiting_, playing_, current_, shutDown_, generation_
  std::condition_variable_any changed_;
  std::deque<Item> waiting_;
  bool playing_ = false;
  std::optional<std::stop_source> current_;  // the running playback's own stop
  bool shutDown_ = false;
  std::uint64_t generation_ = 0;  // counts StopActive calls

  base::StoppableThread thread_;  // last: joined before the members above go
};

}  // namespace speech
