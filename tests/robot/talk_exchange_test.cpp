// The bot service's request bytes and the reading of its replies, including
// replies that are damaged, hostile or not the service's at all.

#include "robot/talk_exchange.h"

#include <gtest/gtest.h>

#include <random>

#include "net/service_hosts.h"
#include "robot/robot_translate.h"

namespace {

using robot::ReplyShape;

// A 200 status line, one header and the blank line. The parsers below appear to read a body only
// after a 2xx status line, since the cases with no status line or with 404, 500 or 502 come out as
// kNone.
const std::string kHead = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n";

// The talk request puts botid, input and custid, in that order, into an absolute URL on the
// request line, percent-encoding the UTF-8 of each value. So "ü" becomes %C3%BC, the apostrophe
// %27 and the space %20.
TEST(TalkRequest, Bytes) {
  // An empty custid still leaves an empty "custid=" key. An empty last argument adds no header
  // line.
  EXPECT_EQ(robot::BuildTalkRequest(L"b0dafd24ee35a477", L"Wie geht's? ü", L"", ""),
            "GET http://www.pandorabots.com/pandora/talk-xml?botid=b0dafd24ee35a477"
            "&input=Wie%20geht%27s%3F%20%C3%BC&custid= HTTP/1.0\r\nHost: www.pandorabots.com\r\n"
            "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n\r\n");
  // The string argument is appended verbatim after the two fixed headers and before the closing
  // blank line, so it must carry its own CRLF.
  EXPECT_EQ(robot::BuildMostActiveRequest("Proxy-Authorization: Basic eDp5\r\n"),
            "GET http://www.pandorabots.com/botmaster/en/mostactive HTTP/1.0\r\nHost: www.pandorabots.com\r\n"
            "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\nProxy-Authorization: Basic eDp5\r\n\r\n");
}

// Ids typed by the user or handed out by a peer must neither split the request
// line, add a query value, nor start a header.
TEST(TalkRequest, HostileIdsStayInsideTheirValue) {
  struct Case {
    std::wstring botId, custid;
    // Reserved characters (space, &, =, CR, LF, colon, slash) appear as %XX escapes, and non-ASCII
    // appears as its UTF-8 bytes, so "ä" is %C3%A4. No id can add a key or end the line.
    std::string expectedQuery;
  } cases[] = {
      {L"ab cd", L"1f", "botid=ab%20cd&input=hi&custid=1f"},
      {L"ab&input=evil", L"x&botid=y", "botid=ab%26input%3Devil&input=hi&custid=x%26botid%3Dy"},
      {L"ab\r\nX-Injected: 1", L"c\r\n\r\nGET /",
       "botid=ab%0D%0AX-Injected%3A%201&input=hi&custid=c%0D%0A%0D%0AGET%20%2F"},
      {L"b\u00e4r\u4e2d", L"\u00fc", "botid=b%C3%A4r%E4%B8%AD&input=hi&custid=%C3%BC"},
  };
  for (const Case& c : cases) {
    const std::string request = robot::BuildTalkRequest(c.botId, L"hi", c.custid, "");
    // Only the text before the first CRLF is the request line. An unescaped CRLF from an id would
    // cut it short, and the comparison below would fail.
    const std::string line = request.substr(0, request.find("\r\n"));
    EXPECT_EQ(line, "GET http://www.pandorabots.com/pandora/talk-xml?" + c.expectedQuery + " HTTP/1.0");
    // Exactly the two header lines and the blank line follow.
    EXPECT_EQ(request.substr(line.size()),
              "\r\nHost: www.pandorabots.com\r\nAccept-Charset: utf-8;q=0.7,*;q=0.7\r\n\r\n");
  }
}

// Each case is run through ParseTalkReply and all four fields are checked. The quirk string names
// the failing case in the test output.
TEST(TalkReply, Shapes) {
  struct Case {
    const char* quirk;
    std::string reply;
    ReplyShape shape;
    // nullopt where the reply yields no custid the caller should store, including an empty one, so
    // the caller keeps the custid it already has.
    std::optional<std::wstring> custid;
    std::wstring answer;
    // True when the reply says the bot itself cannot be used. It is separate from whether an
    // answer came back: "Try again later" is a kMessage answer with no such verdict, and a 500
    // page naming a missing botid is kNone yet unusable.
    bool unusable;
  } cases[] = {
      {"plain conversation",
       kHead + "<result custid=\"abc123\"><input>hi</input><that>Hello!</that></result>",
       ReplyShape::kConversation, L"abc123", L"Hello!", false},
      {"escapes in their order, <br> last, then references",
       kHead + "<result custid=\"c\"><input>x</input><that>a&lt;br&gt;b \\u0026lt;i\\u0026gt; "
               "\\u0026quot;q\\u0026quot; \\u0026amp; x\\u003dy &amp;lt; &#38;#65; &#1055;</that></result>",
       ReplyShape::kConversation, L"c", L"a\r\nb <i> \"q\" & x=y < A \u041f", false},
      {"the bot repeating an error text is an ordinary answer",
       kHead +
           "<result status=\"0\" custid=\"c\"><input>Failed to find bot</input><that>You said "
           "&quot;Failed to find bot&quot;. Write to " +
           std::string(net::kRobotContactEmail) + "</that></result>",
       ReplyShape::kConversation, L"c",
       std::wstring(L"You said \"Failed to find bot\". Write to ") + L"support@pandorabots.com", false},
      {"message shape, raw", kHead + "<message>No bot published with botid zz &amp;</message>",
       ReplyShape::kMessage, std::nullopt, L"No bot published with botid zz &amp;", true},
      {"the contact address in a message is a marker too",
       kHead + "<message>write to " + std::string(net::kRobotContactEmail) + "</message>",
       ReplyShape::kMessage, std::nullopt, std::wstring(L"write to ") + L"support@pandorabots.com", true},
      {"a message without a marker is the service's answer", kHead + "<message>Try again later</message>",
       ReplyShape::kMessage, std::nullopt, L"Try again later", false},
      {"an error status with a dead bot's message",
       kHead +
           "<result status=\"4\" botid=\"x\" custid=\"c\"><message>Failed to find bot.</message></result>",
       ReplyShape::kNone, std::nullopt, L"", true},
      {"an error status is never an answer, whatever it holds",
       kHead + "<result status=\"2\" custid=\"c\"><input>x</input><that>Hi</that></result>",
       ReplyShape::kNone, std::nullopt, L"", false},
      {"a status line that is not 2xx naming a dead bot",
       "HTTP/1.0 404 Not Found\r\n\r\n<result status=\"1\"><message>No bot published with botid x"
       "</message></result>",
       ReplyShape::kNone, std::nullopt, L"", true},
      {"a dead bot named on a bare error page", "HTTP/1.1 500 Internal Server Error\r\n\r\nMissing botid",
       ReplyShape::kNone, std::nullopt, L"", true},
      {"an error page is no answer and no verdict",
       "HTTP/1.0 502 Bad Gateway\r\n\r\n<result custid=\"c\"><input>x</input><that>Hi</that></result>",
       ReplyShape::kNone, std::nullopt, L"", false},
      {"message without its end runs to the end", kHead + "<message>Missing botid", ReplyShape::kMessage,
       std::nullopt, L"Missing botid", true},
      {"\"&#\" without \";\" still ends",
       kHead + "<result custid=\"c\"><input>x</input><that>a &# b &#12"
               "</that></result>",
       ReplyShape::kConversation, L"c", L"a &# b &#12", false},
      {"empty custid keeps the old one",
       kHead + "<result custid=\"\"><input>x</input><that>Hi</that></result>", ReplyShape::kConversation,
       std::nullopt, L"Hi", false},
      {"no status line: not the service's", "custid=\"evil\"<input>x</input><that>Hi</that></result>",
       ReplyShape::kNone, std::nullopt, L"", false},
      {"unterminated custid", kHead + "<result custid=\"abc", ReplyShape::kNone, std::nullopt, L"", false},
      {"markers out of order", kHead + "<result custid=\"c\"></that></result><input>x</input><that>Hi",
       ReplyShape::kNone, L"c", L"", false},
      {"cut inside the end marker", kHead + "<result custid=\"c\"><input>x</input><that>Hi</that></res",
       ReplyShape::kNone, L"c", L"", false},
      {"cut inside the custid marker", kHead + "<result cust", ReplyShape::kNone, std::nullopt, L"", false},
      {"an empty answer", kHead + "<result custid=\"c\"><input>x</input><that></that></result>",
       ReplyShape::kNone, L"c", L"", false},
      {"nothing at all", "", ReplyShape::kNone, std::nullopt, L"", false},
      {"not UTF-8 counts as empty",
       kHead + "<result custid=\"c\"><input>x</input><that>\xff\xfe</that></result>", ReplyShape::kNone,
       std::nullopt, L"", false},
  };
  for (const Case& c : cases) {
    // Every case parses a complete reply string. The parser keeps no state, so the order of the
    // cases does not matter.
    const robot::TalkReply reply = robot::ParseTalkReply(c.reply);
    EXPECT_EQ(reply.shape, c.shape) << c.quirk;
    EXPECT_EQ(reply.custid, c.custid) << c.quirk;
    EXPECT_EQ(reply.answer, c.answer) << c.quirk;
    EXPECT_EQ(reply.botUnusable, c.unusable) << c.quirk;
  }
}

// Two million bytes followed by an unfinished "&#" check that reference decoding still reaches the
// end of a very long answer.
TEST(TalkReply, HugeAndRandomRepliesEndQuietly) {
  std::string huge = kHead + "<result custid=\"c\"><input>x</input><that>";
  huge.append(2'000'000, 'a');
  huge += "&#";
  // The that block never closes, so no answer shape can result.
  EXPECT_EQ(robot::ParseTalkReply(huge).shape, ReplyShape::kNone);

  // A fixed seed gives the same inputs on every run. The three calls only have to return, and
  // their results are ignored.
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 0 to 299, and any byte value can appear, NUL included.
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    robot::ParseTalkReply(bytes);
    robot::ParseMostActive(bytes);
    robot::DetectedLanguage(bytes);
  }
}

