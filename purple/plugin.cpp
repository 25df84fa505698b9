// The libpurple core plugin: received messages translated off the main loop
// and shown in their conversation as a system line; messages the user sends
// held, translated off the main loop and sent in their place, in the order
// typed. libpurple and GLib objects are touched only on the main loop; the
// worker hands its results back through one idle callback, which looks each
// account and conversation up again.

#define PURPLE_PLUGINS

#include <glib.h>
// libpurple's headers
#include <account.h>
#include <blist.h>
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

#include "purple/flow_summary.h"
#include "purple/line_pieces.h"
#include "purple/proxy_choice.h"
#include "purple/translation_worker.h"
#include "purple/translators.h"
#include "text/text_codec.h"
#include "translate/contact_languages.h"
#include "translate/services.h"

namespace {

using purple_plugin::Outcome;
using purple_plugin::Request;
using purple_plugin::Result;
using purple_plugin::TranslationWorker;
using purple_plugin::Translators;

constexpr char kPluginId[] = "core-tessavo-varenth";
constexpr char kPrefRoot[] = "/plugins/core/tessavo-varenth";
constexpr char kDebugCategory[] = "tessavo-varenth";
// A buddy's own language, kept in the buddy list node; kNeverTranslate there
// means the user wants nothing of this buddy's translated.
constexpr char kBuddyLanguage[] = "tessavo-varenth-language";
constexpr char kNeverTranslate[] = "00";
// Unloading waits no longer than this for a translation in progress.
constexpr std::chrono::milliseconds kStopBound{800};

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

// A message the user sent, held back until its translation (or the reason
// there is none) is ready. Main loop only.
struct Held {
  std::uint64_t id = 0;
  std::string accountName, protocolId, to;
  std::string markup;  // as typed
  int mode = 0;        // the `mode` preference when it was typed
  bool ready = false;
  std::string send;     // what goes out in its place, once ready
  std::string failure;  // why it goes as typed, once ready; empty when nothing went wrong
};

// What the plugin runs while it is loaded. Created in load, destroyed in unload.
struct Running {
  std::unique_ptr<Translators> translators = std::make_unique<Translators>();
  std::unique_ptr<TranslationWorker> worker;
  // The user's held messages, oldest first; each leaves when it is sent, so
  // none is sent twice. Main loop only.
  std::deque<Held> held;
  std::uint64_t lastId = 0;
  // Apertium's pairs as found when the plugin loaded (the worker's are the same).
  bool offlineInstalled = false;
  // The user has been told that received messages wait for Apertium.
  bool toldNotInstalled = false;
  // The conversations told that the account's proxy cannot be used
  // (account, protocol and conversation names).
  std::set<std::string> toldProxyUnusable;
  // System lines waiting for the main loop's next turn: a received message's
  // conversation may be opened only after the signal that brought it.
  struct Notice {
    std::string accountName, protocolId, conversation;
    PurpleConversationType type;
    std::string text;
  };
  std::deque<Notice> notices;
};
Running* running = nullptr;

// Set while the plugin sends a message itself, so that sending-im-msg lets it
// through instead of holding it again.
bool sendingOwn = false;

// A long text goes as several lines, each short enough for Pidgin to show
// whole (see SystemLinePieces).
void WriteSystemLine(PurpleConversation* conversation, const std::string& text) {
  for (const std::string& piece : purple_plugin::SystemLinePieces(text)) {
    gchar* escaped = g_markup_escape_text(piece.c_str(), static_cast<gssize>(piece.size()));
    purple_conversation_write(conversation, nullptr, escaped, PURPLE_MESSAGE_SYSTEM, std::time(nullptr));
    g_free(escaped);
  }
}

// Sends a held message (as typed or as translated) in its conversation, which
// is opened again when the user closed it meanwhile: the message is not lost.
void SendHeld(const Held& message, const std::string& markup, const std::string& failure) {
  PurpleAccount* account = purple_accounts_find(message.accountName.c_str(), message.protocolId.c_str());
  if (account == nullptr || !purple_account_is_connected(account)) {
    purple_debug_warning(kDebugCategory, "a held message could not be sent: its account is offline\n");
    // The connection went while the message was held: show it to the user
    // rather than dropping it without a word.
    if (account != nullptr)
      if (PurpleConversation* conversation =
              purple_find_conversation_with_account(PURPLE_CONV_TYPE_IM, message.to.c_str(), account)) {
        gchar* plain = purple_markup_strip_html(message.markup.c_str());
        WriteSystemLine(conversation, std::string("Not sent, the account is offline: ") + plain);
        g_free(plain);
      }
    return;
  }
  PurpleConversation* conversation =
      purple_find_conversation_with_account(PURPLE_CONV_TYPE_IM, message.to.c_str(), account);
  if (conversation == nullptr)
    conversation = purple_conversation_new(PURPLE_CONV_TYPE_IM, account, message.to.c_str());
  sendingOwn = true;
  purple_conv_im_send(PURPLE_CONV_IM(conversation), markup.c_str());
  sendingOwn = false;
  if (!failure.empty()) WriteSystemLine(conversation, "Sent untranslated: " + failure);
}

// Sends the held messages that are ready, in the order typed, stopping at the
// first still being translated.
void SendReady() {
  while (running != nullptr && !running->held.empty() && running->held.front().ready) {
    const Held message = std::move(running->held.front());
    running->held.pop_front();
    SendHeld(message, message.send, message.failure);
  }
}

// What a translated message becomes: mode 0 keeps the original and adds the
// translation on a line of its own, mode 1 sends the translation alone. The
// translation is plain text, so it is escaped into markup.
std::string Composed(const std::string& original, const std::wstring& translation, int mode) {
  const std::string text = text::ToUtf8(translation);
  gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  std::string markup = escaped;
  g_free(escaped);
  if (mode == 1) return markup;
  return original + "<br>( " + markup + " )";
}

// Every held message goes as typed (unloading or quitting): a message is
// never lost, and a translation that arrives later finds nothing to send.
void SendAllHeldAsTyped() {
  if (running == nullptr) return;
  std::deque<Held> held = std::exchange(running->held, {});
  for (const Held& message : held)
    SendHeld(message, message.ready ? message.send : message.markup, message.ready ? message.failure : "");
}

// The idle callback that delivers results. The worker schedules it; unload
// removes it, so it never runs once the plugin is unloaded.
std::mutex idleMutex;  // guards idleSource, accepting
guint idleSource = 0;
bool accepting = false;

gboolean DeliverResults(gpointer) {
  {
    std::lock_guard lock(idleMutex);
    idleSource = 0;
  }
  if (running == nullptr) return G_SOURCE_REMOVE;
  for (Result& result : running->worker->TakeResults()) {
    const Request& r = result.request;
    if (r.outgoing) {
      for (Held& message : running->held) {
        if (message.id != r.id) continue;
        message.ready = true;
        message.send =
            result.line.empty() ? message.markup : Composed(message.markup, result.line, message.mode);
        message.failure = text::ToUtf8(result.failure);
      }
      continue;
    }
    PurpleAccount* account = purple_accounts_find(r.accountName.c_str(), r.protocolId.c_str());
    if (account == nullptr) continue;
    PurpleConversation* conversation = purple_find_conversation_with_account(
        static_cast<PurpleConversationType>(r.conversationType), r.conversation.c_str(), account);
    // Closed while the translation ran: nothing to show it in.
    if (conversation == nullptr) continue;
    WriteSystemLine(conversation, text::ToUtf8(result.line));
  }
  for (const Running::Notice& notice : std::exchange(running->notices, {})) {
    PurpleAccount* account = purple_accounts_find(notice.accountName.c_str(), notice.protocolId.c_str());
    if (account == nullptr) continue;
    if (PurpleConversation* conversation =
            purple_find_conversation_with_account(notice.type, notice.conversation.c_str(), account))
      WriteSystemLine(conversation, notice.text);
  }
  SendReady();
  return G_SOURCE_REMOVE;
}

// On the worker thread.
void ScheduleDelivery() {
  std::lock_guard lock(idleMutex);
  if (!accepting || idleSource != 0) return;
  idleSource = g_idle_add(DeliverResults, nullptr);
}

static_assert(static_cast<int>(purple_plugin::PurpleProxyKind::kUseGlobal) == PURPLE_PROXY_USE_GLOBAL &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kNone) == PURPLE_PROXY_NONE &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kHttp) == PURPLE_PROXY_HTTP &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kSocks4) == PURPLE_PROXY_SOCKS4 &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kSocks5) == PURPLE_PROXY_SOCKS5 &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kEnvironment) == PURPLE_PROXY_USE_ENVVAR &&
              static_cast<int>(purple_plugin::PurpleProxyKind::kTor) == PURPLE_PROXY_TOR);

