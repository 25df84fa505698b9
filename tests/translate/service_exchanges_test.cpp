// Bing, Babylon, SysTran, Promt and Yandex: request bytes and reply cutting.

#include "translate/service_exchanges.h"

#include <gtest/gtest.h>

#include <string>

#include "translate/request_context.h"

namespace {

using namespace translate;

// A proxy line is given so each request shows where its builder puts it: after the cookie for Bing
// and SysTran, before the Referer for Babylon, and before the User-Agent for Promt and Yandex.
// Babylon and SysTran send no User-Agent line at all.
constexpr RequestContext kContext{"svc.example", "User-Agent: UA\r\n", "Proxy-Authorization: Basic dTpw\r\n"};
// Same context with an empty proxy line, which must leave no blank header line behind.
constexpr RequestContext kNoProxy{"svc.example", "User-Agent: UA\r\n", ""};

// Wraps a body in a minimal 200 status line and one header, so the cutters get a whole reply with
// the body after the blank line.
std::string Reply(std::string_view body) {
  return "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n" + std::string(body);
}

// The space is sent as %20, and Content-Length counts the form body: "SourceText=" is 11
// characters and "a%20b" is 5, giving 16. The language pair travels in the Cookie line, not in the
// URL.
TEST(BingExchange, Request) {
  EXPECT_EQ(BuildBingRequest(QueryText(L"a b"), "en", "de", kContext),
            "POST http://svc.example/DefaultPrev.aspx?ref=IE8Activity HTTP/1.0\r\n"
            "Host: svc.example\r\n"
            "User-Agent: UA\r\n"
            "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n"
            "Cookie: from=en; to=de;\r\n"
            "Proxy-Authorization: Basic dTpw\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: 16\r\n"
            "\r\n"
            "SourceText=a%20b");
}

TEST(BingExchange, Reply) {
  // &amp;lt; turns into &lt; on the &amp; pass and then into < on the &lt; pass. &#252; becomes ü
  // afterwards, and the two blanks before </textarea> are trimmed.
  EXPECT_EQ(CutBingReply(Reply("<textarea id=\"TargetText\">Hallo &amp;lt; &#252;  </textarea>")),
            L"Hallo < \u00fc")
      << "entities in order (&amp; first), then references";
  // Extra attributes between the marker and ">" are skipped, so the Hebrew text still starts right
  // after the tag.
  EXPECT_EQ(
      CutBingReply(Reply("<textarea id=\"TargetText\" dir=\"rtl\">\u05e9\u05dc\u05d5\u05dd</textarea>")),
      L"\u05e9\u05dc\u05d5\u05dd")
      << "right-to-left marker";
  // Without </textarea> the text runs to the end of the reply.
  EXPECT_EQ(CutBingReply(Reply("<textarea id=\"TargetText\">open to the end")), L"open to the end");
  // With no status line the marker sits at offset 0, and a marker found there yields an empty
  // result; the SysTran and Promt tests expect the same.
  EXPECT_EQ(CutBingReply("id=\"TargetText\">at position 0</textarea>"), L"");
}

TEST(BabylonExchange, Request) {
  // The pair "0|6" is sent with | encoded as %7C. The header ends with one more CR LF pair than
  // the other services' requests do.
  EXPECT_EQ(BuildBabylonRequest(QueryText(L"Hello"), "0", "6", kContext),
            "GET http://svc.example/translate/babylon.php?v=1.0&q=Hello&langpair=0%7C6"
            "&callback=babylonTranslator.callback&context=babylon.7.0._babylon_api_response HTTP/1.0\r\n"
            "Host: svc.example\r\n"
            "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n"
            "Proxy-Authorization: Basic dTpw\r\n"
            "Referer: http://svc.example/\r\n"
            "\r\n\r\n");
}

TEST(BabylonExchange, Reply) {
  struct Case {
    std::string reply;
    const wchar_t* expected;
    const char* why;
  };
  // The order these cases pin down is unicode escapes first, then \n and quotes, then entities,
  // and markup last.
  const Case cases[] = {
      {Reply(R"(babylonTranslator.callback({"translatedText":"Hallo \u00fcber"}, 200);)"), L"Hallo \u00fcber",
       "unicode escape"},
      {Reply(R"(cb({"translatedText":"a\nb \"q\" &amp;lt; &apos;"});)"), L"a\nb \"q\" < '",
       "\\n, quotes, then entities in order (&amp; before &lt;)"},
      {Reply(R"(cb({"translatedText":"\u005cu0041"});)"), L"A",
       "an escape made by an earlier token is decoded by a later one"},
      {Reply(R"(cb({"translatedText":"\ud83d\ude00 \u0000 \uzz12 \u12"});)"),
       L"\U0001F600 \\u0000 \\uzz12 \\u12", "surrogate pair joined; zero and non-hex tokens left"},
      {Reply(R"(cb({"translatedText":"<b x>fett</b>"});)"), L"fett", "markup cleaned last"},
      {Reply(R"(cb({"translatedText":""});)"), L"", "empty between the markers"},
      {Reply(R"(cb({"translatedText":"no end)"), L"", "end marker missing"},
      // Without the callback's marker the body is an error or login page, never
      // a translation.
      {Reply("Hallo Welt"), L"", "no callback marker"},
      {"HTTP/1.1 404 Not Found\r\n\r\n<html><body>Page not found</body></html>", L"", "an error page"},
      {"garbage without a body", L"", "nothing usable"},
  };
  for (const Case& c : cases) EXPECT_EQ(CutBabylonReply(c.reply), c.expected) << c.why;
}

