/*
 * Serves the two compiled-in catalogues to the window as wide text. Each catalogue is parsed once
 * by ParseCatalogue into a function-local static, whose initialisation C++ runs once even when the
 * first calls are concurrent. The other functions read those tables and decode their UTF-8.
 * Greeting lookups go by category name through FindCategory, then by an index checked with
 * InRange; a miss or a bad index gives an empty optional.
 */
#include "tools/catalogue.h"

#include "text/text_codec.h"
#include "tools/catalogue_format.h"

namespace tools {

// Defined by the sources generated from data/catalogue at build time.
std::string_view FunArtFile();
std::string_view GreetingFile();

namespace {

const GreetingCategory* FindCategory(std::wstring_view name) {
  // The comparison is on UTF-8 bytes, so only an exact code-point match counts, and the first
  // category with that name wins.
  const std::string utf8 = text::ToUtf8(name);
  for (const GreetingCategory& category : GreetingCatalogue())
    if (category.name == utf8) return &category;
  return nullptr;
}

template <class Table>
bool InRange(const Table& table, long index) {
  // A negative index fails the first test, so the cast only ever sees values from 0 up.
  return index >= 0 && static_cast<unsigned long>(index) < table.size();
}

}  // namespace

const std::vector<FunArtEntry>& FunArtCatalogue() {
  static const std::vector<FunArtEntry> entries = [] {
    std::vector<FunArtEntry> built;
    // Only the first text of each section is kept, and a section with no texts gets an empty one.
    for (CatalogueSection& section : ParseCatalogue(FunArtFile()))
      built.push_back(
          {std::move(section.name), section.texts.empty() ? std::string() : section.texts.front()});
    return built;
  }();
  return entries;
}

const std::vector<GreetingCategory>& GreetingCatalogue() {
  static const std::vector<GreetingCategory> categories = [] {
    std::vector<GreetingCategory> built;
    for (CatalogueSection& section : ParseCatalogue(GreetingFile()))
      built.push_back({std::move(section.name), std::move(section.texts)});
    return built;
  }();
  return categories;
}

std::vector<std::wstring> FunArtNames() {
  std::vector<std::wstring> names;
  for (const FunArtEntry& entry : FunArtCatalogue()) names.push_back(text::FromUtf8(entry.name));
  return names;
}

std::optional<std::wstring> FunArtText(long index) {
  const auto& entries = FunArtCatalogue();
  if (!InRange(entries, index)) return std::nullopt;
  return text::FromUtf8(entries[static_cast<std::size_t>(index)].text);
}

std::vector<std::wstring> GreetingCategoryNames() {
  std::vector<std::wstring> names;
  for (const GreetingCategory& category : GreetingCatalogue()) names.push_back(text::FromUtf8(category.name));
  return names;
}

std::optional<std::vector<std::wstring>> GreetingChoiceItems(std::wstring_view name) {
  const GreetingCategory* category = FindCategory(name);
  if (category == nullptr) return std::nullopt;
  std::vector<std::wstring> items;
  for (const std::string& text : category->texts) items.push_back(GreetingChoiceItem(text::FromUtf8(text)));
  return items;
}

std::optional<std::wstring> GreetingText(std::wstring_view name, long index) {
  const GreetingCategory* category = FindCategory(name);
  if (category == nullptr || !InRange(category->texts, index)) return std::nullopt;
  return text::FromUtf8(category->texts[static_cast<std::size_t>(index)]);
}

std::wstring GreetingChoiceItem(std::wstring_view text) {
  // "Happy day\r\nto you\r\n" is listed as "Happy day...". Catalogue texts end every line with
  // "\r\n", so a one-line text also gets "...".
  const std::size_t lineEnd = text.find(L'\r');
  if (lineEnd == std::wstring_view::npos || lineEnd == 0) return std::wstring(text);
  return std::wstring(text.substr(0, lineEnd)) + L"...";
}

}  // namespace tools
