/*
 * Checks FlowSummary, which turns the plugin's flow settings into one sentence per direction,
 * saying whether received and sent messages are translated and where they go.
 */
#include "purple/flow_summary.h"

#include <gtest/gtest.h>

namespace {

using purple_plugin::FlowSettings;
using purple_plugin::FlowSummary;

TEST(FlowSummaryTest, SaysWhatIsSentWhere) {
  struct Case {
    FlowSettings settings;
    const char* summary;
  };
  // Per this table, service 6 translates locally only when offlineInstalled is set, services 2 and
  // 0 name a web service whatever offlineInstalled is, and an unknown service such as 42 leaves
  // both directions untranslated.
  const Case cases[] = {
      {{.incoming = false, .outgoing = false, .service = 6, .offlineInstalled = true},
       "Received messages: not translated. Sent messages: not translated."},
      {{.incoming = true, .outgoing = false, .service = 6, .offlineInstalled = true},
       "Received messages: translated on this computer (Apertium). Sent messages: not translated."},
      {{.incoming = true, .outgoing = true, .service = 6, .offlineInstalled = false},
       "Received messages: not translated, Apertium is not installed. Sent messages: not translated, "
       "Apertium is not installed."},
      // Both directions go to the chosen web service.
      {{.incoming = true, .outgoing = true, .service = 2, .offlineInstalled = true},
       "Received messages: sent to Bing. Sent messages: sent to Bing."},
      {{.incoming = false, .outgoing = true, .service = 0, .offlineInstalled = false},
       "Received messages: not translated. Sent messages: sent to Google."},
      {{.incoming = true, .outgoing = true, .service = 42, .offlineInstalled = true},
       "Received messages: not translated. Sent messages: not translated."},
  };
  // EXPECT_EQ goes on after a failure, so each case is reported on its own and one wrong summary
  // does not hide the others.
  for (const Case& c : cases) EXPECT_EQ(FlowSummary(c.settings), c.summary);
}

}  // namespace
