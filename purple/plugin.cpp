// The libpurple core plugin: the program's engine on libpurple's chat
// network. Received messages are translated off the main loop and shown in
// their conversation as a system line; messages the user sends are held,
// translated off the main loop and sent in their place, in the order typed.
// libpurple and GLib objects are touched only on the main loop: the engine's
// threads queue what they ask of the chat in the network (purple_network.h),
// and one idle callback carries it out, looking each account and
// conversation up again.

#define PURPLE_PLUGINS

#include <glib.h>
// libpurple's headers
#include <account.h>
#include <blist.h>
#include <connection.h>
#include <conversation.h>
#include <core.h>
#include <debug.h>
#include <plugin.h>
#include <pluginpref.h>
#include <prefs.h>
#include <proxy.h>
#include <request.h>
#include <signals.h>
#include <util.h>
#include <version.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "offline/apertium.h"
#include "purple/flow_summary.h"
#include "purple/line_pieces.h"
#include "purple/proxy_choice.h"
#include "purple/purple_network.h"
#include "settings/contact_lists.h"
#include "text/text_codec.h"
#include "translate/contact_languages.h"
#include "translate/services.h"
#include "translate/target_rules.h"

namespace {

using purple_plugin::AddressOf;
using purple_plugin::ChatNameOf;
using purple_plugin::ConversationAddress;
using purple_plugin::Delivery;

constexpr char kPluginId[] = "core-tessavo-varenth";
constexpr char kPrefRoot[] = "/plugins/core/tessavo-varenth";
constexpr char kDebugCategory[] = "tessavo-varenth";
// A buddy's own language, kept in the buddy list node; kNeverTranslate there
// means the user wants nothing of this buddy's translated.
constexpr char kBuddyLanguage[] = "tessavo-varenth-language";
constexpr char kNeverTranslate[] = "00";

std::string PrefPath(const char* name) { return std::string(kPrefRoot) + "/" + name; }

std::string StringPref(const char* name) {
  const char* value = purple_prefs_get_string(PrefPath(name).c_str());
  return value != nullptr ? value : "";
}

// The user's language from the locale ("es_ES.UTF-8" -> "es"); English when
// the locale names none.
std::string LocaleLanguage() {
  for (const gchar* const* names = g_get_language_names(); *names != nullptr; ++names) {
    const std::string name = *names;
    if (name.size() >= 2 && name != "C" && name != "POSIX" && g_ascii_isalpha(name[0]) &&
        g_ascii_isalpha(name[1]))
      return name.substr(0, 2);
  }
  return "en";
}

bool OfflineInstalled() { return !offline::FindInstalledPairs(offline::DefaultModesFolder()).empty(); }

ConversationAddress AddressIn(PurpleAccount* account, PurpleConversationType type, const char* name) {
  return {purple_account_get_username(account), purple_account_get_protocol_id(account),
          static_cast<int>(type), name};
}

PurpleAccount* AccountOf(const ConversationAddress& address) {
  return purple_accounts_find(address.accountName.c_str(), address.protocolId.c_str());
}

// A message the user sent, held back until the engine releases it. Main
// loop only.
struct Held {
  std::int32_t id = 0;
  ConversationAddress to;  // an IM conversation
  std::string markup;      // as typed
  std::string plain;       // as the engine got it
  bool ready = false;
  std::string send;     // what goes out in its place, once ready
  std::string failure;  // why it goes as typed, once ready; empty when nothing went wrong
};

void ScheduleDelivery();

// What the plugin runs while it is loaded. Created in load, destroyed in
// unload (or left to a worker that outlived its bound).
struct Running {
  purple_plugin::PurpleNetwork network{ScheduleDelivery};
  purple_plugin::PurpleFrontEnd frontEnd{network};
  std::unique_ptr<engine::Engine> engine;
  // The user's held messages, oldest first; each leaves when it is sent, so
  // none is sent twice. Main loop only.
  std::deque<Held> held;
  std::int32_t lastId = 0;
  // Apertium's pairs as found when the plugin loaded (the engine's are the same).
  bool offlineInstalled = false;
  // The user has been told that received messages wait for Apertium.
  bool toldNotInstalled = false;
  // The conversations told that the account's proxy cannot be used
  // (account, protocol and conversation names).
  std::set<std::string> toldProxyUnusable;
  // System lines waiting for the main loop's next turn: a received message's
  // conversation may be opened only after the signal that brought it.
  std::deque<std::pair<ConversationAddress, std::string>> notices;
  // The proxy the engine's web clients were last given.
  net::ProxySettings proxy;
};
Running* running = nullptr;

// Set while the plugin sends a message itself, so that sending-im-msg lets it
// through instead of holding it again.
bool sendingOwn = false;

// A long text goes as several lines, each short enough for Pidgin to show
// whole (see SystemLinePieces).
void WriteSystemLine(PurpleConversation* conversation, const std::string& text,
                     PurpleMessageFlags flags = PURPLE_MESSAGE_SYSTEM) {
  for (const std::string& piece : purple_plugin::SystemLinePieces(text)) {
    gchar* escaped = g_markup_escape_text(piece.c_str(), static_cast<gssize>(piece.size()));
    purple_conversation_write(conversation, nullptr, escaped, flags, std::time(nullptr));
    g_free(escaped);
  }
}

PurpleConversation* FindConversation(const ConversationAddress& address) {
  PurpleAccount* account = AccountOf(address);
  if (account == nullptr) return nullptr;
  return purple_find_conversation_with_account(static_cast<PurpleConversationType>(address.type),
                                               address.name.c_str(), account);
}

std::string Escaped(const std::string& text) {
  gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  std::string markup = escaped;
  g_free(escaped);
  return markup;
}

// The markup a released message goes out as. The engine's text is plain:
// either the translation alone, or the original, a line break and the
// translation; the original keeps the markup it was typed with.
std::string ReleasedMarkup(const Held& message, const std::wstring& text) {
  const std::string utf8 = text::ToUtf8(text);
  const std::string lead = message.plain + "\r\n";
  if (utf8.starts_with(lead)) return message.markup + "<br>" + Escaped(utf8.substr(lead.size()));
  std::string markup;
  std::size_t start = 0;
  for (std::size_t end; (end = utf8.find("\r\n", start)) != std::string::npos; start = end + 2)
    markup += Escaped(utf8.substr(start, end - start)) + "<br>";
  return markup + Escaped(utf8.substr(start));
}

// Sends a held message (as typed or as translated) in its conversation, which
// is opened again when the user closed it meanwhile. False, leaving it held,
// while its account is not connected.
bool SendHeld(const Held& message, const std::string& markup, const std::string& failure) {
  PurpleAccount* account = AccountOf(message.to);
  if (account == nullptr || !purple_account_is_connected(account)) return false;
  PurpleConversation* conversation = FindConversation(message.to);
  if (conversation == nullptr)
    conversation = purple_conversation_new(PURPLE_CONV_TYPE_IM, account, message.to.name.c_str());
  sendingOwn = true;
  purple_conv_im_send(PURPLE_CONV_IM(conversation), markup.c_str());
  sendingOwn = false;
  if (!failure.empty()) WriteSystemLine(conversation, "Sent untranslated: " + failure);
  return true;
}

// Sends the held messages that are ready, in the order typed, stopping at the
// first still being translated. A message whose account is offline stays
// held until the account is connected again: what the user typed is not lost.
void SendReady() {
  if (running == nullptr) return;
  for (auto it = running->held.begin(); it != running->held.end() && it->ready;) {
    if (SendHeld(*it, it->send, it->failure))
      it = running->held.erase(it);
    else
      ++it;
  }
}

// Unloading or quitting: every held message goes now, as translated when it
// is ready, otherwise as typed; one whose account is offline is written back
// into its conversation, whole, so that the user can send it again.
void SendAllHeld() {
  if (running == nullptr) return;
  std::deque<Held> held = std::exchange(running->held, {});
  for (const Held& message : held) {
    if (SendHeld(message, message.ready ? message.send : message.markup,
                 message.ready ? message.failure : ""))
      continue;
    purple_debug_warning(kDebugCategory, "a held message could not be sent: its account is offline\n");
    PurpleAccount* account = AccountOf(message.to);
    if (account == nullptr) continue;
    PurpleConversation* conversation = FindConversation(message.to);
    if (conversation == nullptr)
      conversation = purple_conversation_new(PURPLE_CONV_TYPE_IM, account, message.to.name.c_str());
    WriteSystemLine(conversation, "Not sent: " + message.plain);
  }
}

void Release(const Delivery& delivery) {
  for (Held& message : running->held) {
    if (message.id != delivery.messageId) continue;
    message.ready = true;
    message.send = delivery.translation ? ReleasedMarkup(message, *delivery.translation) : message.markup;
    message.failure = text::ToUtf8(delivery.text);
  }
}

void Carry(const Delivery& delivery) {
  if (delivery.kind == Delivery::Kind::kDebug) {
    purple_debug_info(kDebugCategory, "%s\n", text::ToUtf8(delivery.text).c_str());
    return;
  }
  if (delivery.kind == Delivery::Kind::kRelease) {
    Release(delivery);
    return;
  }
  const std::optional<ConversationAddress> address = AddressOf(delivery.chatName);
  // Closed meanwhile, or the account gone: nothing to write into.
  PurpleConversation* conversation = address ? FindConversation(*address) : nullptr;
  if (conversation == nullptr) return;
  const std::string text = text::ToUtf8(delivery.text);
  if (delivery.kind == Delivery::Kind::kShowLine) {
    WriteSystemLine(conversation, text);
  } else if (address->type == PURPLE_CONV_TYPE_IM) {
    sendingOwn = true;
    purple_conv_im_send(PURPLE_CONV_IM(conversation), Escaped(text).c_str());
    sendingOwn = false;
  } else if (address->type == PURPLE_CONV_TYPE_CHAT) {
    purple_conv_chat_send(PURPLE_CONV_CHAT(conversation), Escaped(text).c_str());
  }
}

// The idle callback that carries the deliveries out. Scheduled from any
// thread; unload removes it, so it never runs once the plugin is unloaded.
std::mutex idleMutex;  // guards idleSource, accepting
guint idleSource = 0;
bool accepting = false;

gboolean DeliverResults(gpointer) {
  {
    std::lock_guard lock(idleMutex);
    idleSource = 0;
  }
  if (running == nullptr) return G_SOURCE_REMOVE;
  for (const Delivery& delivery : running->network.TakeDeliveries()) Carry(delivery);
  for (const auto& [address, text] : std::exchange(running->notices, {}))
    if (PurpleConversation* conversation = FindConversation(address)) WriteSystemLine(conversation, text);
  SendReady();
  return G_SOURCE_REMOVE;
}

// Any thread.
void ScheduleDelivery() {
  std::lock_guard lock(idleMutex);
  if (!accepting || idleSource != 0) return;
  idleSource = g_idle_add(DeliverResults, nullptr);
}

// Writes a system line into a received message's conversation once the
// main loop has opened it.
void Tell(const ConversationAddress& address, std::string text) {
  running->notices.emplace_back(address, std::move(text));
  ScheduleDelivery();
}

static_assert(static_cast<int>(purple_plugin::PurpleProxyKind::kUseGlobal) == PURPLE_PROXY_USE_GLOBAL &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kNone) == PURPLE_PROXY_NONE &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kHttp) == PURPLE_PROXY_HTTP &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kSocks4) == PURPLE_PROXY_SOCKS4 &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kSocks5) == PURPLE_PROXY_SOCKS5 &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kEnvironment) == PURPLE_PROXY_USE_ENVVAR &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kTor) == PURPLE_PROXY_TOR);

