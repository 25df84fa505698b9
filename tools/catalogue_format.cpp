/*
 * Splits a catalogue file into named sections of texts, line by line. ParseCatalogue sorts each
 * line into a section mark, a separator or text, and feeds the text lines to one TextBuilder. That
 * builder is flushed into the latest section when a mark, a separator or the end of the file
 * closes the text.
 */
#include "tools/catalogue_format.h"

namespace tools {
namespace {

constexpr std::string_view kSectionMark = "@@@ ";
constexpr std::string_view kTextSeparator = "~~~";

// Collects the lines of one text and drops the empty ones at either end.
class TextBuilder {
 public:
  void Add(std::string_view line) {
    if (line.empty()) {
      // Empty lines before the first non-empty one are dropped. Later ones are only counted, so
      // trailing ones vanish at FinishInto: the lines "", "a", "", "b", "" give "a\r\n\r\nb\r\n".
      if (!text.empty()) ++pendingEmpty;
      return;
    }
    for (; pendingEmpty > 0; --pendingEmpty) text += "\r\n";
    text.append(line);
    text += "\r\n";
  }
  // Moves a non-empty text into `section` and starts afresh.
  void FinishInto(CatalogueSection* section) {
    if (section != nullptr && !text.empty()) section->texts.push_back(std::move(text));
    text.clear();
    pendingEmpty = 0;
  }

 private:
  std::string text;
  int pendingEmpty = 0;
};

}  // namespace

std::vector<CatalogueSection> ParseCatalogue(std::string_view file) {
  std::vector<CatalogueSection> sections;
  TextBuilder text;
  while (!file.empty()) {
    const std::size_t end = file.find('\n');
    std::string_view line = file.substr(0, end);
    // A last line without "\n" is consumed whole, which ends the loop.
    file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Taken before the push_back below, which may reallocate; that branch does not use the pointer
    // afterwards.
    CatalogueSection* current = sections.empty() ? nullptr : &sections.back();
    if (line.starts_with(kSectionMark)) {
      text.FinishInto(current);
      sections.push_back({std::string(line.substr(kSectionMark.size())), {}});
    } else if (line == kTextSeparator) {
      text.FinishInto(current);
    } else if (current != nullptr) {
      text.Add(line);
    }
  }
  text.FinishInto(sections.empty() ? nullptr : &sections.back());
  return sections;
}

}  // namespace tools
