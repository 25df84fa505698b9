#pragma once
// Apertium's mode files: a mode's name says which languages it translates, and
// its one line is a shell pipeline of the stages. We run the stages ourselves,
// without a shell, so only the plain part of the shell language is accepted.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace offline {

// The stages of a mode line, each an argument vector ready to start: words
// split like the shell does ('…' and "…" quoting, a backslash outside quotes),
// stages split on unquoted '|', "-z" put right after each program (so every
// stage flushes at each '\0' and the pipeline can stay alive between messages),
// "$1" (the generator's mode) replaced by "-g", which keeps the marks on
// unknown words, and "$2" (extra tagger options) dropped. Nothing when the line
// asks for more of the shell than that — redirections, ';', '&', command or
// variable substitution, globs, comments, an empty stage — since we would not
// run what it says.
std::optional<std::vector<std::vector<std::string>>> ParseModeLine(std::string_view line);

// A mode file's stages as ParseModeLine gives them; nothing when the file
// cannot be read, is too long to be a mode file or its line is unusable.
std::optional<std::vector<std::vector<std::string>>> ReadModeFile(const std::filesystem::path& file);

// The two languages of a mode's name ("eng-spa", "eo-en", "spa-eng_US"), in the
// program's codes, and whether either side names a variant after '_'. Nothing
// when the name is not of that form or the table does not know a language.
struct ModeLanguages {
  std::wstring from;
  std::wstring to;
  bool variant = false;
};
std::optional<ModeLanguages> ParseModeName(std::string_view name);

}  // namespace offline
