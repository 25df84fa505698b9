#pragma once
// Internal to this folder: the row of each service, made in the service's own
// file, and what rows share. A new service adds its maker here and its row to
// the table in services.cpp.

#include <span>

#include "translate/services.h"

namespace translate::detail {

Service GoogleService();
Service BabylonService();
Service BingService();
Service SysTranService();
Service PromtService();
Service YandexService();
Service ApertiumService();

// Google's flags, by its codes (which are the program's own). Yandex's flags
// are its first rows; the offline service uses all of them.
std::span<const LanguagePair> GoogleFlags();

}  // namespace translate::detail
