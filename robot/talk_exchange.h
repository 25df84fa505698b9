#pragma once
// The bot service's two exchanges as pure functions: the request bytes, and
// what a raw reply (headers included) says. Sending is the caller's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace robot {

// "GET http://<robot host>/pandora/talk-xml?botid=..&input=..&custid=.." and
// the header block (no User-Agent line). The bot id and the conversation id
// go out percent-encoded as UTF-8: the ids the service hands out are letters
// and digits and so travel unchanged, while a space, "&", CR/LF or a
// non-ASCII character typed into the id can neither split the request line
// nor add a header or a query value. `proxyLine` is the client's
// authorization line, written when not empty.
std::string BuildTalkRequest(std::wstring_view botId, std::wstring_view input, std::wstring_view custid,
                             std::string_view proxyLine);

// "GET http://<robot host>/botmaster/en/mostactive" and the header block.
std::string BuildMostActiveRequest(std::string_view proxyLine);

enum class ReplyShape {
  kNone,          // neither shape: nothing usable
  kConversation,  // custid="..." with the answer between "</input><that>" and "</that></result>"
  kMessage,       // a "<message>" from the service, taken as it stands
};

struct TalkReply {
  ReplyShape shape = ReplyShape::kNone;
  // The conversation id the reply hands out; nothing when it carried none.
  std::optional<std::wstring> custid;
  // The answer: decoded for a conversation, raw for a message. May be empty.
  std::wstring answer;
  // The service said that the bot is not usable: a "<message>" of a
  // successful reply, or an error reply (status line not 2xx, or a result
  // status other than "0"), holds one of the service's "bot not usable" texts.
  // The bot's own answer never counts, whatever its words.
  bool botUnusable = false;
};

// Reads a raw reply, status line included. A reply that is not valid UTF-8
// counts as empty; an error reply gives no answer.
TalkReply ParseTalkReply(std::string_view reply);

// True when `text` holds one of the texts by which the service says that a bot
// does not exist or cannot be used.
bool HasErrorMarker(std::wstring_view text);

// The answer's escapes and entities, "<br>" as CR LF, then numeric references.
void DecodeAnswer(std::wstring& answer);

// The bot ids linked from the most-active page ("?botid=<id>\""), in page
// order, duplicates kept. Ids of one character, and ids holding white space or
// control characters (they would end up in the settings file and the request
// line), are left out.
std::vector<std::wstring> ParseMostActive(std::string_view page);

}  // namespace robot
