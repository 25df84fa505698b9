#pragma once
// Which language codes and which flag an outgoing message gets.

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"
#include "translate/services.h"

namespace translate {

// A partner we know nothing about is assumed to read English.
inline constexpr std::wstring_view kUnknownPartnerLanguage = L"en";

// True when `code` holds only ASCII letters, digits and "-" (an empty code
// too). A partner's profile language is chosen by the partner and goes
// unescaped into query values and a Cookie line; anything else in it could
// change the request, so such a language counts as unknown.
bool IsPlainLanguageCode(std::wstring_view code);

struct OutgoingCodes {
  Translator translator;
  std::wstring source;    // as stored in the service's source key (SysTran: the pair)
  std::wstring target;    // the service's own code; empty for SysTran
  std::wstring flagCode;  // empty: no flag part
};

// Decides the codes for one outgoing message, or nothing when it must not be
// translated: an unknown service, the per-contact code "00" (all services but
// one without targets, which has no per-contact choice), or a source equal to
// the target.
//
// `contactCode` is the contact's code in the per-contact list (empty when
// none); `partnerLanguage` the partner's profile language ("en" when the
// partner is not among the contacts, or when it is not a plain code);
// `currentFlag` the flag of the target chosen in the window.
//
// Target: a stored target of "AUTO" follows the contact's code, else the
// partner's language, through the service's map. Otherwise a contact code,
// mapped, overrides the stored target, which is used as stored. The flag is
// recomputed from the target when the choice was automatic or per contact.
std::optional<OutgoingCodes> ChooseOutgoingCodes(const settings::Settings& settings,
                                                 std::wstring_view contactCode,
                                                 std::wstring_view partnerLanguage,
                                                 std::wstring_view currentFlag);

// The target of an incoming translation: the stored language, or for "AUTO"
// the desktop's language through Google's map.
std::wstring IncomingTarget(std::wstring_view storedLanguage, std::wstring_view systemLanguage);

}  // namespace translate
