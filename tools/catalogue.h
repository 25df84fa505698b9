#pragma once
// The two catalogues of ready-made messages: Zad&Adi pictures (emoticon grids
// and text art) and greetings grouped by occasion. Both are built from data
// compiled into the program, once, on first use; the tables are constant
// afterwards and may be read from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Texts are UTF-8 with every line ended by "\r\n", as they are sent.
struct FunArtEntry {
  std::string name;
  std::string text;
};

struct GreetingCategory {
  std::string name;
  std::vector<std::string> texts;
};

const std::vector<FunArtEntry>& FunArtCatalogue();
const std::vector<GreetingCategory>& GreetingCatalogue();

// The same, decoded for the window.
std::vector<std::wstring> FunArtNames();
// Null for an index outside the catalogue.
std::optional<std::wstring> FunArtText(long index);

std::vector<std::wstring> GreetingCategoryNames();
// The greeting picker's items for the category named exactly `category`, or
// null when no category has that name.
std::optional<std::vector<std::wstring>> GreetingChoiceItems(std::wstring_view category);
// Null for an unknown category or an index outside it.
std::optional<std::wstring> GreetingText(std::wstring_view category, long index);

// How the greeting picker lists a text: its first line followed by "...". A
// text with no "\r", or with one at its very start, is listed whole.
std::wstring GreetingChoiceItem(std::wstring_view text);

}  // namespace tools
