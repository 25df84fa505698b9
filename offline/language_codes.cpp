// The one table between Apertium's language codes and the program's.
#include <array>
#include <string_view>

#include "offline/apertium.h"

namespace offline {
namespace {

struct Language {
  std::wstring_view code;     // the program's code, as in the language lists
  std::wstring_view name;     // English name, shown in the pickers
  std::string_view apertium;  // Apertium's codes for it, three-letter and older two-letter,
                              // separated by spaces
};

// Norwegian Bokmål is what the program's "no" has always meant; Nynorsk has no
// code of its own elsewhere in the program and keeps its ISO one. Apertium's
// Serbo-Croatian pairs ("hbs") are listed under Croatian.
constexpr std::array<Language, 71> kLanguages{{
    {L"af", L"Afrikaans", "afr af"},
    {L"sq", L"Albanian", "sqi sq"},
    {L"ar", L"Arabic", "ara ar"},
    {L"an", L"Aragonese", "arg an"},
    {L"hy", L"Armenian", "hye hy"},
    {L"ast", L"Asturian", "ast"},
    {L"az", L"Azerbaijani", "aze az"},
    {L"ba", L"Bashkir", "bak ba"},
    {L"eu", L"Basque", "eus eu"},
    {L"be", L"Belarusian", "bel be"},
    {L"bs", L"Bosnian", "bos bs"},
    {L"br", L"Breton", "bre br"},
    {L"bg", L"Bulgarian", "bul bg"},
    {L"ca", L"Catalan", "cat ca"},
    {L"cv", L"Chuvash", "chv cv"},
    {L"co", L"Corsican", "cos co"},
    {L"crh", L"Crimean Tatar", "crh"},
    {L"hr", L"Croatian", "hrv hbs hr sh"},
    {L"cs", L"Czech", "ces cs"},
    {L"da", L"Danish", "dan da"},
    {L"nl", L"Dutch", "nld nl"},
    {L"en", L"English", "eng en"},
    {L"eo", L"Esperanto", "epo eo"},
    {L"et", L"Estonian", "est et"},
    {L"fo", L"Faroese", "fao fo"},
    {L"fi", L"Finnish", "fin fi"},
    {L"fr", L"French", "fra fr"},
    {L"gl", L"Galician", "glg gl"},
    {L"ka", L"Georgian", "kat ka"},
    {L"de", L"German", "deu de"},
    {L"el", L"Greek", "ell el"},
    {L"iw", L"Hebrew", "heb he"},
    {L"hi", L"Hindi", "hin hi"},
    {L"hu", L"Hungarian", "hun hu"},
    {L"is", L"Icelandic", "isl is"},
    {L"id", L"Indonesian", "ind id"},
    {L"ga", L"Irish", "gle ga"},
    {L"it", L"Italian", "ita it"},
    {L"kk", L"Kazakh", "kaz kk"},
    {L"ky", L"Kyrgyz", "kir ky"},
    {L"la", L"Latin", "lat la"},
    {L"lv", L"Latvian", "lav lv"},
    {L"lt", L"Lithuanian", "lit lt"},
    {L"mk", L"Macedonian", "mkd mk"},
    {L"ms", L"Malay", "msa zlm ms"},
    {L"mt", L"Maltese", "mlt mt"},
    {L"se", L"Northern Sami", "sme se"},
    {L"no", L"Norwegian", "nob nb no"},
    {L"nn", L"Norwegian Nynorsk", "nno nn"},
    {L"oc", L"Occitan", "oci oc"},
    {L"fa", L"Persian", "fas pes fa"},
    {L"pl", L"Polish", "pol pl"},
    {L"pt", L"Portuguese", "por pt"},
    {L"ro", L"Romanian", "ron ro"},
    {L"ru", L"Russian", "rus ru"},
    {L"sc", L"Sardinian", "srd sc"},
    {L"gd", L"Scottish Gaelic", "gla gd"},
    {L"sr", L"Serbian", "srp sr"},
    {L"sk", L"Slovak", "slk sk"},
    {L"sl", L"Slovenian", "slv sl"},
    {L"es", L"Spanish", "spa es"},
    {L"sv", L"Swedish", "swe sv"},
    {L"tt", L"Tatar", "tat tt"},
    {L"tr", L"Turkish", "tur tr"},
    {L"uk", L"Ukrainian", "ukr uk"},
    {L"ur", L"Urdu", "urd ur"},
    {L"uz", L"Uzbek", "uzb uz"},
    {L"cy", L"Welsh", "cym cy"},
    {L"sah", L"Yakut", "sah"},
    {L"yi", L"Yiddish", "yid yi"},
    {L"zu", L"Zulu", "zul zu"},
}};

bool ListHolds(std::string_view list, std::string_view code) {
  while (!list.empty()) {
    const std::size_t space = list.find(' ');
    if (list.substr(0, space) == code) return true;
    if (space == std::string_view::npos) break;
    list.remove_prefix(space + 1);
  }
  return false;
}

}  // namespace

std::wstring ProgramCode(std::string_view apertiumCode) {
  if (apertiumCode.empty()) return {};
  for (const Language& language : kLanguages)
    if (ListHolds(language.apertium, apertiumCode)) return std::wstring(language.code);
  return {};
}

std::wstring LanguageName(std::wstring_view programCode) {
  for (const Language& language : kLanguages)
    if (language.code == programCode) return std::wstring(language.name);
  return std::wstring(programCode);
}

}  // namespace offline