// The account's proxy (or the global one it defers to) for the web
// services, or why none may be used (see ChooseProxy).
purple_plugin::ProxyChoice ProxyOf(PurpleAccount* account) {
  PurpleProxyInfo* info = purple_proxy_get_setup(account);
  if (info == nullptr) return {};
  auto value = [](const char* text) { return std::string_view(text != nullptr ? text : ""); };
  return purple_plugin::ChooseProxy(purple_proxy_info_get_type(info), value(purple_proxy_info_get_host(info)),
                                    purple_proxy_info_get_port(info),
                                    value(purple_proxy_info_get_username(info)),
                                    value(purple_proxy_info_get_password(info)));
}

// The language set for the buddy, or empty.
std::string BuddyLanguage(PurpleAccount* account, const char* sender) {
  PurpleBuddy* buddy = purple_find_buddy(account, sender);
  if (buddy == nullptr) return {};
  const char* code = purple_blist_node_get_string(PURPLE_BLIST_NODE(buddy), kBuddyLanguage);
  return code != nullptr ? code : "";
}

std::wstring ShownName(PurpleAccount* account, const char* sender) {
  if (PurpleBuddy* buddy = purple_find_buddy(account, sender)) {
    if (const char* alias = purple_buddy_get_contact_alias(buddy); alias != nullptr && *alias != '\0')
      return text::FromUtf8(alias);
  }
  // A chat address without its resource ("partner@host/laptop").
  std::string name = sender;
  if (const auto slash = name.find('/'); slash != std::string::npos && slash > 0) name.resize(slash);
  return text::FromUtf8(name);
}

