#pragma once
// The translation services, one row each: where its languages are stored, how
// a language code becomes the service's own code and which flag marks it, the
// host its requests name and the client they go through, and its exchange.
// Each row is made in its service's own file; the table orders them by the
// stored `Translator` number.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/service_hosts.h"
#include "settings/settings.h"
#include "translate/request_context.h"
#include "translate/service_clients.h"

namespace translate {

// The value of the `Translator` setting. The numbers are stored: a service
// keeps its number for good. kApertium translates on this machine with the
// installed language pairs.
enum class Translator : int {
  kGoogle = 0,
  kBabylon = 1,
  kBing = 2,
  kSysTran = 3,
  kPromt = 4,
  kYandex = 5,
  kApertium = 6
};

// The service a stored `Translator` number names; nothing when it names none.
std::optional<Translator> TranslatorFrom(int stored);

// Flag code of an automatic entry in the language lists: take the flag of the
// actual target instead.
inline constexpr std::wstring_view kAutoCode = L"AUTO";

// One row of a code or flag table: (key, value).
using LanguagePair = std::pair<std::wstring_view, std::wstring_view>;

struct Translation {
  std::wstring text;  // empty: no result
  std::wstring transliteration;
};

// One outgoing exchange: `message` is the cleaned text, `source`/`target` the
// service's own codes as OutgoingCodes holds them. `context` names the row's
// host and the client's authorization line. Every failure gives an empty text.
using ExchangeFunction = Translation (*)(const ExchangeChannel& channel, const RequestContext& context,
                                         std::wstring_view message, std::wstring_view source,
                                         std::wstring_view target);

struct Service {
  Translator translator;
  std::wstring_view label;      // shown in the service picker
  std::wstring_view imageFile;  // in the "res" folder beside the program
  std::wstring_view listFile;   // language list beside the program; empty when the
                                // languages are the installed ones (offline)
  std::wstring settings::Settings::*sourceKey;
  // Null for a service without targets: its source is a pair code (SysTran),
  // and it has no per-contact choice.
  std::wstring settings::Settings::*targetKey;

  // A target code's own form: the value of its row in `codeMap`; a code the
  // map does not list becomes `unknownCode`, or passes unchanged when that is empty.
  std::span<const LanguagePair> codeMap = {};
  std::wstring_view unknownCode = {};
  // The flag of a target, by the service's own code; none listed: no flag.
  std::span<const LanguagePair> flags = {};

  // The host the requests name, the long-lived client they go through, and
  // the exchange. Left empty by the offline service, which has no web part.
  std::string_view host = {};
  net::WebClient net::ServiceClients::*client = nullptr;
  ExchangeFunction exchange = nullptr;

  bool offline = false;         // translates with the installed pairs, never on the web
  bool transliterates = false;  // its text carries a transliteration line when the user wants one
  // In edit mode its translations still go out as a message of their own.
  bool sendsEditsAsNewMessage = false;
};

// Every service, in stored-number order (the service picker's order too).
std::span<const Service> Services();
const Service& ServiceFor(Translator translator);
// Null when `stored` is not a service number.
const Service* FindService(int stored);

// The service's code for a target language code (see Service::codeMap).
// SysTran's pair code is never mapped; the offline service takes the
// program's own codes.
std::wstring MapTargetCode(Translator translator, std::wstring_view code);

// The flag code marking a translation into `target` (the service's own code,
// after MapTargetCode); empty when the service's table has none. SysTran has
// no table: its flag comes from the chosen pair.
std::wstring_view FlagCode(Translator translator, std::wstring_view target);

// Every flag code the tables can give, each once: the flag images that must
// ship beside the program.
std::vector<std::wstring_view> AllFlagCodes();

}  // namespace translate
