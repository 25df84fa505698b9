#pragma once
// The language list files beside the program: one entry per line,
// "name,code,flag code"; the service files split sources ("INPUT:") from
// targets ("OUTPUT:").

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace translate {

struct LanguageEntry {
  std::wstring code;      // stored in the settings, sent after the service's map
  std::wstring name;      // shown in the picker
  std::wstring flagCode;  // names "flags/<flagCode>.bmp"; "AUTO" for automatic entries
};

struct LanguageLists {
  std::vector<LanguageEntry> sources;
  std::vector<LanguageEntry> targets;  // empty for SysTran: its sources are pairs
};

// Parses a service file's text. Fields are cut at every ",", lose their
// trailing blanks, and empty ones are dropped; lines before the first marker
// are sources. A line with fewer than three fields is no entry; fields after
// the third are ignored.
LanguageLists ParseLanguageLists(std::wstring_view text);
// Parses "incoming.dat": one list, no section markers.
std::vector<LanguageEntry> ParseIncomingLanguages(std::wstring_view text);

// Reads a file with its encoding detected (byte-order mark, UTF-8, else
// Latin-1). Nothing when it cannot be read: the caller keeps what it had.
std::optional<LanguageLists> LoadLanguageList(const std::filesystem::path& file);
std::optional<std::vector<LanguageEntry>> LoadIncomingLanguages(const std::filesystem::path& file);

// The index of the last entry with this code: when a code is listed twice the
// later entry wins.
std::optional<std::size_t> FindLastByCode(std::span<const LanguageEntry> entries, std::wstring_view code);

}  // namespace translate