// The engine's settings from the plugin's preferences and the account's proxy
// (see ChooseProxy), taken again at each message: the user may have changed
// them meanwhile. The preferences hold plain language codes; each service
// gets its own, and a service without targets takes the pair as its source
// ("en_de"). The buddies' languages are kept in the per-contact list (see
// NoteBuddyLanguage).
void SettingsFromPreferences(settings::Settings& s, const net::ProxySettings& proxy) {
  const int number = purple_prefs_get_int(PrefPath("service").c_str());
  s.EnableTranslation = purple_prefs_get_bool(PrefPath("outgoing").c_str()) ? 1 : 0;
  s.TranslateIncoming = purple_prefs_get_bool(PrefPath("incoming").c_str()) ? 1 : 0;
  s.TranslateIncomingLanguage = text::FromUtf8(StringPref("incoming_to"));
  s.Translator = number;
  if (const translate::Service* service = translate::FindService(number)) {
    const std::wstring from = text::FromUtf8(StringPref("from"));
    const std::wstring to = text::FromUtf8(StringPref("to"));
    auto own = [&](const std::wstring& code) {
      return code == translate::kAutoCode ? code : translate::MapTargetCode(service->translator, code);
    };
    if (service->targetKey != nullptr) {
      s.*service->sourceKey = own(from);
      s.*service->targetKey = own(to);
    } else {
      s.*service->sourceKey = from + L"_" + to;
    }
  }
  // The translation under the original (mode 0) or in its place (mode 1).
  s.SkypeIntegration = static_cast<int>(settings::IntegrationMode::kEditMessage);
  s.HideOriginalMessages = purple_prefs_get_int(PrefPath("mode").c_str()) == 1 ? 1 : 0;
  s.ShowFlags = 0;
  s.ShowTranslit = 0;
  // What the plugin does not offer stays off: no robot, no speech, and no
  // update check of the desktop program.
  s.EnableRobot = 0;
  s.SpeechVoice = 0;
  s.ManualUpdateCheck = 1;
  s.ProxyEnable = proxy.enabled ? 1 : 0;
  s.ProxyAddress = proxy.address;
  s.ProxyPort = proxy.port;
  s.ProxyType = proxy.type;
  s.ProxyUsername = proxy.username;
  s.ProxyPassword = proxy.password;
}

