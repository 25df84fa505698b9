/*
 * Decides the outgoing codes from the settings, the contact's code and the partner's language, and
 * picks the incoming target; both rely on the service table's code and flag maps.
 */
#include "translate/target_rules.h"

#include "settings/contact_lists.h"

namespace translate {

bool IsPlainLanguageCode(std::wstring_view code) {
  for (wchar_t c : code) {
    const bool plain =
        (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-';
    if (!plain) return false;
  }
  return true;
}

std::optional<OutgoingCodes> ChooseOutgoingCodes(const settings::Settings& settings,
                                                 std::wstring_view contactCode,
                                                 std::wstring_view partnerLanguage,
                                                 std::wstring_view currentFlag) {
  const Service* service = FindService(settings.Translator);
  if (service == nullptr) return std::nullopt;
  OutgoingCodes codes{service->translator, settings.*service->sourceKey, {}, std::wstring(currentFlag)};
  // A service without targets returns here, before the "00" check: it keeps the window's flag and
  // an empty target.
  if (service->targetKey == nullptr) return codes;

  if (contactCode == settings::kDisabledLanguage) return std::nullopt;
  const std::wstring& stored = settings.*service->targetKey;
  if (stored == kAutoCode) {
    const std::wstring_view partner =
        IsPlainLanguageCode(partnerLanguage) ? partnerLanguage : kUnknownPartnerLanguage;
    // Example: with no contact code, partner "de" maps "de", while partner "d e" maps "en".
    codes.target = MapTargetCode(service->translator, contactCode.empty() ? partner : contactCode);
  } else if (contactCode.empty()) {
    codes.target = stored;  // chosen in the window: already the service's own code
  } else {
    codes.target = MapTargetCode(service->translator, contactCode);
  }
  // The comparison comes after mapping, so a source equal to the mapped target yields nothing.
  if (codes.source == codes.target) return std::nullopt;

  // A target chosen in the window keeps the window's flag unchanged.
  if (currentFlag == kAutoCode || !contactCode.empty())
    codes.flagCode = FlagCode(service->translator, codes.target);
  return codes;
}

std::wstring IncomingTarget(std::wstring_view storedLanguage, std::wstring_view systemLanguage) {
  // Google's map is used whatever service is stored.
  if (storedLanguage == kAutoCode) return MapTargetCode(Translator::kGoogle, systemLanguage);
  return std::wstring(storedLanguage);
}

}  // namespace translate