TEST(MostActive, Ids) {
  const std::string page = kHead +
                           "<a href=\"/pandora/talk?botid=b0dafd24ee35a477\">1</a>"
                           "<a href=\"?botid=x\">one character</a>"
                           "<a href=\"?botid=f5d922d97e345aa1\">2</a>"
                           "<a href=\"?botid=b0dafd24ee35a477\">twice</a>"
                           "<a href=\"?botid=bad id\">blank</a>"
                           "<a href=\"?botid=bad\r\nRobotID=x\">line break</a>"
                           "<a href=\"?botid=unterminated";
  // Ids that are one character long, hold a space or a line break, or lack a closing quote are
  // dropped. Repeats are kept in page order, so the first id appears twice.
  EXPECT_EQ(robot::ParseMostActive(page),
            (std::vector<std::wstring>{L"b0dafd24ee35a477", L"f5d922d97e345aa1", L"b0dafd24ee35a477"}));
  // A page with no botid links gives an empty list rather than a failure.
  EXPECT_TRUE(robot::ParseMostActive(kHead + "<html>no bots</html>").empty());
}

TEST(DetectedLanguage, TakenWholeAndOnlyAsACode) {
  // The code comes from the quoted field after "]],," and is kept whole.
  EXPECT_EQ(robot::DetectedLanguage(kHead + "[[[\"How\",\"Wie\"]],,\"de\",,,"), L"de");
  // Cut to two letters, "haw" (Hawaiian) would be "ha" (Hausa).
  EXPECT_EQ(robot::DetectedLanguage(kHead + "[[[\"Aloha\",\"Aloha\"]],,\"haw\",,,"), L"haw");
  // A region suffix after a hyphen stays part of the code.
  EXPECT_EQ(robot::DetectedLanguage(kHead + "]],,\"zh-CN\",,,"), L"zh-CN");
  // Without the closing quote there is no code.
  EXPECT_EQ(robot::DetectedLanguage(kHead + "[[[\"How\",\"Wie\"]],,\"d"), std::nullopt);
  // A one-letter value is refused, so a code needs at least two characters.
  EXPECT_EQ(robot::DetectedLanguage(kHead + "]],,\"d\",,,"), std::nullopt);
  // A value holding '&' or '=' is refused as a whole rather than cut before them.
  EXPECT_EQ(robot::DetectedLanguage(kHead + "]],,\"de&tl=x\""), std::nullopt);
  // A leading hyphen refuses the value as well.
  EXPECT_EQ(robot::DetectedLanguage(kHead + "]],,\"-de\""), std::nullopt);
  // Without a status line the body is not read at all, even though the field itself would pass.
  EXPECT_EQ(robot::DetectedLanguage("]],,\"de\""), std::nullopt);
}

}  // namespace