bool SameProxy(const net::ProxySettings& a, const net::ProxySettings& b) {
  return a.enabled == b.enabled && a.address == b.address && a.port == b.port && a.type == b.type &&
         a.username == b.username && a.password == b.password;
}

// Before each message is handed to the engine. One account's proxy at a
// time: the engine's web clients take the proxy of the account whose message
// came last.
void ApplyPreferences(const net::ProxySettings& proxy) {
  running->engine->ChangeSettings([&](settings::Settings& s) { SettingsFromPreferences(s, proxy); });
  if (!SameProxy(proxy, running->proxy)) {
    running->proxy = proxy;
    running->engine->ApplyProxySettings();
  }
}

// The buddy's language as the engine's per-contact language: into it the
// user's messages are translated, and from it the buddy's are read.
void NoteBuddyLanguage(const std::wstring& handle, const std::string& language) {
  running->engine->ChangeSettings([&](settings::Settings& s) {
    settings::ContactPairList list(s.TranslateOnlyList);
    list.Remove(handle);
    // The list's own separators cannot be part of a name in it.
    if (!language.empty() && handle.find_first_of(L",|") == std::wstring::npos)
      list.AddIfNew(handle, text::FromUtf8(language));
    s.TranslateOnlyList = list.ToText();
  });
}

// A received message, from an IM or a group chat, handed to the engine for
// translation into the user's language; `where` names the conversation its
// line goes into.
void QueueReceived(PurpleAccount* account, const char* sender, const char* message,
                   const ConversationAddress& where) {
  if (!purple_prefs_get_bool(PrefPath("incoming").c_str())) return;
  // A room's sender is a nick, which anyone may choose: it is never looked up
  // as a buddy, so it cannot borrow a buddy's alias or language.
  const bool im = where.type == PURPLE_CONV_TYPE_IM;
  const std::string language = im ? BuddyLanguage(account, sender) : std::string();
  if (language == kNeverTranslate) return;
  const translate::Service* chosen =
      translate::FindService(purple_prefs_get_int(PrefPath("service").c_str()));
  if (chosen != nullptr && chosen->offline && !running->offlineInstalled) {
    // Nothing goes to a web service the user did not choose: say once why
    // nothing is translated.
    if (!running->toldNotInstalled)
      Tell(where,
           "Received messages are not translated: Apertium is not installed. A web service can be chosen in "
           "the plugin's preferences.");
    running->toldNotInstalled = true;
    return;
  }
  const purple_plugin::ProxyChoice proxy = ProxyOf(account);
  if (chosen != nullptr && !chosen->offline && !proxy.unusable.empty()) {
    // No web request, and no direct one around the user's proxy: the
    // conversation says once why nothing is translated.
    const std::string key = where.accountName + "\n" + where.protocolId + "\n" + where.name;
    if (running->toldProxyUnusable.insert(key).second)
      Tell(where, "Received messages are not translated: " + proxy.unusable +
                      ". Nothing is sent to the web service.");
    return;
  }
  gchar* plain = purple_markup_strip_html(message);
  const std::wstring body = text::FromUtf8(plain != nullptr ? plain : "");
  g_free(plain);
  if (body.empty()) return;
  // A room's member is known by the room and the nick; the name shown is the nick.
  const std::wstring handle = text::FromUtf8(im ? std::string(sender) : where.name + "/" + sender);
  running->network.SetContact(
      {handle, im ? ShownName(account, sender) : text::FromUtf8(sender), text::FromUtf8(language), true});
  if (im) NoteBuddyLanguage(handle, language);
  ApplyPreferences(proxy.settings);
  running->network.Report({++running->lastId, body, false, handle, handle, ChatNameOf(where),
                           static_cast<std::int64_t>(std::time(nullptr))});
}

