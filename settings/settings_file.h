#pragma once
// The settings file "TessavoVarenth.ini": one "Key=value" line per setting.

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace settings {

inline constexpr std::string_view kSettingsFileName = "TessavoVarenth.ini";

// `configDir` is the user's configuration folder (the home folder on Linux);
// the settings live in its "TessavoVarenth" subfolder.
std::filesystem::path SettingsFolder(const std::filesystem::path& configDir);

// Assigns every recognised "Key=value" line of `text` to `settings`: exact,
// case-sensitive keys, the last occurrence winning, unknown keys and lines
// without "=" ignored, integers that do not parse leaving the value as it was.
void ParseSettingsText(std::wstring_view text, Settings& settings);

// The whole file: all keys in their fixed order, one per line, each line ended
// by LF. Passwords are scrambled; CR and LF are dropped from values so that a
// value can never break its line or smuggle in another key.
std::wstring FormatSettingsText(const Settings& settings);

// Reads `settingsFolder`/TessavoVarenth.ini into `settings` when it exists and
// returns the file's path. Unreadable or undecodable content loads what it can.
std::filesystem::path LoadSettings(const std::filesystem::path& settingsFolder, Settings& settings);

// Writes the file to a temporary file beside `file` (mode 0600: it holds
// passwords) and renames it over `file`. On any failure the previous file is
// left untouched and false is returned.
bool SaveSettings(const std::filesystem::path& file, const Settings& settings);

// The scrambled form of a password (Base64 applied three times to its UTF-8
// bytes) and its reverse.
std::wstring ScramblePassword(std::wstring_view password);
std::wstring UnscramblePassword(std::wstring_view scrambled);

}  // namespace settings
