/*
 * Keeps the table of service rows and answers lookups on it: a stored number is range-checked into
 * a Translator, which indexes the table, and code and flag tables are scanned row by row, the
 * first matching row winning.
 */
#include "translate/services.h"

#include <algorithm>
#include <array>

#include "translate/service_rows.h"

namespace translate {
namespace {

// The value for `key` in a table; `fallback` when it has no such row.
std::wstring_view Lookup(std::span<const LanguagePair> table, std::wstring_view key,
                         std::wstring_view fallback) {
  for (const LanguagePair& row : table) {
    if (row.first == key) return row.second;
  }
  return fallback;
}

}  // namespace

// Made once, on the first call; every later span views the same array.
std::span<const Service> Services() {
  // Indexed by the stored number: row i is the service numbered i.
  static const std::array<Service, 7> table{
      detail::GoogleService(), detail::BabylonService(), detail::BingService(),     detail::SysTranService(),
      detail::PromtService(),  detail::YandexService(),  detail::ApertiumService(),
  };
  return table;
}

std::optional<Translator> TranslatorFrom(int stored) {
  // The bounds come from the table: 7 or -1 gives nothing, 6 gives kApertium.
  if (stored < 0 || static_cast<std::size_t>(stored) >= Services().size()) return std::nullopt;
  return static_cast<Translator>(stored);
}

// The index is not checked: the translator must be one of the seven enumerators.
const Service& ServiceFor(Translator translator) { return Services()[static_cast<std::size_t>(translator)]; }

const Service* FindService(int stored) {
  const std::optional<Translator> translator = TranslatorFrom(stored);
  return translator ? &ServiceFor(*translator) : nullptr;
}

std::wstring MapTargetCode(Translator translator, std::wstring_view code) {
  const Service& service = ServiceFor(translator);
  // With an empty unknownCode, an unlisted "xx" comes back as "xx".
  const std::wstring_view fallback = service.unknownCode.empty() ? code : service.unknownCode;
  return std::wstring(Lookup(service.codeMap, code, fallback));
}

std::wstring_view FlagCode(Translator translator, std::wstring_view target) {
  return Lookup(ServiceFor(translator).flags, target, L"");
}

std::vector<std::wstring_view> AllFlagCodes() {
  std::vector<std::wstring_view> codes;
  for (const Service& service : Services()) {
    for (const LanguagePair& row : service.flags) {
      // Empty flags are skipped; a code that several services share keeps its first place in table
      // order.
      if (!row.second.empty() && std::find(codes.begin(), codes.end(), row.second) == codes.end())
        codes.push_back(row.second);
    }
  }
  return codes;
}

}  // namespace translate
