#include "offline/apertium.h"

#include <cstdlib>

// Placeholder until the engine lands: nothing is installed.
namespace offline {

struct ApertiumEngine::Pipelines {};

std::filesystem::path DefaultModesFolder() {
  const char* folder = std::getenv("TESSAVO_APERTIUM_MODES");
  return folder && *folder ? std::filesystem::path(folder)
                           : std::filesystem::path("/usr/share/apertium/modes");
}

std::vector<ApertiumPair> FindInstalledPairs(const std::filesystem::path&) { return {}; }
std::wstring ProgramCode(std::string_view) { return {}; }
std::wstring LanguageName(std::wstring_view code) { return std::wstring(code); }

ApertiumEngine::ApertiumEngine(std::filesystem::path modesFolder)
    : pairs_(FindInstalledPairs(modesFolder)), pipelines_(std::make_unique<Pipelines>()) {}
ApertiumEngine::~ApertiumEngine() = default;

const ApertiumPair* ApertiumEngine::Find(std::wstring_view from, std::wstring_view to) const {
  for (const ApertiumPair& pair : pairs_)
    if (pair.from == from && pair.to == to) return &pair;
  return nullptr;
}

std::optional<OfflineResult> ApertiumEngine::Translate(const ApertiumPair&, std::wstring_view,
                                                       std::stop_token) {
  return std::nullopt;
}

void ApertiumEngine::StopAll() {}

std::optional<IncomingTranslation> TranslateReceived(ApertiumEngine&, std::wstring_view, std::wstring_view,
                                                     std::wstring_view, std::stop_token) {
  return std::nullopt;
}

}  // namespace offline
