/*
 * Holds the fixed tables for each service and the lookups over them: the services with their
 * settings members, maps from the program's language codes to each service's own codes, and flag
 * tables keyed by those service codes. A target is mapped with MapTargetCode, and that result is
 * the key FlagCode looks up, so each flag table must be keyed by what the map for its service
 * produces. Every lookup is a linear scan that returns the first matching row, or a fallback when
 * no row matches.
 */
#include "translate/language_tables.h"

#include <algorithm>
#include <array>
#include <utility>

namespace translate {
namespace {

using settings::Settings;
using Pair = std::pair<std::wstring_view, std::wstring_view>;

// The array order is the picker order, and FindService matches on the enum value, not the
// position. SysTran has no target member, and the offline service has no list file.
constexpr std::array<ServiceInfo, 7> kServices{{
    {Service::kGoogle, L"Google", L"google.bmp", L"google.dat", &Settings::GoogleFromLang,
     &Settings::GoogleToLang},
    {Service::kBabylon, L"Babylon", L"babylon.bmp", L"babylon.dat", &Settings::BabylonFromLang,
     &Settings::BabylonToLang},
    {Service::kBing, L"Bing", L"live.bmp", L"bing.dat", &Settings::BingFromLang, &Settings::BingToLang},
    {Service::kSysTran, L"SysTran", L"systran.bmp", L"systran.dat", &Settings::Systran, nullptr},
    {Service::kPromt, L"Promt", L"promt.bmp", L"promt.dat", &Settings::PromtFromLang, &Settings::PromtTo},
    {Service::kYandex, L"Yandex", L"yandex.bmp", L"yandex.dat", &Settings::YandexFromLang,
     &Settings::YandexToLang},
    {Service::kApertium, L"Apertium (offline)", L"apertium.bmp", L"", &Settings::ApertiumFromLang,
     &Settings::ApertiumToLang},
}};

// Google's flags. Yandex uses the rows up to and including "ta" (kYandexRows);
// the later rows are languages only Google offered. Esperanto has no flag.
constexpr std::array<Pair, 81> kGoogleFlags{{
    {L"sq", L"al"}, {L"ar", L"dz"}, {L"bg", L"bg"}, {L"ca", L"es"}, {L"zh-CN", L"cn"}, {L"zh-TW", L"cn"},
    {L"hr", L"hr"}, {L"cs", L"cz"}, {L"da", L"dk"}, {L"nl", L"nl"}, {L"en", L"gb"},    {L"et", L"ee"},
    {L"tl", L"ph"}, {L"fi", L"fi"}, {L"fr", L"fr"}, {L"gl", L"es"}, {L"de", L"de"},    {L"el", L"gr"},
    {L"iw", L"il"}, {L"hi", L"in"}, {L"hu", L"hu"}, {L"id", L"id"}, {L"it", L"it"},    {L"ja", L"jp"},
    {L"ko", L"kr"}, {L"lv", L"lv"}, {L"lt", L"lt"}, {L"mt", L"mt"}, {L"no", L"no"},    {L"pl", L"pl"},
    {L"pt", L"pt"}, {L"ro", L"ro"}, {L"ru", L"ru"}, {L"sr", L"rs"}, {L"sk", L"sk"},    {L"sl", L"si"},
    {L"es", L"es"}, {L"sv", L"se"}, {L"th", L"th"}, {L"tr", L"tr"}, {L"uk", L"ua"},    {L"vi", L"vn"},
    {L"af", L"za"}, {L"be", L"by"}, {L"is", L"is"}, {L"ga", L"ie"}, {L"mk", L"mk"},    {L"ms", L"my"},
    {L"fa", L"ir"}, {L"sw", L"ke"}, {L"cy", L"gb"}, {L"yi", L"se"}, {L"hy", L"am"},    {L"az", L"az"},
    {L"eu", L"es"}, {L"ka", L"ge"}, {L"ht", L"ht"}, {L"ur", L"pk"}, {L"la", L"it"},    {L"bn", L"bd"},
    {L"gu", L"in"}, {L"te", L"in"}, {L"eo", L""},   {L"ta", L"in"}, {L"my", L"th"},    {L"ha", L"ne"},
    {L"ig", L"ng"}, {L"kk", L"kz"}, {L"mg", L"mg"}, {L"ml", L"in"}, {L"mi", L"nz"},    {L"mn", L"mn"},
    {L"ny", L"zw"}, {L"pa", L"in"}, {L"si", L"lk"}, {L"so", L"so"}, {L"su", L"id"},    {L"tg", L"tj"},
    {L"uz", L"uz"}, {L"yo", L"ng"}, {L"zu", L"za"},
}};
// The row {"ta", "in"} is the 64th, so the first 64 rows are exactly Yandex's; inserting or moving
// rows before it changes which languages Yandex can flag.
constexpr std::size_t kYandexRows = 64;  // through {"ta", "in"}

// Keyed by Bing's own codes, such as "zh-CHS" and "he", which is what kBingMap and the Bing lists
// produce.
constexpr std::array<Pair, 36> kBingFlags{{
    {L"ar", L"dz"}, {L"zh-CHS", L"cn"}, {L"zh-CHT", L"cn"}, {L"nl", L"nl"}, {L"en", L"gb"}, {L"fr", L"fr"},
    {L"de", L"de"}, {L"he", L"il"},     {L"it", L"it"},     {L"ja", L"jp"}, {L"ko", L"kr"}, {L"pl", L"pl"},
    {L"pt", L"pt"}, {L"ru", L"ru"},     {L"es", L"es"},     {L"ca", L"es"}, {L"bg", L"bg"}, {L"cs", L"cz"},
    {L"da", L"dk"}, {L"fi", L"fi"},     {L"el", L"gr"},     {L"ht", L"ht"}, {L"hu", L"hu"}, {L"lv", L"lv"},
    {L"lt", L"lt"}, {L"no", L"no"},     {L"ro", L"ro"},     {L"sk", L"sk"}, {L"sl", L"si"}, {L"sv", L"se"},
    {L"th", L"th"}, {L"tr", L"tr"},     {L"et", L"ee"},     {L"id", L"id"}, {L"uk", L"ua"}, {L"vi", L"vn"},
}};

// Babylon names languages by number; its Hebrew is "he" where Google says "iw".
constexpr std::array<std::pair<std::wstring_view, int>, 30> kBabylonNumbers{{
    {L"ar", 15}, {L"zh-Hans", 10}, {L"zh-Hant", 9}, {L"zh", 9},  {L"cs", 31}, {L"da", 43},
    {L"de", 6},  {L"el", 11},      {L"en", 0},      {L"es", 3},  {L"fr", 1},  {L"he", 14},
    {L"it", 2},  {L"ja", 8},       {L"ko", 12},     {L"hu", 30}, {L"nl", 4},  {L"no", 46},
    {L"pt", 5},  {L"pl", 29},      {L"ro", 47},     {L"ru", 7},  {L"sv", 48}, {L"tr", 13},
    {L"uk", 24}, {L"hi", 60},      {L"fa", 51},     {L"so", 61}, {L"ur", 39}, {L"th", 16},
}};

// Keyed by the numbers as text, the form MapTargetCode gives with to_wstring. An unknown code maps
// to "0", so it gets the "gb" flag.
constexpr std::array<Pair, 31> kBabylonFlags{{
    {L"0", L"gb"},  {L"15", L"dz"}, {L"1", L"fr"},  {L"6", L"de"},  {L"11", L"gr"}, {L"2", L"it"},
    {L"8", L"jp"},  {L"5", L"pt"},  {L"7", L"ru"},  {L"3", L"es"},  {L"13", L"tr"}, {L"10", L"cn"},
    {L"9", L"cn"},  {L"31", L"cz"}, {L"43", L"dk"}, {L"4", L"nl"},  {L"14", L"il"}, {L"60", L"in"},
    {L"30", L"hu"}, {L"12", L"kr"}, {L"46", L"no"}, {L"51", L"ir"}, {L"29", L"pl"}, {L"47", L"ro"},
    {L"61", L"so"}, {L"48", L"se"}, {L"24", L"ua"}, {L"39", L"pk"}, {L"16", L"th"}, {L"344", L"es"},
    {L"99", L"es"},
}};

// An unknown code becomes "e" through the fallback in MapTargetCode.
constexpr std::array<Pair, 7> kPromtLetters{{
    {L"de", L"g"},
    {L"en", L"e"},
    {L"es", L"s"},
    {L"fr", L"f"},
    {L"it", L"i"},
    {L"pt", L"p"},
    {L"ru", L"r"},
}};

// Keyed by the letters from kPromtLetters, not by language codes.
constexpr std::array<Pair, 7> kPromtFlags{{
    {L"e", L"gb"},
    {L"s", L"es"},
    {L"i", L"it"},
    {L"g", L"de"},
    {L"p", L"pt"},
    {L"r", L"ru"},
    {L"f", L"fr"},
}};

// Only codes listed here change: "pt-BR" goes to Google as "pt", and "fr" stays "fr".
constexpr std::array<Pair, 4> kGoogleMap{
    {{L"zh-Hans", L"zh-CN"}, {L"zh-Hant", L"zh-TW"}, {L"zh", L"zh-CN"}, {L"pt-BR", L"pt"}}};
constexpr std::array<Pair, 4> kBingMap{
    {{L"zh-Hans", L"zh-CHS"}, {L"zh-Hant", L"zh-CHT"}, {L"zh", L"zh-CHS"}, {L"pt-BR", L"pt"}}};
// Used for Apertium as well as Yandex.
constexpr std::array<Pair, 1> kYandexMap{{{L"pt-BR", L"pt"}}};

// The value for `key` in a table; `fallback` when it has no such row.
std::wstring_view Lookup(std::span<const Pair> table, std::wstring_view key, std::wstring_view fallback) {
  for (const Pair& row : table) {
    if (row.first == key) return row.second;
  }
  return fallback;
}

}  // namespace

// A view of a static constexpr array, valid for the whole run.
std::span<const ServiceInfo> Services() { return kServices; }

const ServiceInfo* FindService(int translator) {
  for (const ServiceInfo& info : kServices) {
    // Compares the numeric value: 6 gives the Apertium row, while 7 or -1 give null.
    if (static_cast<int>(info.service) == translator) return &info;
  }
  return nullptr;
}

int BabylonNumber(std::wstring_view code) {
  for (const auto& [language, number] : kBabylonNumbers) {
    if (language == code) return number;
  }
  // 0 is also the number for "en", so an unknown code cannot be told apart from English.
  return 0;
}

std::wstring MapTargetCode(Service service, std::wstring_view code) {
  switch (service) {
    case Service::kGoogle:
      return std::wstring(Lookup(kGoogleMap, code, code));
    case Service::kBing:
      return std::wstring(Lookup(kBingMap, code, code));
    case Service::kYandex:
    case Service::kApertium:  // the installed pairs know Portuguese, not its Brazilian variant
      return std::wstring(Lookup(kYandexMap, code, code));
    case Service::kPromt:
      return std::wstring(Lookup(kPromtLetters, code, L"e"));
    case Service::kBabylon:
      // For example, "de" gives "6" and an unknown code gives "0".
      return std::to_wstring(BabylonNumber(code));
    case Service::kSysTran:
      // SysTran's value is a pair code that the return below passes through unchanged.
      break;
  }
  return std::wstring(code);
}

std::wstring_view FlagCode(Service service, std::wstring_view target) {
  switch (service) {
    case Service::kGoogle:
    case Service::kApertium:
      // The offline codes are the program's own codes, and its map changes only "pt-BR", so the
      // keys of Google's table fit.
      return Lookup(kGoogleFlags, target, L"");
    case Service::kYandex:
      // first(kYandexRows) narrows the lookup to the rows Yandex shares with Google.
      return Lookup(std::span(kGoogleFlags).first(kYandexRows), target, L"");
    case Service::kBing:
      return Lookup(kBingFlags, target, L"");
    case Service::kBabylon:
      return Lookup(kBabylonFlags, target, L"");
    case Service::kPromt:
      return Lookup(kPromtFlags, target, L"");
    case Service::kSysTran:
      break;
  }
  // SysTran always gets an empty code here, because its flag comes from the chosen pair.
  return L"";
}

// Yandex and the offline service reuse Google's table, so these four tables cover every flag
// FlagCode can return. Codes are kept in first-seen order, Google's first.
std::vector<std::wstring_view> AllFlagCodes() {
  std::vector<std::wstring_view> codes;
  auto add = [&codes](std::span<const Pair> table) {
    for (const Pair& row : table) {
      // Skips Esperanto's empty flag and any code already collected, such as "es", which several
      // languages share.
      if (!row.second.empty() && std::find(codes.begin(), codes.end(), row.second) == codes.end())
        codes.push_back(row.second);
    }
  };
  add(kGoogleFlags);
  add(kBingFlags);
  add(kBabylonFlags);
  add(kPromtFlags);
  return codes;
}

}  // namespace translate
