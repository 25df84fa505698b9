/*
 * Describes where each direction's messages go: nowhere when off or the stored service number is
 * unknown, on this computer when the offline service has Apertium installed, otherwise to the
 * named service; the two sentences are joined with a space.
 */
#include "purple/flow_summary.h"

#include "text/text_codec.h"
#include "translate/services.h"

namespace purple_plugin {

namespace {

// Where one direction's messages go: both to the chosen service.
std::string Direction(const char* what, bool on, const FlowSettings& settings) {
  const std::string head = std::string(what) + ": ";
  const translate::Service* service = translate::FindService(settings.service);
  // A stored number that FindService does not know reads as not translated, even with the
  // direction on.
  if (!on || service == nullptr) return head + "not translated.";
  if (service->offline)
    return settings.offlineInstalled ? head + "translated on this computer (Apertium)."
                                     : head + "not translated, Apertium is not installed.";
  return head + "sent to " + text::ToUtf8(service->label) + ".";
}

}  // namespace

std::string FlowSummary(const FlowSettings& settings) {
  return Direction("Received messages", settings.incoming, settings) + " " +
         Direction("Sent messages", settings.outgoing, settings);
}

}  // namespace purple_plugin
