#include "app/core/autostart.h"

#include <fstream>
#include <system_error>

namespace appcore {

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
  // the whole value is a string value, where a backslash is written twice.
  std::string quoted = "\"";
  for (const char c : program.string()) {
    if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
      quoted += c;
    } else if (c == '\\') {
      quoted += "\\\\\\\\";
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
  // Written beside and renamed over, so that a full disk never leaves half
  // an entry that the session would try to start.
  const fs::path partial = folder / (std::string(kAutostartFileName) + ".part");
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << AutostartEntry(program);
    if (!out.flush()) {
      out.close();
      fs::remove(partial, error);
      return "Can't write " + file.string();
    }
  }
  fs::rename(partial, file, error);
  if (error) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    return "Can't write " + file.string() + ": " + error.message();
  }
  return std::nullopt;
}

}  // namespace appcore
