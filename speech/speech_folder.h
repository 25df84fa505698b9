#pragma once
// The private folder the audio files live in while they are played, and the
// files themselves.
//
// The folder's name is fixed and sits in the shared temporary directory, so
// anyone could make it first. It is used only when it is a real folder of
// ours (its mode is tightened to 0700); a link, or a folder of another user,
// makes us use a fresh folder from mkdtemp beside it instead, which goes away
// with this object (or earlier, with RemoveFallback, for a program that leaves
// without running destructors), and which the next run removes when this one
// could not. Files are created exclusively, without following links, under
// names nobody can guess.

#include <filesystem>
#include <optional>
#include <string_view>

namespace speech {

// The file names the folder gives out end in one of these.
inline constexpr std::string_view kMp3Extension = ".mp3";
inline constexpr std::string_view kWaveExtension = ".wav";

// One audio file; removed when the object goes.
class AudioFile {
 public:
  explicit AudioFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~AudioFile();
  AudioFile(AudioFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  AudioFile& operator=(AudioFile&&) = delete;
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class SpeechFolder {
 public:
  // Prepares `preferred` (made with mode 0700 when missing) or a private folder
  // beside it, and removes the audio files a previous run left in it, and the
  // private folders beside it that a previous run left behind (only real
  // folders of ours with the mkdtemp names, never through a link, and only
  // when nothing but audio files was in them). Never throws; when no folder
  // can be had, Ready() is false and nothing is saved.
  explicit SpeechFolder(std::filesystem::path preferred);
  ~SpeechFolder();  // RemoveFallback()
  SpeechFolder(const SpeechFolder&) = delete;
  SpeechFolder& operator=(const SpeechFolder&) = delete;

  // Removes the mkdtemp folder with the audio files in it, when that is the
  // one in use; nothing is saved afterwards. Only while nothing else uses the
  // folder (the player's thread has ended).
  void RemoveFallback();
  bool Ready() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }
  bool UsesFallback() const { return fallback_; }

  // Saves `bytes` in a new file of the folder; nothing when that fails (the
  // folder is not ready, the disk is full).
  std::optional<AudioFile> Save(std::string_view bytes) const;
  // A new empty file ending in `extension` (one of the extensions above), for
  // a program that writes the audio itself; it is ours alone until then.
  std::optional<AudioFile> NewFile(std::string_view extension) const;

 private:
  std::optional<AudioFile> Create(std::string_view extension, std::string_view bytes) const;

  std::filesystem::path path_;
  bool fallback_ = false;  // path_ came from mkdtemp and is ours to remove
};

}  // namespace speech