void OnReceivedIm(PurpleAccount* account, char* sender, char* message, PurpleConversation*,
                  PurpleMessageFlags, gpointer) {
  if (running == nullptr || account == nullptr || sender == nullptr || message == nullptr) return;
  QueueReceived(account, sender, message, AddressIn(account, PURPLE_CONV_TYPE_IM, sender));
}

// Whether a group chat's message is translated: not the user's own, which the
// server repeats to every member, nor the room's history replayed on joining
// (delayed), which was said before the user came.
bool TranslatesChatMessage(PurpleMessageFlags flags) {
  return (flags & (PURPLE_MESSAGE_SEND | PURPLE_MESSAGE_DELAYED)) == 0;
}

void OnReceivedChat(PurpleAccount* account, char* sender, char* message, PurpleConversation* chat,
                    PurpleMessageFlags flags, gpointer) {
  if (running == nullptr || account == nullptr || chat == nullptr || sender == nullptr ||
      message == nullptr || !TranslatesChatMessage(flags))
    return;
  const char* nick = purple_conv_chat_get_nick(PURPLE_CONV_CHAT(chat));
  if (nick != nullptr && std::string(nick) == sender) return;
  QueueReceived(account, sender, message,
                AddressIn(account, PURPLE_CONV_TYPE_CHAT, purple_conversation_get_name(chat)));
}

// The user sends a message: with outgoing translation on, it is held (the
// send cancelled by emptying the message) and handed to the engine, which
// releases it. A message not to be translated is held too while others wait,
// to keep its place; it is ready at once, and goes on the main loop's next turn.
void OnSendingIm(PurpleAccount* account, const char* receiver, char** message, gpointer) {
  if (running == nullptr || sendingOwn || account == nullptr || receiver == nullptr || message == nullptr ||
      *message == nullptr || **message == '\0')
    return;
  const std::string language = BuddyLanguage(account, receiver);
  const bool translate = purple_prefs_get_bool(PrefPath("outgoing").c_str()) && language != kNeverTranslate;
  if (!translate && running->held.empty()) return;
  gchar* plain = purple_markup_strip_html(*message);
  Held held{++running->lastId,
            AddressIn(account, PURPLE_CONV_TYPE_IM, receiver),
            *message,
            plain != nullptr ? plain : "",
            false,
            {},
            {}};
  g_free(plain);
  g_free(*message);
  *message = nullptr;

  const translate::Service* chosen =
      translate::FindService(purple_prefs_get_int(PrefPath("service").c_str()));
  const purple_plugin::ProxyChoice proxy = ProxyOf(account);
  std::string failure;
  if (!translate || held.plain.empty()) {
    // Goes as typed, with nothing to say.
  } else if (chosen != nullptr && chosen->offline && !running->offlineInstalled) {
    failure = "Apertium is not installed";
  } else if ((chosen == nullptr || !chosen->offline) && !proxy.unusable.empty()) {
    failure = proxy.unusable;
  } else {
    const std::wstring handle = text::FromUtf8(receiver);
    running->network.SetContact({handle, ShownName(account, receiver), text::FromUtf8(language), true});
    NoteBuddyLanguage(handle, language);
    ApplyPreferences(proxy.settings);
    const std::int32_t id = held.id;
    const engine::ChatMessage own{id,
                                  text::FromUtf8(held.plain),
                                  true,
                                  text::FromUtf8(purple_account_get_username(account)),
                                  handle,
                                  ChatNameOf(held.to),
                                  static_cast<std::int64_t>(std::time(nullptr))};
    const std::string shown = held.plain;
    running->held.push_back(std::move(held));
    // The engine releases it (through a delivery) whatever happens.
    if (running->network.Report(own)) {
      // The send was cancelled, so the conversation would show nothing until
      // the translation is done: the user sees at once what they typed,
      // marked as waiting. Not logged: the log gets the message as it goes out.
      PurpleConversation* conversation =
          purple_find_conversation_with_account(PURPLE_CONV_TYPE_IM, receiver, account);
      if (conversation != nullptr)
        WriteSystemLine(conversation, "Translating: " + shown,
                        static_cast<PurpleMessageFlags>(PURPLE_MESSAGE_SYSTEM | PURPLE_MESSAGE_NO_LOG));
      return;
    }
    held = std::move(running->held.back());
    running->held.pop_back();
  }
  held.ready = true;
  held.send = held.markup;
  held.failure = std::move(failure);
  running->held.push_back(std::move(held));
  ScheduleDelivery();
}