// Writes a system line into a received message's conversation once the
// main loop has opened it.
void Tell(PurpleAccount* account, const char* conversation, PurpleConversationType type, std::string text) {
  running->notices.push_back({purple_account_get_username(account), purple_account_get_protocol_id(account),
                              conversation, type, std::move(text)});
  ScheduleDelivery();
}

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

// A received message, from an IM or a group chat, queued for translation
// into the user's language; `conversation` names where its line goes.
void QueueReceived(PurpleAccount* account, const char* sender, const char* message, const char* conversation,
                   PurpleConversationType type) {
  if (running == nullptr || account == nullptr || sender == nullptr || message == nullptr ||
      conversation == nullptr)
    return;
  if (!purple_prefs_get_bool(PrefPath("incoming").c_str())) return;
  // A room's sender is a nick, which anyone may choose: it is never looked up
  // as a buddy, so it cannot borrow a buddy's alias or language.
  const bool im = type == PURPLE_CONV_TYPE_IM;
  const std::string language = im ? BuddyLanguage(account, sender) : std::string();
  if (language == kNeverTranslate) return;
  const int service = purple_prefs_get_int(PrefPath("service").c_str());
  const translate::Service* chosen = translate::FindService(service);
  if (chosen != nullptr && chosen->offline && !running->offlineInstalled) {
    // Nothing goes to a web service the user did not choose: say once why
    // nothing is translated.
    if (!running->toldNotInstalled)
      Tell(account, conversation, type,
           "Received messages are not translated: Apertium is not installed. A web service can be chosen in "
           "the plugin's preferences.");
    running->toldNotInstalled = true;
    return;
  }
  purple_plugin::ProxyChoice proxy = ProxyOf(account);
  if (chosen != nullptr && !chosen->offline && !proxy.unusable.empty()) {
    // No web request, and no direct one around the user's proxy: the
    // conversation says once why nothing is translated.
    const std::string key = std::string(purple_account_get_username(account)) + "\n" +
                            purple_account_get_protocol_id(account) + "\n" + conversation;
    if (running->toldProxyUnusable.insert(key).second)
      Tell(account, conversation, type,
           "Received messages are not translated: " + proxy.unusable +
               ". Nothing is sent to the web service.");
    return;
  }
  gchar* plain = purple_markup_strip_html(message);
  Request request{.accountName = purple_account_get_username(account),
                  .protocolId = purple_account_get_protocol_id(account),
                  .conversation = conversation,
                  .conversationType = type,
                  .shownName = im ? ShownName(account, sender) : text::FromUtf8(sender),
                  .text = text::FromUtf8(plain != nullptr ? plain : ""),
                  .service = service,
                  .target = text::FromUtf8(StringPref("incoming_to")),
                  .source = text::FromUtf8(language),
                  .proxy = proxy.settings};
  g_free(plain);
  if (request.text.empty()) return;
  running->worker->Submit(std::move(request));
}

