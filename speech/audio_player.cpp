/*
 * Plays queued items one at a time on a worker thread: it makes the audio when an item has a
 * maker, then plays the file with a child player process. waiting_, playing_, current_, shutDown_
 * and generation_ are shared under mutex_. changed_ is notified after each change, so the worker
 * and WaitUntilIdle wake. StopActive moves to a new generation and stops the running item;
 * RequestStop and Shutdown end the thread, which Start runs.
 */
#include "speech/audio_player.h"

#include "base/child_process.h"
#include "speech/speech_requests.h"

namespace speech {

std::vector<std::string> PlayerCommand(const std::string& program, const std::string& file) {
  return {program, "-noconsolecontrols", "-nolirc", "-really-quiet", "-demuxer", "audio", file};
}

AudioPlayer::AudioPlayer(const SpeechFolder& folder, PlayerOptions options)
    : folder_(folder), options_(std::move(options)) {}

AudioPlayer::~AudioPlayer() { Shutdown(); }

void AudioPlayer::Start() {
  thread_.Start([this](std::stop_token stop) { Run(std::move(stop)); });
}

std::uint64_t AudioPlayer::Generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

bool AudioPlayer::PlayAudioResponse(std::string_view reply, std::optional<std::uint64_t> generation) {
  const std::optional<std::string_view> body = AudioBody(reply);
  if (!body) return false;
  {
    std::lock_guard lock(mutex_);
    // Without a given generation the current one is fixed here. If StopActive runs while the file
    // is saved, Queue then refuses it: generation 3 taken here against generation 4 there.
    if (!generation) generation = generation_;
    // This check comes before the save, so no file is written that would be refused. Queue checks
    // the same state again after the save.
    if (shutDown_ || waiting_.size() >= options_.maxWaiting || *generation != generation_) return false;
  }
  // Written outside the lock: a megabyte to disk must not hold up StopActive.
  std::optional<AudioFile> file = folder_.Save(*body);
  if (!file) return false;
  return Queue({std::move(file), {}}, generation);
}

bool AudioPlayer::PlayMadeAudio(AudioMaker maker, std::optional<std::uint64_t> generation) {
  if (!maker) return false;
  return Queue({std::nullopt, std::move(maker)}, generation);
}

bool AudioPlayer::Queue(Item item, std::optional<std::uint64_t> generation) {
  {
    std::lock_guard lock(mutex_);
    // Checked under the same lock StopActive takes: audio of a message from
    // before a stop is either dropped by it or refused here, never queued after it.
    if (generation && *generation != generation_) return false;
    if (shutDown_ || waiting_.size() >= options_.maxWaiting) return false;
    waiting_.push_back(std::move(item));
  }
  changed_.notify_all();
  return true;
}

void AudioPlayer::StopActive() {
  std::deque<Item> dropped;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    // current_ shares its stop state with the worker's playback source, so this reaches the token
    // that the maker and Play receive.
    if (current_) current_->request_stop();
    // The dropped items are destroyed when the function returns, outside the lock.
    dropped.swap(waiting_);
  }
  changed_.notify_all();
}

void AudioPlayer::RequestStop() {
  std::deque<Item> dropped;
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    dropped.swap(waiting_);
  }
  // RequestStop has already emptied waiting_, so the worker's wait returns false and Run ends; a
  // running item is stopped through onQuit.
  thread_.RequestStop();
}

bool AudioPlayer::JoinUntil(base::StoppableThread::Clock::time_point deadline) {
  return thread_.JoinUntil(deadline);
}

void AudioPlayer::Shutdown() {
  RequestStop();
  thread_.Join();
}

bool AudioPlayer::WaitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return waiting_.empty() && !playing_; });
}

void AudioPlayer::Run(std::stop_token stop) {
  for (;;) {
    std::optional<Item> item;
    std::stop_source playback;
    {
      std::unique_lock lock(mutex_);
      // The wait returns false only when the stop is requested with nothing waiting.
      if (!changed_.wait(lock, stop, [this] { return !waiting_.empty(); })) return;
      item.emplace(std::move(waiting_.front()));
      waiting_.pop_front();
      playing_ = true;
      current_ = playback;
    }
    {
      // Quitting ends the playback as the Stop button does.
      std::stop_callback onQuit(stop, [&playback] { playback.request_stop(); });
      if (item->maker)
        if (std::optional<AudioFile> made = item->maker(folder_, playback.get_token()))
          item->file.emplace(std::move(*made));
      // A stop requested while the audio is being made skips the playing.
      if (item->file && !playback.stop_requested()) Play(*item->file, playback.get_token());
    }
    // The item is released before playing_ is cleared, so WaitUntilIdle reports idle only after
    // its file is gone.
    item.reset();  // the player has exited: the file goes now
    {
      std::lock_guard lock(mutex_);
      playing_ = false;
      current_.reset();
    }
    changed_.notify_all();
  }
}

void AudioPlayer::Play(const AudioFile& file, std::stop_token stop) {
  base::ChildProcess player;
  // A missing player is not reported: speech failures are silent.
  if (!player.Start(PlayerCommand(options_.program, file.Path().native()))) return;
  // When WaitFor returns false, bounded by longestPlayback and the stop token, the player is ended
  // with Stop.
  if (!player.WaitFor(options_.longestPlayback, stop)) player.Stop();
}

}  // namespace speech