// A buddy's language, chosen from its context menu. The dialog carries the
// buddy's account and name, not the buddy: it may be removed while the
// dialog is open, and is looked up again when the user answers.
struct BuddyAddress {
  std::string accountName, protocolId, name;
};

constexpr char kLanguageField[] = "language";
// The addresses of the dialogs open now (main loop only). A client may close
// a dialog without answering it (the plugin unloading, a client without
// dialogs), so they are not left to the callbacks to free.
std::list<BuddyAddress> openDialogs;

void CloseDialog(BuddyAddress* address) {
  openDialogs.remove_if([address](const BuddyAddress& open) { return &open == address; });
}

// The choices of the dialog: the plugin's own setting, then the contact
// languages, "00" shown as "Don't translate".
std::vector<std::pair<std::string, std::string>> LanguageChoices() {
  std::vector<std::pair<std::string, std::string>> choices = {{"", "As the plugin's settings say"}};
  for (const translate::ContactLanguage& language : translate::ContactLanguages())
    choices.emplace_back(text::ToUtf8(language.code),
                         language.code == L"00" ? "Don't translate" : text::ToUtf8(language.name));
  return choices;
}

void OnLanguageChosen(BuddyAddress* address, PurpleRequestFields* fields) {
  const BuddyAddress answered = *address;
  CloseDialog(address);
  PurpleAccount* account = purple_accounts_find(answered.accountName.c_str(), answered.protocolId.c_str());
  PurpleBuddy* buddy = account != nullptr ? purple_find_buddy(account, answered.name.c_str()) : nullptr;
  if (buddy == nullptr) return;  // removed meanwhile
  const int index = purple_request_fields_get_choice(fields, kLanguageField);
  const auto choices = LanguageChoices();
  if (index < 0 || static_cast<std::size_t>(index) >= choices.size()) return;
  PurpleBlistNode* node = PURPLE_BLIST_NODE(buddy);
  if (choices[static_cast<std::size_t>(index)].first.empty())
    purple_blist_node_remove_setting(node, kBuddyLanguage);
  else
    purple_blist_node_set_string(node, kBuddyLanguage,
                                 choices[static_cast<std::size_t>(index)].first.c_str());
}

void OnLanguageCancelled(BuddyAddress* address, PurpleRequestFields*) { CloseDialog(address); }

void AskBuddyLanguage(PurpleBlistNode* node, gpointer plugin) {
  if (!PURPLE_BLIST_NODE_IS_BUDDY(node)) return;
  PurpleBuddy* buddy = PURPLE_BUDDY(node);
  PurpleAccount* account = purple_buddy_get_account(buddy);
  const char* current = purple_blist_node_get_string(node, kBuddyLanguage);
  const auto choices = LanguageChoices();
  PurpleRequestField* field = purple_request_field_choice_new(kLanguageField, "Language", 0);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    purple_request_field_choice_add(field, choices[i].second.c_str());
    // The value as well as the default: Pidgin selects the default before it
    // listens for changes, so OK pressed on an untouched list answers with the
    // field's value, which must already be the buddy's current language.
    if (current != nullptr && choices[i].first == current) {
      purple_request_field_choice_set_default_value(field, static_cast<int>(i));
      purple_request_field_choice_set_value(field, static_cast<int>(i));
    }
  }
  PurpleRequestFields* fields = purple_request_fields_new();
  PurpleRequestFieldGroup* group = purple_request_field_group_new(nullptr);
  purple_request_field_group_add_field(group, field);
  purple_request_fields_add_group(fields, group);
  BuddyAddress* address = &openDialogs.emplace_back(BuddyAddress{purple_account_get_username(account),
                                                                 purple_account_get_protocol_id(account),
                                                                 purple_buddy_get_name(buddy)});
  const std::string primary = std::string("The language of ") + purple_buddy_get_contact_alias(buddy);
  purple_request_fields(plugin, "Translation language", primary.c_str(),
                        "Messages to this buddy are translated into it, and messages from the buddy "
                        "are read as written in it.",
                        fields, "OK", PURPLE_CALLBACK(OnLanguageChosen), "Cancel",
                        PURPLE_CALLBACK(OnLanguageCancelled), account, purple_buddy_get_name(buddy), nullptr,
                        address);
}

