#include "app/process/autostart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace process {

namespace fs = std::filesystem;

fs::path AutostartFolder(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return fs::path(xdgConfigHome) / "autostart";
  return fs::path(home != nullptr ? home : "") / ".config" / "autostart";
}

fs::path LaunchPath(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  if (folder.filename() != "tessavo-varenth" || folder.parent_path().filename() != "lib") return executable;
  const fs::path link = folder.parent_path().parent_path() / "bin" / "tessavo";
  std::error_code error;
  // Only a link that really starts this executable; a stale or foreign one
  // would start something else at every login.
  if (fs::equivalent(link, executable, error) && !error) return link;
  return executable;
}

std::string AutostartEntry(const fs::path& program) {
  // Exec quoting: inside double quotes, ", `, $ and \ take a backslash; then
  // the whole value is a string value, where a backslash is written twice. A
  // "%" starts a field code ("%f", "%u"), so a literal one is written twice.
  std::string quoted = "\"";
  for (const char c : program.string()) {
    if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
      quoted += c;
    } else if (c == '\\') {
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      quoted += "%%";
    } else if (c == '\n' || c == '\r') {
      quoted += ' ';  // a line break would end the entry; no real path has one
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tessavo Varenth for Skype\n"
         "Comment=Translates Skype chats\n"
         "Exec=" +
         quoted +
         "\n"
         "Icon=tessavo-varenth\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEntryExists(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / kAutostartFileName, error);
}

std::optional<std::string> SetAutostart(const fs::path& folder, bool enable, const fs::path& program) {
  const fs::path file = folder / kAutostartFileName;
  std::error_code error;
  if (!enable) {
    fs::remove(file, error);
    if (error) return "Can't remove " + file.string() + ": " + error.message();
    return std::nullopt;
  }
  fs::create_directories(folder, error);
  if (error) return "Can't create " + folder.string() + ": " + error.message();
  // Written beside, synced and renamed over, so that neither a full disk nor
  // a crash leaves half an entry that the session would try to start. The
  // partial file is made afresh and never through a link someone planted in
  // its place (a left-over one is removed first; unlink does not follow).
  const fs::path partial = folder / (std::string(kAutostartFileName) + ".part");
  ::unlink(partial.c_str());
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return "Can't write " + file.string() + ": " + std::generic_category().message(errno);
  const std::string entry = AutostartEntry(program);
  bool written = true;
  for (std::size_t done = 0; written && done < entry.size();) {
    const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  written = written && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written) {
    ::unlink(partial.c_str());
    return "Can't write " + file.string();
  }
  fs::rename(partial, file, error);
  if (error) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    return "Can't write " + file.string() + ": " + error.message();
  }
  return std::nullopt;
}

}  // namespace process
