#pragma once
// The text format of the catalogue files. A line "@@@ Name" starts a section;
// a line "~~~" separates the texts of one section. Every line of a text is
// given a CR LF end, the line end the chat client expects; a file saved with
// CR LF reads the same as one saved with LF. Empty lines at the start and end
// of a text are dropped (lines of spaces are kept: they are part of a
// picture). Lines before the first section are a comment.

#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CatalogueSection {
  std::string name;                // UTF-8
  std::vector<std::string> texts;  // UTF-8, lines ended by "\r\n"; never empty texts
};

std::vector<CatalogueSection> ParseCatalogue(std::string_view file);

}  // namespace tools
