#include "offline/mode_file.h"

#include <algorithm>
#include <fstream>

#include "offline/apertium.h"

namespace offline {
namespace {

// Outside quotes these mean something to the shell that we do not do:
// redirection, sequencing, background jobs, substitution, grouping, globbing,
// tilde expansion and comments.
// A mode file is one line; anything this long is not one.
constexpr std::size_t kMaxModeFile = 64 * 1024;

constexpr std::string_view kShellSpecial = ";&<>`$(){}*?[]~#!\n\r";

struct Word {
  std::string text;
  bool quoted = false;  // any part of it was quoted: "$1" in quotes is not the placeholder
};

}  // namespace

std::optional<std::vector<std::vector<std::string>>> ParseModeLine(std::string_view line) {
  // One line; a trailing line break (or several) is only the file's end.
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // A NUL, quoted or not, would silently cut an argument when the stage starts.
  if (line.find('\0') != std::string_view::npos) return std::nullopt;

  std::vector<std::vector<Word>> stages(1);
  Word word;
  bool inWord = false;
  auto endWord = [&] {
    if (inWord) stages.back().push_back(std::move(word));
    word = Word{};
    inWord = false;
  };
  // Returns the word being built, starting one when none is.
  auto current = [&]() -> Word& {
    inWord = true;
    return word;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      endWord();
    } else if (c == '|') {
      endWord();
      stages.emplace_back();
    } else if (c == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      current().text.append(line.substr(i + 1, close - i - 1));
      word.quoted = true;
      i = close;
    } else if (c == '"') {
      current().quoted = true;
      for (++i;; ++i) {
        if (i >= line.size()) return std::nullopt;
        const char inner = line[i];
        if (inner == '"') break;
        // Substitution works inside double quotes too; a backslash there has
        // rules of its own that no mode file needs.
        if (inner == '$' || inner == '`' || inner == '\\') return std::nullopt;
        word.text.push_back(inner);
      }
    } else if (c == '\\') {
      if (i + 1 >= line.size() || line[i + 1] == '\n') return std::nullopt;
      current().text.push_back(line[++i]);
    } else if (c == '$' && !inWord && i + 1 < line.size() && (line[i + 1] == '1' || line[i + 1] == '2') &&
               (i + 2 == line.size() || line[i + 2] == ' ' || line[i + 2] == '\t' || line[i + 2] == '|')) {
      current().text = line.substr(i, 2);
      ++i;
    } else if (kShellSpecial.find(c) != std::string_view::npos || c == '\0') {
      return std::nullopt;
    } else {
      current().text.push_back(c);
    }
  }
  endWord();

  std::vector<std::vector<std::string>> result;
  for (const std::vector<Word>& stage : stages) {
    if (stage.empty() || stage.front().text.empty()) return std::nullopt;
    std::vector<std::string> argv{stage.front().text};
    // Without "-z" a stage would wait for the end of its input before answering.
    const bool flushes = std::any_of(stage.begin() + 1, stage.end(),
                                     [](const Word& w) { return !w.quoted && w.text == "-z"; });
    if (!flushes) argv.push_back("-z");
    for (auto it = stage.begin() + 1; it != stage.end(); ++it) {
      if (!it->quoted && it->text == "$1")
        argv.push_back("-g");
      else if (!it->quoted && it->text == "$2")
        continue;
      else
        argv.push_back(it->text);
    }
    result.push_back(std::move(argv));
  }
  return result;
}

std::optional<std::vector<std::vector<std::string>>> ReadModeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kMaxModeFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxModeFile) return std::nullopt;
  return ParseModeLine(text);
}

std::optional<ModeLanguages> ParseModeName(std::string_view name) {
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || name.find('-', dash + 1) != std::string_view::npos)
    return std::nullopt;
  ModeLanguages languages;
  auto side = [&](std::string_view part, std::wstring& code) {
    const std::size_t underscore = part.find('_');
    if (underscore != std::string_view::npos) {
      if (underscore + 1 == part.size()) return false;
      languages.variant = true;
      part = part.substr(0, underscore);
    }
    code = ProgramCode(part);
    return !code.empty();
  };
  if (!side(name.substr(0, dash), languages.from) || !side(name.substr(dash + 1), languages.to))
    return std::nullopt;
  if (languages.from == languages.to) return std::nullopt;
  return languages;
}

}  // namespace offline
