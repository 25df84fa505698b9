#include "purple/flow_summary.h"

#include "text/text_codec.h"
#include "translate/services.h"

namespace purple_plugin {

namespace {

// Where one direction's messages go. Received messages are read by Google
// whichever web service is chosen (it detects the language); sent ones go to
// the chosen service.
std::string Direction(const char* what, bool on, const FlowSettings& settings, bool received) {
  const std::string head = std::string(what) + ": ";
  const translate::Service* service = translate::FindService(settings.service);
  if (!on || service == nullptr) return head + "not translated.";
  if (service->offline)
    return settings.offlineInstalled ? head + "translated on this computer (Apertium)."
                                     : head + "not translated, Apertium is not installed.";
  const std::wstring label = received
                                 ? std::wstring(translate::ServiceFor(translate::Translator::kGoogle).label)
                                 : std::wstring(service->label);
  return head + "sent to " + text::ToUtf8(label) + ".";
}

}  // namespace

std::string FlowSummary(const FlowSettings& settings) {
  return Direction("Received messages", settings.incoming, settings, true) + " " +
         Direction("Sent messages", settings.outgoing, settings, false);
}

}  // namespace purple_plugin
