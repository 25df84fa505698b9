/*
 * Loads one language file's numbered texts into InterfaceTexts, lists the language files of a
 * folder, maps a list selection to the file to load and the value to store, and derives the
 * desktop's language from locale environment variables. Load empties the table under the mutex,
 * then reads and parses with no lock held and swaps the result in, so Text sees either an empty
 * table or the complete new one. ScanInterfaceLanguages puts the automatic entry at index 0;
 * ChooseInterfaceLanguage resolves that entry through autoIndex.
 */
#include "settings/localisation.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <mutex>
#include <system_error>

#include "settings/text_util.h"
#include "text/text_codec.h"

namespace settings {
namespace {

// Blanks go from both ends; IsBlank decides what counts as a blank.
std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimTrailing(text);
}

std::wstring ExpandLineBreaks(std::wstring_view line) {
  std::wstring text;
  text.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Only a backslash followed by 'n' becomes a break; a lone trailing backslash stays. Example:
    // the four characters a, backslash, n, b give "a", LF, "b".
    if (line[i] == L'\\' && i + 1 < line.size() && line[i + 1] == L'n') {
      text += L'\n';
      ++i;
    } else {
      text += line[i];
    }
  }
  return text;
}

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  // The four-iterator std::equal is false when the lengths differ, so a prefix never matches.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
  });
}

// A language name is a bare file name; anything that could reach outside the
// language folder is no language.
bool IsPlainName(std::wstring_view name) {
  // Example: "German" passes; "../x", "a/b", "." and ".." are refused.
  return !name.empty() && name.find_first_of(L"/\\") == std::wstring_view::npos &&
         name.find(L'\0') == std::wstring_view::npos && name != L"." && name != L"..";
}

bool ReadSmallFile(const std::filesystem::path& file, std::string& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  const auto size = std::filesystem::file_size(file, error);
  // A missing file already fails the is_regular_file check; here a size error or a file over
  // kMaxLanguageFileBytes is refused.
  if (error || size > kMaxLanguageFileBytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // Shrinking to gcount keeps a short read, such as a file that shrank after the size check, from
  // leaving zero bytes at the end.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

}  // namespace

std::vector<std::wstring> ParseInterfaceTexts(std::wstring_view contents) {
  std::vector<std::wstring> texts;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) end = contents.size();
    std::wstring_view line = Trim(contents.substr(start, end - start));
    // An empty line still adds an empty text, which keeps every text at its line's number. The cut
    // comes before the expansion, which only shortens, so no text exceeds kMaxInterfaceTextLength.
    texts.push_back(ExpandLineBreaks(line.substr(0, kMaxInterfaceTextLength)));
    // CR LF is one break; a lone CR or LF is one break each. Example: "a\r\nb" gives "a", "b";
    // "a\n\nb" gives "a", "", "b"; a final break adds no empty text.
    if (end < contents.size() && contents[end] == L'\r' && end + 1 < contents.size() &&
        contents[end + 1] == L'\n')
      ++end;
    start = end + 1;
  }
  return texts;
}

bool InterfaceTexts::Load(const std::filesystem::path& languageDir, std::wstring_view name) {
  {
    std::lock_guard lock(mutex_);
    // Cleared first, so every failure return below leaves all texts missing.
    texts_.clear();
  }
  if (!IsPlainName(name)) return false;
  std::string bytes;
  // The file name is the name's UTF-8 bytes with ".txt" added.
  if (!ReadSmallFile(languageDir / (::text::ToUtf8(name) + ".txt"), bytes)) return false;
  std::vector<std::wstring> texts = ParseInterfaceTexts(::text::DecodeTextFile(bytes));
  std::lock_guard lock(mutex_);
  texts_ = std::move(texts);
  return true;
}

std::wstring InterfaceTexts::Text(int n) const {
  std::lock_guard lock(mutex_);
  // Negative and past-the-end numbers both give the missing text.
  if (n < 0 || static_cast<std::size_t>(n) >= texts_.size()) return std::wstring(kMissingTranslation);
  return texts_[static_cast<std::size_t>(n)];
}

InterfaceLanguageList ScanInterfaceLanguages(const std::filesystem::path& languageDir,
                                             std::wstring_view desktopLanguageName) {
  InterfaceLanguageList list;
  std::error_code error;
  // A missing folder sets `error` in the constructor, so the loop never runs; an increment error
  // ends it early.
  for (std::filesystem::directory_iterator it(languageDir, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code typeError;
    const std::filesystem::path& file = it->path();
    // If the type check fails, is_regular_file returns false and the file is skipped.
    if (file.extension() != ".txt" || !it->is_regular_file(typeError)) continue;
    const std::string stem = file.stem().string();
    // A name that is not UTF-8 could not be shown or opened again by name.
    if (stem.empty() || !::text::IsValidUtf8(stem)) continue;
    list.names.push_back(::text::FromUtf8(stem));
  }
  // Plain code-point order: upper case before lower case, so "Zulu" < "english".
  std::sort(list.names.begin(), list.names.end());
  list.names.insert(list.names.begin(), std::wstring(kAutoDetect));
  for (std::size_t i = 0; i < list.names.size(); ++i)
    if (EqualsIgnoringCase(list.names[i], desktopLanguageName)) list.autoIndex = static_cast<int>(i);
  return list;
}

int FindInterfaceLanguage(const InterfaceLanguageList& list, std::wstring_view wanted) {
  // Starts at 0 so an unknown name falls back to the automatic entry.
  int found = 0;
  for (std::size_t i = 0; i < list.names.size(); ++i)
    if (EqualsIgnoringCase(list.names[i], wanted)) found = static_cast<int>(i);
  return found;
}

InterfaceLanguageChoice ChooseInterfaceLanguage(const InterfaceLanguageList& list, int selected) {
  // Example: selecting 3 where names[3] is "German" gives language and menu value "German"; 0 or
  // an out-of-range index goes to the automatic branch.
  if (selected > 0 && static_cast<std::size_t>(selected) < list.names.size()) {
    const std::wstring& name = list.names[static_cast<std::size_t>(selected)];
    return {name, name};
  }
  std::wstring language(kFallbackLanguage);
  if (list.autoIndex >= 0 && static_cast<std::size_t>(list.autoIndex) < list.names.size())
    language = list.names[static_cast<std::size_t>(list.autoIndex)];
  // Automatic: the desktop's file when autoIndex names one, else English; the stored value is
  // always "AUTO DETECT".
  return {std::move(language), std::wstring(kAutoDetect)};
}

std::wstring LanguageCodeFromLocaleName(std::wstring_view canonicalName) {
  if (canonicalName.empty()) return L"en";
  const std::size_t underscore = canonicalName.find(L'_');
  // Example: "de_DE" gives "de"; "_DE" (underscore first) and "de" are kept whole.
  if (underscore != std::wstring_view::npos && underscore > 0)
    canonicalName = canonicalName.substr(0, underscore);
  return std::wstring(canonicalName);
}

std::wstring LocaleNameFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string_view name(value);
    // Example: "de_DE.UTF-8" gives "de_DE" and "sr_RS@latin" gives "sr_RS"; with neither character
    // the name is kept whole.
    name = name.substr(0, name.find_first_of(".@"));
    // The first non-empty variable decides: a "C" in LC_ALL returns empty without looking at LANG.
    if (name == "C" || name == "POSIX") return {};
    return ::text::FromUtf8(name);
  }
  return {};
}

}  // namespace settings