// Success needs a first line whose code is exactly three digits starting with 2, and anything
// after the code is optional. A 404 carrying a translation-shaped body still fails.
TEST(ReplyStatus, OnlyA2xxStatusLineIsSuccess) {
  struct Case {
    const char* reply;
    bool success;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\nbody", true},
      {"HTTP/1.1 204 No Content\r\n\r\n", true},
      {"HTTP/1.0 299\r\n\r\n", true},  // no reason phrase
      {"HTTP/1.0 200", true},          // cut after the code
      {"HTTP/1.0 404 Not Found\r\n\r\n{\"text\":[\"Hallo\"]}", false},
      {"HTTP/1.0 407 Proxy Authentication Required\r\n\r\n", false},
      {"HTTP/1.0 302 Found\r\nLocation: http://portal/\r\n\r\n", false},
      {"HTTP/1.0 503 Service Unavailable\r\n\r\n", false},
      {"HTTP/1.0 2000 OK\r\n", false},  // four digits
      {"HTTP/1.0 2x0 OK\r\n", false},
      {"HTTP/1.0\r\n200 OK\r\n", false},  // the code must be on the status line
      {"<html>200 OK</html>", false},     // no status line at all
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSuccessfulReply(c.reply), c.success) << c.reply;
}

TEST(SysTranExchange, Requests) {
  // The first SysTran exchange only fetches cookies: a plain GET with no User-Agent and no body.
  EXPECT_EQ(BuildSysTranCookieRequest(kContext),
            "GET http://svc.example/translate HTTP/1.0\r\n"
            "Host: svc.example\r\n"
            "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n"
            "Proxy-Authorization: Basic dTpw\r\n"
            "\r\n");
  // é is sent raw as its two UTF-8 bytes C3 A9, so Content-Length is 2 bytes, not 1 character. The
  // cookie line is passed without its CR LF, and the builder adds it.
  EXPECT_EQ(BuildSysTranRequest(L"\u00e9", "en_fr", "Cookie: a=1;", kContext),
            "POST http://svc.example/sai?gui=text&lp=en_fr&service=translate HTTP/1.0\r\n"
            "Host: svc.example\r\n"
            "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n"
            "Referer: http://svc.example/\r\n"
            "Cookie: a=1;\r\n"
            "Proxy-Authorization: Basic dTpw\r\n"
            "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
            "Content-Length: 2\r\n"
            "\r\n"
            "\xC3\xA9");
}

TEST(SysTranExchange, CookieLine) {
  // Each Set-Cookie contributes its name=value up to the first ';'. Every pair is written after
  // "Cookie:" with a trailing ';'.
  EXPECT_EQ(SysTranCookieLine("HTTP/1.0 200 OK\r\nSet-Cookie: JSESSIONID=x; Path=/\r\n"
                              "Set-Cookie: lang=en; Path=/\r\n\r\n"),
            "Cookie: JSESSIONID=x; lang=en;");
  EXPECT_EQ(SysTranCookieLine(""), "Cookie:") << "failed first exchange";
  // A cookie without attributes ends at its line; the rest of the reply never
  // reaches our request header.
  EXPECT_EQ(SysTranCookieLine("HTTP/1.0 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2; Path=/\r\n\r\nbody;"),
            "Cookie: a=1; b=2;");
  // A reply cut off inside a header still yields that cookie, ended at the end of the text.
  EXPECT_EQ(SysTranCookieLine("HTTP/1.0 200 OK\r\nSet-Cookie: a=1"), "Cookie: a=1;");
}

