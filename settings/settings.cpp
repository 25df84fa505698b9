/*
 * Builds the constant table of settings-file keys, one Field per Settings member, which Fields()
 * hands out by reference. Each helper sets only the member pointer for its kind and leaves the
 * others null, so a reader picks the pointer by `kind`. The macros turn a member name into its
 * wide key literal, so each key spells its member exactly.
 */
#include "settings/settings.h"

namespace settings {
namespace {

// The integer64 pointer is left at its default of null.
constexpr Field Int(std::wstring_view key, int Settings::*member) {
  return {key, FieldKind::Integer, member, nullptr};
}
constexpr Field Int64(std::wstring_view key, std::int64_t Settings::*member) {
  // The integer and text pointers are null; the 64-bit pointer is the fifth initializer.
  return {key, FieldKind::Integer64, nullptr, nullptr, member};
}
constexpr Field Text(std::wstring_view key, std::wstring Settings::*member) {
  return {key, FieldKind::Text, nullptr, member};
}
constexpr Field Scrambled(std::wstring_view key, std::wstring Settings::*member) {
  return {key, FieldKind::Scrambled, nullptr, member};
}

// The name is stringized and L is pasted on: TV_INT(SmtpPort) becomes Int(L"SmtpPort",
// &Settings::SmtpPort).
#define TV_INT(name) Int(L## #name, &Settings::name)
#define TV_TEXT(name) Text(L## #name, &Settings::name)
#define TV_SCRAMBLED(name) Scrambled(L## #name, &Settings::name)

// Holds exactly kFieldCount (69) entries in file order. LastUpdateCheck is spelled out because no
// macro makes a 64-bit field; Scrambled marks only the password entries.
const std::array<Field, kFieldCount> kFields = {
    TV_INT(SmtpSSL),
    TV_TEXT(SmtpServer),
    TV_INT(SmtpPort),
    TV_INT(SmtpType),
    TV_TEXT(SmtpUsername),
    TV_SCRAMBLED(SmtpPassword),
    TV_INT(ManualUpdateCheck),
    TV_TEXT(MenuLanguage),
    TV_TEXT(Dictionary),
    TV_INT(VST_Effect),
    TV_INT(SpeechVoice),
    TV_INT(SpeechRate),
    TV_TEXT(RobotID),
    TV_INT(RobotTransAnswer),
    TV_INT(RobotNonEnglishService),
    TV_INT(RobotDelayAnswer),
    TV_TEXT(RobotUserList),
    TV_TEXT(TranslateOnlyList),
    TV_TEXT(MailerList),
    TV_INT(CallAutoRecord),
    TV_INT(CallStereoRecord),
    TV_TEXT(CallSaveLocation),
    TV_INT(VoiceChanger),
    TV_INT(VoiceManualPitch),
    TV_INT(SoundChanger),
    TV_INT(VoicePlayback),
    TV_INT(MusicPlayback),
    TV_TEXT(MusicPlay),
    TV_INT(MusicPlayOn),
    TV_INT(MusicLoop),
    TV_INT(MusicShuffle),
    TV_INT(ShowTranslit),
    TV_INT(ShowFlags),
    TV_INT(ShowAvatars),
    TV_INT(TranslateInChat),
    TV_INT(MusicVolume),
    TV_INT(ProxyEnable),
    TV_TEXT(ProxyAddress),
    TV_INT(ProxyPort),
    TV_TEXT(ProxyUsername),
    TV_SCRAMBLED(ProxyPassword),
    TV_INT(ProxyType),
    TV_INT(Translator),
    TV_TEXT(GoogleFromLang),
    TV_TEXT(GoogleToLang),
    TV_TEXT(Systran),
    TV_TEXT(YandexFromLang),
    TV_TEXT(YandexToLang),
    TV_TEXT(BingFromLang),
    TV_TEXT(BingToLang),
    TV_TEXT(BabylonFromLang),
    TV_TEXT(BabylonToLang),
    TV_TEXT(PromtFromLang),
    TV_TEXT(PromtTo),
    TV_TEXT(TranslateIncomingLanguage),
    TV_INT(TranslateIncoming),
    TV_INT(DebugLevel),
    TV_INT(EncryptPopup),
    TV_INT(DisableIfBusy),
    TV_INT(SkypeIntegration),
    TV_INT(EnableTranslation),
    TV_INT(EnableRobot),
    TV_INT(HideOriginalMessages),
    TV_INT(Hotkeys),
    Int64(L"LastUpdateCheck", &Settings::LastUpdateCheck),
    TV_TEXT(AccountName),
    TV_SCRAMBLED(AccountPassword),
    TV_TEXT(ApertiumFromLang),
    TV_TEXT(ApertiumToLang),
};

#undef TV_INT
#undef TV_TEXT
#undef TV_SCRAMBLED

}  // namespace

// The table has static storage, so the reference stays valid for the rest of the program.
const std::array<Field, kFieldCount>& Fields() { return kFields; }

}  // namespace settings