void OnBuddyMenu(PurpleBlistNode* node, GList** menu, gpointer plugin) {
  if (!PURPLE_BLIST_NODE_IS_BUDDY(node)) return;
  *menu = g_list_append(*menu, purple_menu_action_new("Translation language\u2026",
                                                      PURPLE_CALLBACK(AskBuddyLanguage), plugin, nullptr));
}

// Quitting: the connections close before plugins unload, so held messages
// must go now.
void OnQuitting(gpointer) {
  if (running == nullptr) return;
  for (const Delivery& delivery : running->network.TakeDeliveries()) Carry(delivery);
  SendAllHeld();
}

// An account connected (again): what was held for it goes now.
void OnSignedOn(PurpleConnection*, gpointer) { SendReady(); }

gboolean PluginLoad(PurplePlugin* plugin) {
  // No exception may cross into libpurple's C code.
  try {
    auto starting = std::make_unique<Running>();
    starting->offlineInstalled = OfflineInstalled();
    settings::Settings initial;
    SettingsFromPreferences(initial, {});
    engine::Engine::Options options;
    // The service the user chose reads what arrives too, knowing the buddy's
    // language where it is set.
    options.incomingThroughChosenService = true;
    options.systemLanguage = text::FromUtf8(LocaleLanguage());
    // How long the partner may wait for a message the user typed: past it,
    // it goes as typed. Not in the preference frame; read at load.
    options.heldMessageDeadline =
        std::chrono::seconds(std::clamp(purple_prefs_get_int(PrefPath("held_seconds").c_str()), 1, 600));
    starting->engine =
        std::make_unique<engine::Engine>(starting->frontEnd, starting->network, initial, options);
    running = starting.release();
  } catch (const std::exception& e) {
    purple_debug_error(kDebugCategory, "cannot start: %s\n", e.what());
    return FALSE;
  }
  {
    std::lock_guard lock(idleMutex);
    accepting = true;
  }
  running->engine->Start();
  purple_signal_connect(purple_conversations_get_handle(), "received-im-msg", plugin,
                        PURPLE_CALLBACK(OnReceivedIm), nullptr);
  purple_signal_connect(purple_conversations_get_handle(), "received-chat-msg", plugin,
                        PURPLE_CALLBACK(OnReceivedChat), nullptr);
  purple_signal_connect(purple_conversations_get_handle(), "sending-im-msg", plugin,
                        PURPLE_CALLBACK(OnSendingIm), nullptr);
  purple_signal_connect(purple_connections_get_handle(), "signed-on", plugin, PURPLE_CALLBACK(OnSignedOn),
                        nullptr);
  purple_signal_connect(purple_get_core(), "quitting", plugin, PURPLE_CALLBACK(OnQuitting), nullptr);
  purple_signal_connect(purple_blist_get_handle(), "blist-node-extended-menu", plugin,
                        PURPLE_CALLBACK(OnBuddyMenu), plugin);
  return TRUE;
}

gboolean PluginUnload(PurplePlugin* plugin) {
  purple_signals_disconnect_by_handle(plugin);
  // An open language dialog goes with the plugin.
  purple_request_close_with_handle(plugin);
  openDialogs.clear();
  Running* ending = running;
  running = nullptr;
  if (ending == nullptr) return TRUE;
  // Ends the Apertium stages and the web exchanges, so a translation in
  // progress ends now; what it would have released is never sent.
  const bool ended = ending->engine->Close(engine::Engine::Clock::now() + engine::Engine::kCloseBound);
  {
    std::lock_guard lock(idleMutex);
    accepting = false;
    if (idleSource != 0) g_source_remove(idleSource);
    idleSource = 0;
  }
  // Held messages go now, those translated already as translated, rather
  // than waiting for a plugin that is going away.
  running = ending;
  DeliverResults(nullptr);
  SendAllHeld();
  running = nullptr;
  if (ended) {
    delete ending;
  } else {
    // A thread still runs and uses these objects: leave them to it. What it
    // queues finds no main loop to carry it out (accepting is false).
    purple_debug_warning(kDebugCategory, "a translation did not stop in time; left running\n");
  }
  return TRUE;
}

