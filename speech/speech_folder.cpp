#include "speech/speech_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace speech {
namespace {

// The kinds of file the folder holds: web replies and the offline voice's output.
constexpr std::string_view kAudioExtensions[] = {kMp3Extension, kWaveExtension};

bool IsAudioFileName(std::string_view name) {
  for (std::string_view extension : kAudioExtensions)
    if (name.size() > extension.size() && name.ends_with(extension)) return true;
  return false;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Opens `path` when it is a folder (not a link) that belongs to us, and makes
// it private. -1 otherwise. Working on the open descriptor means a folder
// swapped after the check is never the one changed.
int OpenOwnFolder(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return -1;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return -1;
  if ((info.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0) return -1;
  return fd.release();
}

// Removes the audio files (and links so named) directly inside the folder.
void RemoveAudioFiles(int folderFd) {
  const int listFd = ::dup(folderFd);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!IsAudioFileName(name)) continue;
    struct stat info {};
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
      ::unlinkat(folderFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// The names mkdtemp gives the private folder beside `preferredName`: the name,
// "-", and six letters or digits.
bool IsFallbackName(std::string_view name, std::string_view preferredName) {
  constexpr std::size_t kSuffix = 6;
  if (name.size() != preferredName.size() + 1 + kSuffix || !name.starts_with(preferredName) ||
      name[preferredName.size()] != '-')
    return false;
  for (char c : name.substr(preferredName.size() + 1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Removes the private folders an earlier run made beside `preferred` and
// could not remove (it was killed, or left without running destructors). The
// folder they sit in is shared with every user: an entry is taken only when
// it is a real folder (opened without following links) that belongs to us,
// only its audio files are removed, and the folder itself only when that
// left it empty.
void RemoveStaleFallbacks(const std::filesystem::path& preferred) {
  const std::string preferredName = preferred.filename().native();
  if (preferredName.empty()) return;
  const std::filesystem::path parent = preferred.has_parent_path() ? preferred.parent_path() : ".";
  Fd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parentFd.get() < 0) return;
  std::vector<std::string> names;
  {
    const int listFd = ::dup(parentFd.get());
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
      ::close(listFd);
      return;
    }
    while (const dirent* entry = ::readdir(dir))
      if (IsFallbackName(entry->d_name, preferredName)) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  for (const std::string& name : names) {
    Fd folder(::openat(parentFd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) continue;
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    RemoveAudioFiles(folder.get());
    // Fails, and keeps the folder, when anything else is in it.
    ::unlinkat(parentFd.get(), name.c_str(), AT_REMOVEDIR);
  }
}

std::string RandomName(std::string_view extension) {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    // getrandom does not fail for 8 bytes once the pool is ready; keep a name
    // anyway, exclusive creation still refuses any file already there.
    value = static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(::time(nullptr));
  }
  char name[40];
  std::snprintf(name, sizeof name, "speech-%016llx", static_cast<unsigned long long>(value));
  return std::string(name).append(extension);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

AudioFile::~AudioFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

SpeechFolder::SpeechFolder(std::filesystem::path preferred) {
  if (preferred.empty()) return;
  RemoveStaleFallbacks(preferred);
  // mkdir's mode is cut by the umask, never widened: the folder starts private.
  ::mkdir(preferred.c_str(), 0700);
  Fd own(OpenOwnFolder(preferred));
  if (own.get() >= 0) {
    RemoveAudioFiles(own.get());
    path_ = std::move(preferred);
    return;
  }
  std::string pattern = preferred.native() + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;
  path_ = pattern;
  fallback_ = true;
}

SpeechFolder::~SpeechFolder() { RemoveFallback(); }

void SpeechFolder::RemoveFallback() {
  if (!fallback_) return;
  Fd fd(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() >= 0) RemoveAudioFiles(fd.get());
  ::rmdir(path_.c_str());
  path_.clear();
  fallback_ = false;
}

std::optional<AudioFile> SpeechFolder::Save(std::string_view bytes) const {
  return Create(kMp3Extension, bytes);
}

std::optional<AudioFile> SpeechFolder::NewFile(std::string_view extension) const {
  return Create(extension, {});
}

std::optional<AudioFile> SpeechFolder::Create(std::string_view extension, std::string_view bytes) const {
  if (!Ready() || !IsAudioFileName("x" + std::string(extension))) return std::nullopt;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::filesystem::path file = path_ / RandomName(extension);
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    AudioFile saved(std::move(file));  // removes the file again if writing fails
    if (!WriteAll(fd.get(), bytes) || ::close(fd.release()) != 0) return std::nullopt;
    return saved;
  }
  return std::nullopt;
}

}  // namespace speech
