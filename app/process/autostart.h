#pragma once
// The session's autostart entry (an XDG desktop entry in the user's
// autostart folder) that starts the program when the user logs in.

#include <filesystem>
#include <optional>
#include <string>

namespace process {

// $XDG_CONFIG_HOME/autostart, or $HOME/.config/autostart when XDG_CONFIG_HOME
// is unset, empty or relative (the base directory rules ignore relative
// paths). Either argument may be null.
std::filesystem::path AutostartFolder(const char* xdgConfigHome, const char* home);

// The file name of our entry inside the autostart folder.
inline constexpr const char* kAutostartFileName = "tessavo-varenth.desktop";

// What the entry starts: the installed link <prefix>/bin/tessavo when the
// running executable is the installed one (<prefix>/lib/tessavo-varenth/
// tessavo), so that the entry survives an upgrade; otherwise the running
// executable itself (a build folder).
std::filesystem::path LaunchPath(const std::filesystem::path& executable);

// The entry's text for a program at `program` (absolute). The path is
// quoted for the Exec key as desktop entries require.
std::string AutostartEntry(const std::filesystem::path& program);

bool AutostartEntryExists(const std::filesystem::path& folder);

// Writes (enable) or removes (disable) the entry in `folder`, creating the
// folder when needed. Returns a reason the user can read when it failed.
std::optional<std::string> SetAutostart(const std::filesystem::path& folder, bool enable,
                                        const std::filesystem::path& program);

}  // namespace process
