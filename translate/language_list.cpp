/*
 * Turns the language list files into entries. A file is read whole and decoded, split into lines
 * and comma-separated fields, and each line of three or more fields becomes one entry. Service
 * files switch between the source and target lists at marker lines, while the incoming list is a
 * single list. A file that is a directory or cannot be read gives nothing, not an empty list.
 */
#include "translate/language_list.h"

#include <fstream>
#include <iterator>

#include "settings/text_util.h"
#include "text/text_codec.h"

namespace translate {
namespace {

// Calls `line` with the fields of every line that has any. Lines end at LF,
// CR LF or a lone CR.
template <typename LineFn>
void ForEachLine(std::wstring_view text, LineFn line) {
  std::size_t start = 0;
  while (start < text.size()) {
    // A lone CR, a lone LF or the CR of a CR LF ends the line here; the LF of a pair is skipped at
    // the end of the loop.
    std::size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) end = text.size();
    std::vector<std::wstring_view> fields;
    // Only trailing blanks are trimmed, so " en" keeps its leading space and will not equal "en".
    for (std::wstring_view piece : settings::Split(text.substr(start, end - start), L',')) {
      piece = settings::TrimTrailing(piece);
      if (!piece.empty()) fields.push_back(piece);
    }
    // Blank lines and lines of only commas give no fields, so the callback never sees an empty
    // vector; the callers index fields[0] relying on that.
    if (!fields.empty()) line(fields);
    start = end + 1;
    if (end < text.size() && text[end] == L'\r' && start < text.size() && text[start] == L'\n') ++start;
  }
}

void AddEntry(const std::vector<std::wstring_view>& fields, std::vector<LanguageEntry>& list) {
  if (fields.size() < 3) return;
  // The file order is name, code, flag; the entry order is code, name, flag. For example,
  // "English,en,gb" gives code "en" and name "English".
  list.push_back({std::wstring(fields[1]), std::wstring(fields[0]), std::wstring(fields[2])});
}

std::optional<std::wstring> ReadTextFile(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() counts as a failure here: reading to the end always sets eof and fail.
  if (in.bad()) return std::nullopt;
  return text::DecodeTextFile(bytes);
}

}  // namespace

LanguageLists ParseLanguageLists(std::wstring_view text) {
  LanguageLists lists;
  // Lines before any marker go to the sources.
  std::vector<LanguageEntry>* section = &lists.sources;
  ForEachLine(text, [&](const std::vector<std::wstring_view>& fields) {
    if (fields[0] == L"INPUT:") {
      section = &lists.sources;
    } else if (fields[0] == L"OUTPUT:") {
      section = &lists.targets;
    } else {
      AddEntry(fields, *section);
    }
  });
  return lists;
}

std::vector<LanguageEntry> ParseIncomingLanguages(std::wstring_view text) {
  std::vector<LanguageEntry> list;
  ForEachLine(text, [&](const std::vector<std::wstring_view>& fields) { AddEntry(fields, list); });
  return list;
}

std::optional<LanguageLists> LoadLanguageList(const std::filesystem::path& file) {
  auto text = ReadTextFile(file);
  if (!text) return std::nullopt;
  return ParseLanguageLists(*text);
}

std::optional<std::vector<LanguageEntry>> LoadIncomingLanguages(const std::filesystem::path& file) {
  auto text = ReadTextFile(file);
  if (!text) return std::nullopt;
  return ParseIncomingLanguages(*text);
}

std::optional<std::size_t> FindLastByCode(std::span<const LanguageEntry> entries, std::wstring_view code) {
  // Counting down makes the first match the last entry; "i-- > 0" tests before decrementing, so
  // index 0 is checked and the unsigned index never wraps.
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (entries[i].code == code) return i;
  }
  return std::nullopt;
}

}  // namespace translate
