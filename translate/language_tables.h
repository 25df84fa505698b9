#pragma once
// The fixed tables each translation service needs: which settings hold its
// languages, how a language code becomes the service's own code, and which
// flag marks a translation into it.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace translate {

// The value of the `Translator` setting.
// 6 translates on this machine with the installed language pairs.
enum class Service : int {
  kGoogle = 0,
  kBabylon = 1,
  kBing = 2,
  kSysTran = 3,
  kPromt = 4,
  kYandex = 5,
  kApertium = 6
};

// Flag code of an automatic entry in the language lists: take the flag of the
// actual target instead.
inline constexpr std::wstring_view kAutoCode = L"AUTO";

struct ServiceInfo {
  Service service;
  std::wstring_view label;      // shown in the service picker
  std::wstring_view imageFile;  // in the "res" folder beside the program
  std::wstring_view listFile;   // language list beside the program; empty when the
                                // languages are the installed ones (offline)
  std::wstring settings::Settings::*sourceKey;
  std::wstring settings::Settings::*targetKey;  // null for SysTran (one pair code)
};

// The services in picker order: the six web services, then the offline one.
std::span<const ServiceInfo> Services();
// Null when `translator` is not a service number.
const ServiceInfo* FindService(int translator);

// The service's code for a target language code; codes a map does not list
// pass unchanged, except for Babylon (a number, "0" when unknown) and Promt (a
// letter, "e" when unknown). SysTran's pair code is never mapped. The offline
// service takes the program's own codes.
std::wstring MapTargetCode(Service service, std::wstring_view code);

// Babylon's number for a language code; 0 for codes it does not know.
int BabylonNumber(std::wstring_view code);

// The flag code marking a translation into `target` (the service's own code,
// after MapTargetCode); empty when the service's table has none. SysTran has
// no table: its flag comes from the chosen pair. The offline service uses
// Google's, whose codes are the program's.
std::wstring_view FlagCode(Service service, std::wstring_view target);

// Every flag code the tables can give, each once: the flag images that must
// ship beside the program.
std::vector<std::wstring_view> AllFlagCodes();

}  // namespace translate
