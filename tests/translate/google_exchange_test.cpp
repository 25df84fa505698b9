// The Google exchange: request bytes and cutting of the raw reply.

#include "translate/google_exchange.h"

#include <gtest/gtest.h>

#include <string>

#include "translate/request_context.h"

namespace {

using translate::CutGoogleReply;

// Every request built here gets this context; the expected bytes below show the User-Agent and
// proxy lines copied as they are, each already ending in CR LF, after the Accept-Charset line.
constexpr translate::RequestContext kContext{"translate.example", "User-Agent: UA\r\n",
                                             "Proxy-Authorization: Basic dTpw\r\n"};

// Puts a minimal HTTP/1.0 success head in front of a body, so each case cuts a reply with a status
// line and headers, as it arrives over the socket.
std::string Reply(std::string_view body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + std::string(body);
}

TEST(GoogleRequest, ExactBytes) {
  // The space in "Hello world" goes out as %20, not '+', and the source and target codes follow
  // the query text.
  EXPECT_EQ(
      translate::BuildGoogleRequest(translate::QueryText(L"Hello world"), "auto", "de", kContext),
      "GET /translate_a/single?client=t&hl=en&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t&dt=at"
      "&ie=UTF-8&oe=UTF-8&rom=&ssel=&tsel=&tk=&q=Hello%20world&sl=auto&tl=de HTTP/1.0\r\n"
      "Host: translate.example\r\n"
      "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n"
      "User-Agent: UA\r\n"
      "Proxy-Authorization: Basic dTpw\r\n"
      "\r\n");
  // Without a proxy line the header ends right after the User-Agent line.
  const std::string bare = translate::BuildGoogleRequest(translate::QueryText(L"\u00e9"), "en", "fr",
                                                         {"h", "User-Agent: UA\r\n", ""});
  // U+00E9 is encoded as UTF-8 (C3 A9) and then percent-encoded, which matches the ie=UTF-8
  // parameter.
  EXPECT_NE(bare.find("&q=%C3%A9&sl=en&tl=fr HTTP/1.0\r\n"), std::string::npos);
  // An empty proxy line adds nothing: the User-Agent line is followed directly by the blank line
  // that ends the head.
  EXPECT_TRUE(bare.ends_with("\r\nUser-Agent: UA\r\n\r\n"));
}

TEST(GoogleReply, Translation) {
  struct Case {
    std::string body;
    const wchar_t* translation;
    const char* why;
  };
  // Each case holds a body, the expected translation and the reason that is printed on failure.
  const Case cases[] = {
      {R"([[["Hallo","Hello"]],,"en"])", L"Hallo", "one segment"},
      {R"([[["Guten Tag. ","Good day."],["Wie geht's?","How are you?"]],,"en"])", L"Guten Tag. Wie geht's?",
       "segments joined as they are"},
      {R"([[["\u0026lt;b\u0026gt;x","<b>x"]]])", L"<b>x", "escape rows 1 and 2"},
      {R"([[["a \u0026quot;b\u0026quot; \u0026amp; c \u003d \u003cd\u003e","x"]]])", L"a \"b\" & c = <d>",
       "rows 3 to 7 in order: \\u0026amp; becomes &amp; then &"},
      {R"([[["say \"hi\"","x"]]])", L"say \"hi\"", "escaped double quote"},
      {R"([[["Hallo\r\n","x"]]])", L"Hallo\r\n", "trimmed before unescaping: the CR LF stays"},
      {R"([[["Hallo   ","x"]]])", L"Hallo", "trailing blanks trimmed"},
      {R"([[["it&#39;s","x"]]])", L"it's", "numeric references decoded last"},
      {R"([[["",""]]])", L"", "empty translation"},
      {R"([[["Hallo"]],"x"]"]])", L"Hallo", "the first closing marker ends the text"},
      {R"(x"]][[["Hallo","Hello"]]])", L"", "closing marker before the opening one"},
      {R"([[[Hallo,Hello"]])", L"", "segment not starting with a quote"},
  };
  // The false argument asks for no transliteration; only the translation field is checked here.
  for (const Case& c : cases)
    EXPECT_EQ(CutGoogleReply(Reply(c.body), false).translation, c.translation) << c.why;
  // A reply with no head has its opening marker at offset 0, and that gives an empty result.
  EXPECT_EQ(CutGoogleReply(R"([[["Hallo","Hello"]]])", false).translation, L"")
      << "opening marker at position 0";
}

TEST(GoogleReply, Transliteration) {
  // The second segment, two nulls and then a quoted word, holds the transliteration; its trailing
  // blank is trimmed.
  const std::string reply = Reply(R"([[["Привет","Hello"],[null,null,"Privet "]],,"en"])");
  const translate::GoogleResult outgoing = CutGoogleReply(reply, true);
  EXPECT_EQ(outgoing.translation, L"Привет");
  EXPECT_EQ(outgoing.transliteration, L"Privet");
  // With false, the transliteration stays empty even though the reply carries one.
  const translate::GoogleResult incoming = CutGoogleReply(reply, false);
  EXPECT_EQ(incoming.translation, L"Привет");
  EXPECT_EQ(incoming.transliteration, L"");

  // Two commas then the quoted word; escapes apply to it as well.
  EXPECT_EQ(CutGoogleReply(Reply(R"([[["x","y"],[,,"a\u003db"]]])"), true).transliteration, L"a=b");
  // Only a transliteration: no result at all.
  const translate::GoogleResult none = CutGoogleReply(Reply(R"([[[,,"Privet"]]])"), true);
  // A reply whose only segment lacks a quoted translation fills neither field.
  EXPECT_EQ(none.translation, L"");
  EXPECT_EQ(none.transliteration, L"");
}

}  // namespace
