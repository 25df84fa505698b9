#pragma once
// Every option of the program, its key in the settings file, and a thread-safe
// holder for the process-wide copy.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// Field names are the keys of the settings file. Booleans are ints: 0 off, else on.
struct Settings {
  int SmtpSSL = 1;
  std::wstring SmtpServer;
  int SmtpPort = 0;
  int SmtpType = 0;
  std::wstring SmtpUsername;
  std::wstring SmtpPassword;
  int ManualUpdateCheck = 0;
  std::wstring MenuLanguage = L"English";
  std::wstring Dictionary = L"0";
  int VST_Effect = 0;
  int SpeechVoice = 0;
  int SpeechRate = 3;
  std::wstring RobotID;
  int RobotTransAnswer = 0;
  int RobotNonEnglishService = 0;
  int RobotDelayAnswer = 1;
  std::wstring RobotUserList;
  std::wstring TranslateOnlyList;
  std::wstring MailerList;
  int CallAutoRecord = 0;
  int CallStereoRecord = 0;
  std::wstring CallSaveLocation;
  int VoiceChanger = 0;
  int VoiceManualPitch = 0;
  int SoundChanger = 0;
  int VoicePlayback = 0;
  int MusicPlayback = 0;
  std::wstring MusicPlay;
  int MusicPlayOn = 1;
  int MusicLoop = 1;
  int MusicShuffle = 0;
  int ShowTranslit = 0;
  int ShowFlags = 1;
  int ShowAvatars = 0;
  int TranslateInChat = 1;
  int MusicVolume = 5;
  int ProxyEnable = 0;
  std::wstring ProxyAddress;
  int ProxyPort = 0;
  std::wstring ProxyUsername;
  std::wstring ProxyPassword;
  int ProxyType = 0;   // 0 HTTP, 1 SOCKS5, 2 SOCKS4
  int Translator = 0;  // 0 Google, 1 Babylon, 2 Bing, 3 SysTran, 4 Promt, 5 Yandex, 6 offline
  std::wstring GoogleFromLang = L"AUTO";
  std::wstring GoogleToLang = L"de";
  std::wstring Systran = L"en_de";
  std::wstring YandexFromLang = L"en";
  std::wstring YandexToLang = L"ru";
  std::wstring BingFromLang = L"AUTO";
  std::wstring BingToLang = L"de";
  std::wstring BabylonFromLang = L"0";
  std::wstring BabylonToLang = L"6";
  std::wstring PromtFromLang = L"e";
  std::wstring PromtTo = L"g";
  std::wstring TranslateIncomingLanguage = L"en";
  int TranslateIncoming = 0;
  int DebugLevel = 0;
  int EncryptPopup = 1;
  int DisableIfBusy = 0;
  int SkypeIntegration = 1;  // 0 edit the message in place, 1 send a new message
  int EnableTranslation = 1;
  int EnableRobot = 1;
  int HideOriginalMessages = 0;
  int Hotkeys = 0;
  std::int64_t LastUpdateCheck = 0;  // seconds since 1970-01-01 UTC; 64 bits, past January 2038
  std::wstring AccountName;
  std::wstring AccountPassword;
  // The offline translator's languages. New keys go last, so that older files
  // load unchanged and older programs ignore them.
  std::wstring ApertiumFromLang = L"en";
  std::wstring ApertiumToLang = L"es";

  bool operator==(const Settings&) const = default;
};

// How a translation of the user's message goes into the chat (SkypeIntegration).
enum class IntegrationMode { kEditMessage = 0, kNewMessage = 1 };
// Nothing for a stored number that names no mode: such a translation is made
// but written nowhere.
constexpr std::optional<IntegrationMode> IntegrationModeOf(const Settings& s) {
  if (s.SkypeIntegration == 0) return IntegrationMode::kEditMessage;
  if (s.SkypeIntegration == 1) return IntegrationMode::kNewMessage;
  return std::nullopt;
}

enum class FieldKind { Integer, Integer64, Text, Scrambled };

// One key of the settings file. Exactly one of `integer` / `integer64` /
// `text` is set. Both kinds of integer are decimal text in the file.
struct Field {
  std::wstring_view key;
  FieldKind kind;
  int Settings::*integer;
  std::wstring Settings::*text;
  std::int64_t Settings::*integer64 = nullptr;
};

inline constexpr std::size_t kFieldCount = 69;

// The keys in the order the file is written; that order is part of the format.
const std::array<Field, kFieldCount>& Fields();

// The process-wide settings. The GUI thread changes them; worker threads take a
// consistent copy whenever they need values, so no reader sees a half-made change.
class SettingsStore {
 public:
  Settings Get() const {
    std::lock_guard lock(mutex_);
    return settings_;
  }
  void Set(Settings value) {
    std::lock_guard lock(mutex_);
    settings_ = std::move(value);
  }
  // Runs `change(Settings&)` with the lock held; keep it short and free of I/O.
  template <class Change>
  void Update(Change&& change) {
    std::lock_guard lock(mutex_);
    change(settings_);
  }

 private:
  mutable std::mutex mutex_;  // guards settings_
  Settings settings_;
};

}  // namespace settings
