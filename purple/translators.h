#pragma once
// The services the plugin translates with: the installed Apertium pairs when
// the chosen service is the offline one (then nothing leaves the machine,
// whatever happens); otherwise, for what the user sends, the chosen web
// service's own exchange, and for what the user receives Google with the
// language detected, as the program does. Called on the worker thread only.

#include <optional>
#include <stop_token>
#include <string>

#include "offline/apertium.h"
#include "purple/translation_worker.h"
#include "translate/services.h"

namespace purple_plugin {

class Translators {
 public:
  // The modes folder is offline::DefaultModesFolder() ($TESSAVO_APERTIUM_MODES
  // when set).
  Translators() = default;

  // The received text in the request's target language; nothing when there
  // is no result, the text already reads as the target, or `stop` was asked.
  std::optional<std::wstring> TranslateReceived(const Request& request, std::stop_token stop);

  // The user's text from the request's source (AUTO: guessed among the
  // installed pairs, or by the web service) into its target, or why not.
  Outcome TranslateSent(const Request& request, std::stop_token stop);

  // Ends the Apertium pipelines (unloading).
  void StopAll() { apertium_.StopAll(); }

 private:
  // The user's text through the chosen web service's own exchange.
  Outcome TranslateOnTheWeb(const translate::Service& service, const Request& request, std::stop_token stop);

  offline::ApertiumEngine apertium_;
};

// True when at least one Apertium pair is installed, for the defaults.
bool OfflineInstalled();

}  // namespace purple_plugin
