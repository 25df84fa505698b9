#pragma once
// The fixed language choices offered for a contact (code, shown name). The
// codes are what the per-contact language list stores.

#include <span>
#include <string_view>

namespace translate {

struct ContactLanguage {
  std::wstring_view code;
  std::wstring_view name;
};

// All 74 rows in display order; the first is {"00", "DISABLED"}.
std::span<const ContactLanguage> ContactLanguages();

// The name shown for `code`, or `code` itself when the table has no such row.
std::wstring_view ContactLanguageName(std::wstring_view code);

}  // namespace translate
