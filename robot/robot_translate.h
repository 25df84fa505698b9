#pragma once
// The robot's translations: one Google exchange with the source language left
// to the service, which also reports the language it detected.

#include <optional>
#include <string>
#include <string_view>

#include "translate/service_clients.h"

namespace robot {

// Translates `text` into `target`. On success `detected` receives the two
// letters of the language the service detected; otherwise it keeps what the
// caller put in. Returns the translation, or an empty text.
std::wstring RobotTranslate(const translate::ExchangeChannel& channel, std::wstring_view text,
                            std::wstring& detected, std::string_view target);

// The detected language of a raw reply: the code between "]],,\"" and the next
// quote, whole ("de", "haw", "zh-CN": a code cut to two letters names another
// language). Taken only when it is 2 to 8 ASCII letters with at most inner
// hyphens, since the code goes into the next request's query.
std::optional<std::wstring> DetectedLanguage(std::string_view reply);

}  // namespace robot
