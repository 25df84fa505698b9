// Every reply cutter against replies that are empty, cut short, huge or
// random: no crash, no read past the reply, and no result where nothing
// usable came back. (Run under AddressSanitizer in the sanitizer build.)

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "translate/google_exchange.h"
#include "translate/service_exchanges.h"

namespace {

using namespace translate;

struct Cutter {
  const char* name;
  std::function<std::wstring(std::string_view)> cut;
  std::string before;                     // reply text up to and including the start marker
  std::string after;                      // reply text after the translation
  std::vector<std::string> startMarkers;  // without one of these there is no result
};

std::vector<Cutter> Cutters() {
  const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
  return {
      {"google",
       [](std::string_view r) { return CutGoogleReply(r, true).translation; },
       head + "[[[\"",
       "\",\"x\"]],,\"en\"]",
       {"[[["}},
      {"bing",
       CutBingReply,
       head + "<textarea id=\"TargetText\">",
       "</textarea>",
       {"id=\"TargetText\">", "id=\"TargetText\" dir=\"rtl\">"}},
      {"babylon", CutBabylonReply, head + "cb({\"translatedText\":\"", "\"});", {"\"translatedText\":\""}},
      {"systran", CutSysTranReply, head + "x\nbody=\n", "", {"body=\n"}},
      {"promt",
       [](std::string_view r) { return CutPromtReply(r, L"msg"); },
       head + "<result>",
       "</result>",
       {"<result>"}},
      {"yandex", CutYandexReply, head + "{\"text\":[\"", "\"]}", {"\"text\":[\""}},
  };
}

TEST(BadReplies, CutShortBeforeTheTextGivesNoResult) {
  for (const Cutter& c : Cutters()) {
    const std::string reply = c.before + "Hallo" + c.after;
    const std::size_t usableFrom = c.before.size();
    for (std::size_t length = 0; length < reply.size(); ++length) {
      // Exactly sized copies, so AddressSanitizer sees any read past the end.
      const std::string cut(reply.substr(0, length));
      const std::wstring result = c.cut(cut);
      if (length < usableFrom) {
        EXPECT_EQ(result, L"") << c.name << " cut at " << length;
      }
    }
    EXPECT_EQ(c.cut(reply), L"Hallo") << c.name;
  }
}

TEST(BadReplies, HundredKilobytesOfReferences) {
  std::string references;
  for (int i = 0; i < 14000; ++i) references += "&#1088;";
  for (const Cutter& c : Cutters()) {
    const std::wstring result = c.cut(c.before + references + c.after);
    EXPECT_EQ(result, std::wstring(14000, L'\u0440')) << c.name;
  }
}

// Random replies full of marker pieces: a reply without a cutter's start
// marker gives no result (an error page is never a translation), and no
// result is longer than the reply it was cut from (the clean-ups only shorten).
TEST(BadReplies, RandomBytesAndMarkerSoup) {
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 400);
  // Pieces of every marker, so that partial and misordered markers are common.
  const std::string pieces[] = {"[[[",
                                "\"]]",
                                "\"],[",
                                "\",\"",
                                "\"",
                                "<result>",
                                "</result>",
                                "<style>",
                                "<span class=\"ref_result\">",
                                "id=\"TargetText\">",
                                "</textarea>",
                                "body=\n",
                                "\"translatedText\":\"",
                                "\"}",
                                "\"text\":[\"",
                                "\"]",
                                "\\u",
                                "00fc",
                                "&#",
                                ";",
                                "\r\n\r\n",
                                "Set-Cookie:",
                                "<b x>",
                                "</b>",
                                "\xC3",
                                "\xFF"};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  const auto cutters = Cutters();
  for (int i = 0; i < 3000; ++i) {
    std::string reply;
    const int n = length(rng);
    for (int k = 0; k < n; ++k) {
      if (k % 3 == 0)
        reply += pieces[piece(rng)];
      else
        reply += static_cast<char>(byte(rng));
    }
    for (const Cutter& c : cutters) {
      const std::wstring result = c.cut(reply);
      EXPECT_LE(result.size(), reply.size()) << c.name;
      const bool marked =
          std::any_of(c.startMarkers.begin(), c.startMarkers.end(),
                      [&](const std::string& m) { return reply.find(m) != std::string::npos; });
      if (!marked) {
        EXPECT_EQ(result, L"") << c.name << " cut a result without its marker";
      }
    }
    const std::string cookies = SysTranCookieLine(reply);
    EXPECT_EQ(cookies.rfind("Cookie:", 0), 0u);
    EXPECT_LE(cookies.size(), std::string("Cookie:").size() + reply.size());
    if (reply.find("Set-Cookie:") == std::string::npos) {
      EXPECT_EQ(cookies, "Cookie:");
    }
  }
}

}  // namespace
