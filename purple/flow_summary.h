#pragma once
// The one line of the plugin's preferences that says what leaves the machine:
// which messages are translated, and whether on this computer or by which web
// service, worked out from the preferences as they are now.

#include <string>

namespace purple_plugin {

struct FlowSettings {
  bool incoming = false;          // the `incoming` preference
  bool outgoing = false;          // the `outgoing` preference
  int service = 0;                // the stored `Translator` number
  bool offlineInstalled = false;  // at least one Apertium pair is installed
};

// "Received messages: translated on this computer (Apertium). Sent messages:
// not translated." and the like.
std::string FlowSummary(const FlowSettings& settings);

}  // namespace purple_plugin