PurplePluginPrefFrame* PreferenceFrame(PurplePlugin*) {
  PurplePluginPrefFrame* frame = purple_plugin_pref_frame_new();
  // First, what the preferences as they are now send where.
  const std::string summary =
      purple_plugin::FlowSummary({.incoming = purple_prefs_get_bool(PrefPath("incoming").c_str()) != FALSE,
                                  .outgoing = purple_prefs_get_bool(PrefPath("outgoing").c_str()) != FALSE,
                                  .service = purple_prefs_get_int(PrefPath("service").c_str()),
                                  .offlineInstalled = OfflineInstalled()});
  // A label of its own (Pidgin and Finch show a nameless INFO pref as text).
  PurplePluginPref* where = purple_plugin_pref_new_with_label(summary.c_str());
  purple_plugin_pref_set_type(where, PURPLE_PLUGIN_PREF_INFO);
  purple_plugin_pref_frame_add(frame, where);
  auto add = [&](const char* name, const char* label) {
    PurplePluginPref* pref = purple_plugin_pref_new_with_name_and_label(PrefPath(name).c_str(), label);
    purple_plugin_pref_frame_add(frame, pref);
    return pref;
  };
  add("outgoing", "Translate what I send");
  PurplePluginPref* service = add("service", "Service");
  purple_plugin_pref_set_type(service, PURPLE_PLUGIN_PREF_CHOICE);
  static std::vector<std::string> labels;  // the choice list keeps pointers to them
  if (labels.empty())
    for (const translate::Service& s : translate::Services()) labels.push_back(text::ToUtf8(s.label));
  int number = 0;
  for (const std::string& label : labels)
    purple_plugin_pref_add_choice(service, label.c_str(), GINT_TO_POINTER(number++));
  add("from", "From (language code, or AUTO)");
  add("to", "To (language code)");
  PurplePluginPref* mode = add("mode", "Send");
  purple_plugin_pref_set_type(mode, PURPLE_PLUGIN_PREF_CHOICE);
  purple_plugin_pref_add_choice(mode, "The original and ( the translation )", GINT_TO_POINTER(0));
  purple_plugin_pref_add_choice(mode, "The translation only", GINT_TO_POINTER(1));
  add("incoming", "Translate what I receive");
  add("incoming_to", "Translate received messages into (language code)");
  return frame;
}

PurplePluginUiInfo preferenceInfo = {PreferenceFrame, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

PurplePluginInfo info = {
    PURPLE_PLUGIN_MAGIC,
    PURPLE_MAJOR_VERSION,
    PURPLE_MINOR_VERSION,
    PURPLE_PLUGIN_STANDARD,
    nullptr,  // no UI requirement: a core plugin, for every client
    0,
    nullptr,
    PURPLE_PRIORITY_DEFAULT,
    const_cast<char*>(kPluginId),
    const_cast<char*>("Tessavo Varenth"),
    const_cast<char*>("1.0.0"),
    const_cast<char*>("Translates conversations as they happen"),
    const_cast<char*>("Translates received messages into your language and, when asked, what you send "
                      "into your partner's, with the installed Apertium pairs on this machine or a web "
                      "service."),
    const_cast<char*>("Tessavo Varenth developers"),
    nullptr,
    PluginLoad,
    PluginUnload,
    nullptr,
    nullptr,
    nullptr,
    &preferenceInfo,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

void InitPlugin(PurplePlugin*) {
  const std::string language = LocaleLanguage();
  purple_prefs_add_none(kPrefRoot);
  // Nothing is translated, and so nothing leaves the machine, until the user
  // turns a direction on; and the service is the one on this computer even
  // where Apertium is missing, so that turning a direction on sends no text
  // to a web service the user did not choose.
  purple_prefs_add_bool(PrefPath("outgoing").c_str(), FALSE);
  purple_prefs_add_int(PrefPath("service").c_str(), static_cast<int>(translate::Translator::kApertium));
  purple_prefs_add_string(PrefPath("from").c_str(), language.c_str());
  purple_prefs_add_string(PrefPath("to").c_str(), language == "en" ? "es" : "en");
  purple_prefs_add_int(PrefPath("mode").c_str(), 0);
  purple_prefs_add_bool(PrefPath("incoming").c_str(), FALSE);
  purple_prefs_add_string(PrefPath("incoming_to").c_str(), language.c_str());
  purple_prefs_add_int(PrefPath("held_seconds").c_str(), 10);
}

}  // namespace

extern "C" {
PURPLE_INIT_PLUGIN(tessavo_varenth, InitPlugin, info)
}
