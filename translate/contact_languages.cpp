/*
 * Holds the fixed per-contact language choices, each a code and its shown name, in display order,
 * and looks names up by code. ContactLanguages hands out the whole table as a span over static
 * storage. ContactLanguageName scans it for an exact, case-sensitive code match and falls back to
 * the code itself. The first row, "00" with "DISABLED", is the choice that turns translation off
 * for a contact.
 */
#include "translate/contact_languages.h"

#include <array>

namespace translate {
namespace {

// The names are kept exactly as users have always seen them (including
// "Guarati"); the Chinese codes are lower case on purpose, so the per-service
// target maps, which expect "zh-Hans"/"zh-Hant", do not rewrite them.
constexpr std::array<ContactLanguage, 74> kContactLanguages{{
    {L"00", L"DISABLED"},
    {L"af", L"Afrikaans"},
    {L"sq", L"Albanian"},
    {L"ar", L"Arabic"},
    {L"hy", L"Armenian"},
    {L"az", L"Azerbaijani"},
    {L"eu", L"Basque"},
    {L"be", L"Belarusian"},
    {L"bn", L"Bengali"},
    {L"bs", L"Bosnian"},
    {L"bg", L"Bulgarian"},
    {L"ca", L"Catalan"},
    {L"ceb", L"Cebuano"},
    {L"zh-hans", L"Chinese Simplified"},
    {L"zh-hant", L"Chinese Traditional"},
    {L"hr", L"Croatian"},
    {L"cs", L"Czech"},
    {L"da", L"Danish"},
    {L"nl", L"Dutch"},
    {L"en", L"English"},
    {L"eo", L"Esperanto"},
    {L"et", L"Estonian"},
    {L"tl", L"Filipino"},
    {L"fi", L"Finnish"},
    {L"fr", L"French"},
    {L"gl", L"Galician"},
    {L"ka", L"Georgian"},
    {L"de", L"German"},
    {L"el", L"Greek"},
    {L"gu", L"Guarati"},
    {L"ht", L"Haitian"},
    {L"iw", L"Hebrew"},
    {L"hi", L"Hindi"},
    {L"hmn", L"Hmong"},
    {L"hu", L"Hungarian"},
    {L"is", L"Icelandic"},
    {L"id", L"Indonesian"},
    {L"ga", L"Irish"},
    {L"it", L"Italian"},
    {L"ja", L"Japanese"},
    {L"jw", L"Javanese"},
    {L"kn", L"Kannada"},
    {L"km", L"Khmer"},
    {L"ko", L"Korean"},
    {L"lo", L"Lao"},
    {L"la", L"Latin"},
    {L"lv", L"Latvian"},
    {L"lt", L"Lithuanian"},
    {L"mk", L"Macedonian"},
    {L"mr", L"Marathi"},
    {L"ms", L"Malay"},
    {L"mt", L"Maltese"},
    {L"no", L"Norwegian"},
    {L"ps", L"Pashto"},
    {L"fa", L"Persian"},
    {L"pl", L"Polish"},
    {L"pt", L"Portuguese"},
    {L"ro", L"Romanian"},
    {L"ru", L"Russian"},
    {L"sr", L"Serbian"},
    {L"sk", L"Slovak"},
    {L"sl", L"Slovenian"},
    {L"es", L"Spanish"},
    {L"sw", L"Swahili"},
    {L"sv", L"Swedish"},
    {L"ta", L"Tamil"},
    {L"te", L"Telugu"},
    {L"th", L"Thai"},
    {L"tr", L"Turkish"},
    {L"uk", L"Ukrainian"},
    {L"ur", L"Urdu"},
    {L"vi", L"Vietnamese"},
    {L"cy", L"Welsh"},
    {L"yi", L"Yiddish"},
}};

}  // namespace

// The span views the constexpr array itself, so it stays valid for the life of the program.
std::span<const ContactLanguage> ContactLanguages() { return kContactLanguages; }

// Linear scan over the rows with an exact comparison: "zh-hans" gives "Chinese Simplified", while
// "zh-Hans" finds no row and comes back as "zh-Hans".
std::wstring_view ContactLanguageName(std::wstring_view code) {
  for (const ContactLanguage& row : kContactLanguages) {
    if (row.code == code) return row.name;
  }
  // On a miss the returned view points into the caller's argument and lives only as long as that
  // does.
  return code;
}

}  // namespace translate