TEST(SysTranExchange, Reply) {
  // The text starts after the line "body=\n". Surrounding blanks and the final newline are
  // trimmed, and &#252; is decoded.
  EXPECT_EQ(CutSysTranReply(Reply("x\nbody=\n  Hallo &#252;ber \n")), L"Hallo \u00fcber");
  EXPECT_EQ(CutSysTranReply(Reply("no marker")), L"");
  EXPECT_EQ(CutSysTranReply("body=\nat position 0"), L"");
}

TEST(PromtExchange, Request) {
  // Promt gets the two one-letter codes joined as direction=er, while intLang stays ru.
  EXPECT_EQ(
      BuildPromtRequest(QueryText(L"Hello"), "e", "r", kContext),
      "GET http://svc.example/services/MobileService.asmx/TranslateText4Touch?template=General&intLang=ru"
      "&text=Hello&direction=er&v=1.0 HTTP/1.0\r\n"
      "Host: svc.example\r\n"
      "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n"
      "Proxy-Authorization: Basic dTpw\r\n"
      "User-Agent: UA\r\n"
      "\r\n");
  // The text is passed as a plain string here. With the empty proxy line, Accept-Charset is
  // followed directly by User-Agent.
  EXPECT_TRUE(BuildPromtRequest("x", "e", "g", kNoProxy).ends_with("q=0.7\r\nUser-Agent: UA\r\n\r\n"));
}

TEST(PromtExchange, Reply) {
  // The message that was asked for; it is returned when a dictionary page has no result span.
  const std::wstring message = L"Hello";
  struct Case {
    std::string reply;
    const wchar_t* expected;
    const char* why;
  };
  const Case cases[] = {
      {Reply(
           "<result>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82<br/>\xD0\xBC\xD0\xB8\xD1\x80</result>"),
       L"\u041f\u0440\u0438\u0432\u0435\u0442\r\n\u043c\u0438\u0440", "<br/> becomes CR LF"},
      {Reply(
           R"(<result>a \u0026lt;b\u0026gt; \u0026quot;c\u0026quot; \u0026 d \u003d &amp;lt; &#33;</result>)"),
       L"a <b> \"c\" & d = < !", "escapes in order, then references"},
      {Reply(
           R"(<result>\u0026lt;style\u0026gt;s\u0026lt;/style\u0026gt;\u0026lt;span class=\u0026quot;ref_result\u0026quot;\u0026gt;Hallo\u0026lt;/span\u0026gt;</result>)"),
       L"Hallo", "dictionary page: the result span"},
      {Reply(R"(<result>\u0026lt;style\u0026gt;s</result>)"), L"Hello",
       "dictionary page without the span: the message"},
      {Reply("<result>open"), L"open", "no end marker: to the end"},
      {"<result>at 0</result>", L"", "marker at position 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(CutPromtReply(c.reply, message), c.expected) << c.why;
}

TEST(YandexExchange, Request) {
  // Yandex joins the pair with a hyphen, as lang=en-ru, and carries the callback name in the URL.
  EXPECT_EQ(BuildYandexRequest(QueryText(L"Hi there"), "en", "ru", kContext),
            "GET http://svc.example/api/v1/tr.json/translate?callback=ya_.json.c(40)&srv=tr-text&lang=en-ru"
            "&text=Hi%20there HTTP/1.0\r\n"
            "Host: svc.example\r\n"
            "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n"
            "Proxy-Authorization: Basic dTpw\r\n"
            "User-Agent: UA\r\n"
            "\r\n");
}

TEST(YandexExchange, Reply) {
  // In the JSON string the \n escape becomes CR LF rather than a bare LF, and an escaped quote
  // becomes a quote. After that, &gt;, &quot; and &#33; are decoded.
  EXPECT_EQ(
      CutYandexReply(Reply(R"(ya_.json.c(40)({"code":200,"text":["Hallo\nWelt \"x\" &gt; &quot;&#33;"]}))")),
      L"Hallo\r\nWelt \"x\" > \"!");
  // An unterminated text array runs to the end of the reply.
  EXPECT_EQ(CutYandexReply(Reply(R"({"text":["open)")), L"open");
  // A reply without a text field gives an empty string.
  EXPECT_EQ(CutYandexReply(Reply(R"({"code":502})")), L"");
}

}  // namespace
