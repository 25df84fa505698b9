#pragma once
// Interface texts in the user's language: the numbered texts of one language
// file, the list of language files, the automatic choice from the desktop's
// language, and the desktop's language code.
//
// A language file is "<language dir>/<Name>.txt": one text per line, numbered
// from 0; lines end at LF, CR LF or a lone CR; blanks around a line are
// dropped; the two characters "\n" stand for a line break.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

inline constexpr std::wstring_view kMissingTranslation = L"MISSING TRANSLATION";
inline constexpr std::wstring_view kAutoDetect = L"AUTO DETECT";
// Loaded when "AUTO DETECT" is chosen and no file matches the desktop's language.
inline constexpr std::wstring_view kFallbackLanguage = L"English";

// Files larger than this are not language files; they load as an empty table.
inline constexpr std::uintmax_t kMaxLanguageFileBytes = 4u << 20;
// Longer lines are cut here: a label of megabytes would stall the toolkit's
// layout for seconds and is never a real translation.
inline constexpr std::size_t kMaxInterfaceTextLength = 4096;

// The texts of a language file's contents, in line order.
std::vector<std::wstring> ParseInterfaceTexts(std::wstring_view contents);

// The texts of the loaded language file. The front-end owns one and hands it
// to whatever shows interface texts; nothing holds one for the whole process.
// Every text is missing until a file is loaded.
class InterfaceTexts {
 public:
  InterfaceTexts() = default;
  InterfaceTexts(const InterfaceTexts&) = delete;
  InterfaceTexts& operator=(const InterfaceTexts&) = delete;

  // Replaces the table with the texts of `languageDir`/`name`.txt. The table
  // is emptied first, so a missing or unreadable file leaves every text
  // missing. Returns whether the file was read.
  bool Load(const std::filesystem::path& languageDir, std::wstring_view name);

  // Text `n` of the table, or "MISSING TRANSLATION" when the table has no
  // such entry. Safe to call from any thread, also while another loads.
  std::wstring Text(int n) const;

 private:
  mutable std::mutex mutex_;         // guards texts_
  std::vector<std::wstring> texts_;  // the loaded language file's texts, in line order
};

// Line numbers of the texts that code uses by themselves (labels are relabelled
// from a table). Line numbers are fixed by the shipped language files.
namespace text {
inline constexpr int kNoNarrator = 22;         // "No narrator (speech off)"
inline constexpr int kSelectItemFirst = 49;    // "Please select an item in the list first."
inline constexpr int kLatestVersion = 51;      // "You are using the latest version."
inline constexpr int kVersionAvailable = 52;   // "Version %s is available. ..." (one %s)
inline constexpr int kUpdateCheckFailed = 53;  // "The update check failed. ..."
}  // namespace text

// The choices of "Interface Language :".
struct InterfaceLanguageList {
  std::vector<std::wstring> names;  // names[0] is "AUTO DETECT", then the files by code point
  int autoIndex = -1;               // entry of the desktop's language, -1 when none
};

// Lists the "*.txt" files of `languageDir` (a missing folder lists none).
// `desktopLanguageName` is the desktop language's English name ("German"); the
// last entry equal to it ignoring case becomes `autoIndex`.
InterfaceLanguageList ScanInterfaceLanguages(const std::filesystem::path& languageDir,
                                             std::wstring_view desktopLanguageName);

// Index of the last entry equal to `wanted` ignoring case; 0 (automatic) when none.
int FindInterfaceLanguage(const InterfaceLanguageList& list, std::wstring_view wanted);

struct InterfaceLanguageChoice {
  std::wstring language;      // the file to load
  std::wstring menuLanguage;  // the value the "MenuLanguage" setting takes
};

// What selecting entry `selected` of `list` means. Entry 0, and any index the
// list does not hold, is the automatic choice.
InterfaceLanguageChoice ChooseInterfaceLanguage(const InterfaceLanguageList& list, int selected);

// The short language code of a canonical locale name: "de_DE" gives "de"; a
// name without "_" past its first character is kept whole; an empty name gives "en".
std::wstring LanguageCodeFromLocaleName(std::wstring_view canonicalName);

// The desktop's locale name from LC_ALL, LC_MESSAGES or LANG (the first one set),
// without codeset or modifier: "de_DE.UTF-8" gives "de_DE". Empty for "C",
// "POSIX" or when none is set.
std::wstring LocaleNameFromEnvironment();

}  // namespace settings