void OnReceivedIm(PurpleAccount* account, char* sender, char* message, PurpleConversation*,
                  PurpleMessageFlags, gpointer) {
  QueueReceived(account, sender, message, sender, PURPLE_CONV_TYPE_IM);
}

// Whether a group chat's message is translated: not the user's own, which the
// server repeats to every member, nor the room's history replayed on joining
// (delayed), which was said before the user came.
bool TranslatesChatMessage(PurpleMessageFlags flags) {
  return (flags & (PURPLE_MESSAGE_SEND | PURPLE_MESSAGE_DELAYED)) == 0;
}

void OnReceivedChat(PurpleAccount* account, char* sender, char* message, PurpleConversation* chat,
                    PurpleMessageFlags flags, gpointer) {
  if (chat == nullptr || sender == nullptr || !TranslatesChatMessage(flags)) return;
  const char* nick = purple_conv_chat_get_nick(PURPLE_CONV_CHAT(chat));
  if (nick != nullptr && std::string(nick) == sender) return;
  QueueReceived(account, sender, message, purple_conversation_get_name(chat), PURPLE_CONV_TYPE_CHAT);
}

// The user sends a message: with outgoing translation on, it is held (the
// send cancelled by emptying the message) and queued for the worker. A message
// not to be translated is held too while others wait, to keep its place.
void OnSendingIm(PurpleAccount* account, const char* receiver, char** message, gpointer) {
  if (running == nullptr || sendingOwn || account == nullptr || receiver == nullptr || message == nullptr ||
      *message == nullptr || **message == '\0')
    return;
  const std::string language = BuddyLanguage(account, receiver);
  const bool translate = purple_prefs_get_bool(PrefPath("outgoing").c_str()) && language != kNeverTranslate;
  if (!translate && running->held.empty()) return;
  gchar* plain = purple_markup_strip_html(*message);
  Request request{.accountName = purple_account_get_username(account),
                  .protocolId = purple_account_get_protocol_id(account),
                  .conversation = receiver,
                  .conversationType = PURPLE_CONV_TYPE_IM,
                  .shownName = {},
                  .text = text::FromUtf8(plain != nullptr ? plain : ""),
                  .service = purple_prefs_get_int(PrefPath("service").c_str()),
                  .target = text::FromUtf8(language.empty() ? StringPref("to") : language),
                  .source = text::FromUtf8(StringPref("from")),
                  .outgoing = true,
                  .unchanged = !translate,
                  .id = ++running->lastId,
                  .proxy = {}};
  purple_plugin::ProxyChoice proxy = ProxyOf(account);
  request.proxy = proxy.settings;
  request.proxyUnusable = text::FromUtf8(proxy.unusable);
  g_free(plain);
  if (request.text.empty()) request.unchanged = true;
  running->held.push_back({.id = request.id,
                           .accountName = request.accountName,
                           .protocolId = request.protocolId,
                           .to = receiver,
                           .markup = *message,
                           .mode = purple_prefs_get_int(PrefPath("mode").c_str()),
                           .ready = false,
                           .send = {},
                           .failure = {}});
  running->worker->Submit(std::move(request));
  g_free(*message);
  *message = nullptr;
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
void OnQuitting(gpointer) { SendAllHeldAsTyped(); }

gboolean PluginLoad(PurplePlugin* plugin) {
  // No exception may cross into libpurple's C code.
  try {
    auto starting = std::make_unique<Running>();
    starting->offlineInstalled = purple_plugin::OfflineInstalled();
    Translators* translators = starting->translators.get();
    starting->worker = std::make_unique<TranslationWorker>(
        [translators](const Request& request, std::stop_token stop) -> Outcome {
          if (request.outgoing) return translators->TranslateSent(request, stop);
          return Outcome::Of(translators->TranslateReceived(request, stop));
        },
        ScheduleDelivery);
    running = starting.release();
  } catch (const std::exception& e) {
    purple_debug_error(kDebugCategory, "cannot start: %s\n", e.what());
    return FALSE;
  }
  {
    std::lock_guard lock(idleMutex);
    accepting = true;
  }
  purple_signal_connect(purple_conversations_get_handle(), "received-im-msg", plugin,
                        PURPLE_CALLBACK(OnReceivedIm), nullptr);
  purple_signal_connect(purple_conversations_get_handle(), "received-chat-msg", plugin,
                        PURPLE_CALLBACK(OnReceivedChat), nullptr);
  purple_signal_connect(purple_conversations_get_handle(), "sending-im-msg", plugin,
                        PURPLE_CALLBACK(OnSendingIm), nullptr);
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
  // Kill the Apertium stages first, so a translation in progress ends now.
  ending->translators->StopAll();
  const bool ended = ending->worker->Stop(kStopBound);
  {
    std::lock_guard lock(idleMutex);
    accepting = false;
    if (idleSource != 0) g_source_remove(idleSource);
    idleSource = 0;
  }
  // Held messages go as typed now, those translated already as translated,
  // rather than waiting for a plugin that is going away. A translation still
  // in progress is never sent: its message has gone as typed.
  running = ending;
  DeliverResults(nullptr);
  SendAllHeldAsTyped();
  running = nullptr;
  if (ended) {
    delete ending;
  } else {
    // The thread still runs and uses these objects: leave them to it. It
    // finds nothing to deliver to (accepting is false).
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
                                  .offlineInstalled = purple_plugin::OfflineInstalled()});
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
}

}  // namespace

extern "C" {
PURPLE_INIT_PLUGIN(tessavo_varenth, InitPlugin, info)
}
