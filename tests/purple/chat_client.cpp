// A headless libpurple client for the tests: signs one account in on a local
// XMPP server, can load a plugin and set its preferences, sends the messages
// it is given once signed in, and prints what its conversations show, one
// line each, on standard output:
//   signed-on                  (again after each "connect" command)
//   signed-off                 the account was disconnected
//   sent <to>: <text>          the user typed a message
//   out: <text>                a message of the user's written into its conversation as
//                              sent: libpurple handed it to the server
//   recv <who>: <text>         a message received (markup as received)
//   system: <text>             a system line written into a conversation
//   error: <description>       the connection failed
//   buddy-language <jid>: <code>   the buddy's language setting after --choose-language
//   tick <ms>                  with --tick: a GLib timer fired (every 100 ms), when
//                              (CLOCK_MONOTONIC milliseconds)
// With --timestamps every line starts with the CLOCK_MONOTONIC time in
// milliseconds ("12345.678 sent ..."), comparable between the two processes;
// a "sent" line carries the time just before the message was handed over.
// It ends on SIGTERM or SIGINT, unloading the plugin on its way out.
//
// chat_client --dir D --jid user@localhost --password P --port N
//             [--plugin FILE.so] [--pref /path=b:1|i:6|s:text]... [--send JID TEXT]...
//             [--buddy JID [KEY=VALUE]]...    a buddy in the list, with a string setting
//             [--buddy-alias JID ALIAS]...     the alias a --buddy is added with
//             [--join ROOM@SERVICE [TEXT]]      once signed in, joins the group chat
//                                              (as the user part of the JID), and says TEXT there
//             [--socks5 PORT USER PASSWORD]    the account's proxy, on loopback
//             [--proxy-type N]                 that proxy's libpurple type (default SOCKS5, 3)
//             [--retype-proxy N]               once signed in, the account's proxy becomes of
//                                              type N (a number libpurple may not know)
//             [--choose-language JID LABEL]    once signed in, the buddy's menu entry
//                                              "Translation language…", answered with LABEL
//             [--keep-language JID]            the same entry, answered with OK on the list as
//                                              shown, as Pidgin does: no field value set by the UI
//             [--send-interval MS]            the sends one every MS ms rather than at once
//             [--show-prefs]                  once the plugin loaded, its preferences
//                                              ("pref <path>: <value>") and the text lines of
//                                              its preference frame ("pref-text: <text>")
//             [--commands-fd N]                reads commands from file descriptor N, one a
//                                              line: "send JID TEXT" (the user types TEXT),
//                                              "disconnect" and "connect" (the account)
//             [--timestamps] [--tick]

#include <glib-unix.h>
#include <glib.h>
// libpurple's headers
#include <account.h>
#include <blist.h>
#include <connection.h>
#include <conversation.h>
#include <core.h>
#include <debug.h>
#include <eventloop.h>
#include <plugin.h>
#include <pluginpref.h>
#include <prefs.h>
#include <proxy.h>
#include <request.h>
#include <savedstatuses.h>
#include <server.h>
#include <util.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kUiId[] = "tessavo-test-client";

struct Options {
  std::string dir, jid, password, plugin;
  int port = 0;
  std::vector<std::string> prefs;
  std::vector<std::pair<std::string, std::string>> sends;
  std::vector<std::pair<std::string, std::string>> buddies;  // address, "key=value" or empty
  std::map<std::string, std::string> aliases;                // --buddy-alias: address -> alias
  std::string chooseFor, chooseLabel;                        // --choose-language, --keep-language
  bool keepAsShown = false;                                  // --keep-language
  bool showPrefs = false;
  std::string room, roomText;  // --join
  int socksPort = 0;           // --socks5
  std::string socksUser, socksPassword;
  int proxyType = PURPLE_PROXY_SOCKS5;
  std::optional<int> retypeProxy;  // --retype-proxy
  int sendInterval = 0;            // ms; 0: all sends at once
  bool timestamps = false;
  bool tick = false;
  int commandsFd = -1;  // --commands-fd
};
Options options;
GMainLoop* loop = nullptr;

double MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// `at`: the moment the line is about (CLOCK_MONOTONIC ms), or now when negative.
void Say(const std::string& line, double at = -1) {
  if (options.timestamps) std::fprintf(stdout, "%.3f ", at < 0 ? MonotonicMs() : at);
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The event loop operations, on the GLib main loop.
struct InputClosure {
  PurpleInputFunction function;
  guint source;
  gpointer data;
};

gboolean InputDispatch(GIOChannel* source, GIOCondition condition, gpointer data) {
  auto* closure = static_cast<InputClosure*>(data);
  int purpleCondition = 0;
  if (condition & (G_IO_IN | G_IO_HUP | G_IO_ERR)) purpleCondition |= PURPLE_INPUT_READ;
  if (condition & (G_IO_OUT | G_IO_HUP | G_IO_ERR | G_IO_NVAL)) purpleCondition |= PURPLE_INPUT_WRITE;
  closure->function(closure->data, g_io_channel_unix_get_fd(source),
                    static_cast<PurpleInputCondition>(purpleCondition));
  return TRUE;
}

guint InputAdd(gint fd, PurpleInputCondition condition, PurpleInputFunction function, gpointer data) {
  auto* closure = g_new0(InputClosure, 1);
  closure->function = function;
  closure->data = data;
  int glibCondition = 0;
  if (condition & PURPLE_INPUT_READ) glibCondition |= G_IO_IN | G_IO_HUP | G_IO_ERR;
  if (condition & PURPLE_INPUT_WRITE) glibCondition |= G_IO_OUT | G_IO_HUP | G_IO_ERR | G_IO_NVAL;
  GIOChannel* channel = g_io_channel_unix_new(fd);
  closure->source = g_io_add_watch_full(channel, G_PRIORITY_DEFAULT, static_cast<GIOCondition>(glibCondition),
                                        InputDispatch, closure, g_free);
  g_io_channel_unref(channel);
  return closure->source;
}

PurpleEventLoopUiOps eventLoopOps = {g_timeout_add,   g_source_remove, InputAdd,
                                     g_source_remove, nullptr,         g_timeout_add_seconds,
                                     nullptr,         nullptr,         nullptr};

void WriteConversation(PurpleConversation*, const char* who, const char*, const char* message,
                       PurpleMessageFlags flags, time_t) {
  if (flags & PURPLE_MESSAGE_SYSTEM) {
    Say(std::string("system: ") + message);
  } else if (flags & PURPLE_MESSAGE_RECV) {
    Say(std::string("recv ") + (who != nullptr ? who : "") + ": " + message);
  } else if (flags & PURPLE_MESSAGE_SEND) {
    Say(std::string("out: ") + message);
  }
}

PurpleConversationUiOps conversationOps = {
    nullptr, nullptr, nullptr, nullptr, WriteConversation, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,           nullptr, nullptr, nullptr, nullptr};

// A dialog of fields is answered at once: every choice field is set to the
// entry labelled --choose-language's LABEL, then OK. With --keep-language
// only OK is pressed: a UI that shows the fields' defaults and sets no value
// of its own until the user changes one, as Pidgin does.
void* AnswerFields(const char*, const char*, const char*, PurpleRequestFields* fields, const char*,
                   GCallback ok, const char*, GCallback, PurpleAccount*, const char*, PurpleConversation*,
                   void* userData) {
  if (options.keepAsShown) {
    reinterpret_cast<PurpleRequestFieldsCb>(ok)(userData, fields);
    return nullptr;
  }
  for (GList* group = purple_request_fields_get_groups(fields); group != nullptr; group = group->next)
    for (GList* item =
             purple_request_field_group_get_fields(static_cast<PurpleRequestFieldGroup*>(group->data));
         item != nullptr; item = item->next) {
      auto* field = static_cast<PurpleRequestField*>(item->data);
      if (purple_request_field_get_type(field) != PURPLE_REQUEST_FIELD_CHOICE) continue;
      int index = 0;
      for (GList* label = purple_request_field_choice_get_labels(field); label != nullptr;
           label = label->next, ++index)
        if (options.chooseLabel == static_cast<const char*>(label->data))
          purple_request_field_choice_set_value(field, index);
    }
  reinterpret_cast<PurpleRequestFieldsCb>(ok)(userData, fields);
  return nullptr;
}

PurpleRequestUiOps requestOps = {nullptr, nullptr, nullptr, AnswerFields, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr,      nullptr};

void UiInit() {
  purple_conversations_set_ui_ops(&conversationOps);
  purple_request_set_ui_ops(&requestOps);
}

// The buddy's menu entry for its translation language, chosen as a user would.
void ChooseLanguage(PurpleAccount* account) {
  PurpleBuddy* buddy = purple_find_buddy(account, options.chooseFor.c_str());
  if (buddy == nullptr) return;
  PurpleBlistNode* node = PURPLE_BLIST_NODE(buddy);
  GList* menu = purple_blist_node_get_extended_menu(node);
  for (GList* item = menu; item != nullptr; item = item->next) {
    auto* action = static_cast<PurpleMenuAction*>(item->data);
    if (action->label != nullptr && std::string(action->label) == "Translation language\u2026")
      reinterpret_cast<void (*)(PurpleBlistNode*, gpointer)>(action->callback)(node, action->data);
    purple_menu_action_free(action);
  }
  g_list_free(menu);
  const char* code = purple_blist_node_get_string(node, "tessavo-varenth-language");
  Say("buddy-language " + options.chooseFor + ": " + (code != nullptr ? code : "(none)"));
}

PurpleCoreUiOps coreOps = {nullptr, nullptr, UiInit, nullptr, nullptr, nullptr, nullptr, nullptr};

// "/path=b:1", "/path=i:6", "/path=s:text".
bool SetPref(const std::string& spec) {
  const auto equals = spec.find('=');
  if (equals == std::string::npos || spec.size() < equals + 3 || spec[equals + 2] != ':') return false;
  const std::string path = spec.substr(0, equals);
  const std::string value = spec.substr(equals + 3);
  switch (spec[equals + 1]) {
    case 'b':
      purple_prefs_set_bool(path.c_str(), value == "1");
      return true;
    case 'i':
      purple_prefs_set_int(path.c_str(), std::atoi(value.c_str()));
      return true;
    case 's':
      purple_prefs_set_string(path.c_str(), value.c_str());
      return true;
    default:
      return false;
  }
}

void Send(PurpleAccount* account, const std::string& to, const std::string& text) {
  PurpleConversation* conversation = purple_conversation_new(PURPLE_CONV_TYPE_IM, account, to.c_str());
  const double at = MonotonicMs();
  purple_conv_im_send(PURPLE_CONV_IM(conversation), text.c_str());
  Say("sent " + to + ": " + text, at);
}

// Paced sends: the account is looked up again each time (it may have gone).
gboolean SendNext(gpointer data) {
  static std::size_t next = 0;
  const std::string* user = static_cast<const std::string*>(data);
  PurpleAccount* account = purple_accounts_find(user->c_str(), "prpl-jabber");
  if (account == nullptr || !purple_account_is_connected(account) || next >= options.sends.size())
    return G_SOURCE_REMOVE;
  Send(account, options.sends[next].first, options.sends[next].second);
  return ++next < options.sends.size() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// The group chat of --join, as the JID's user part.
void JoinRoom(PurpleAccount* account) {
  const auto at = options.room.find('@');
  if (at == std::string::npos) return;
  GHashTable* components = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(components, g_strdup("room"), g_strdup(options.room.substr(0, at).c_str()));
  g_hash_table_insert(components, g_strdup("server"), g_strdup(options.room.substr(at + 1).c_str()));
  g_hash_table_insert(components, g_strdup("handle"),
                      g_strdup(options.jid.substr(0, options.jid.find('@')).c_str()));
  serv_join_chat(purple_account_get_connection(account), components);
  g_hash_table_destroy(components);
}

// Joined: says so, and says --join's TEXT in the room.
void ChatJoined(PurpleConversation* chat, gpointer) {
  Say(std::string("joined ") + purple_conversation_get_name(chat));
  if (!options.roomText.empty()) purple_conv_chat_send(PURPLE_CONV_CHAT(chat), options.roomText.c_str());
}

void SignedOn(PurpleConnection* connection, gpointer) {
  PurpleAccount* account = purple_connection_get_account(connection);
  // The user changes the proxy while connected; libpurple keeps the connection.
  if (options.retypeProxy) {
    PurpleProxyInfo* proxy = purple_account_get_proxy_info(account);
    if (proxy == nullptr) {
      proxy = purple_proxy_info_new();  // the account owns it from here
      purple_proxy_info_set_host(proxy, "127.0.0.1");
      purple_proxy_info_set_port(proxy, 9);
      purple_account_set_proxy_info(account, proxy);
    }
    purple_proxy_info_set_type(proxy, static_cast<PurpleProxyType>(*options.retypeProxy));
  }
  Say("signed-on");
  // What follows is done once: signing on again after "connect" repeats none of it.
  static bool first = true;
  if (!std::exchange(first, false)) return;
  if (!options.chooseFor.empty()) ChooseLanguage(account);
  if (!options.room.empty()) JoinRoom(account);
  if (options.sendInterval > 0) {
    static std::string user;
    user = purple_account_get_username(account);
    if (!options.sends.empty()) g_timeout_add(options.sendInterval, SendNext, &user);
    return;
  }
  for (const auto& [to, text] : options.sends) Send(account, to, text);
}

// The plugin's preferences as they are, then the lines of text its
// preference frame shows (its nameless prefs).
void ShowPrefs(PurplePlugin* plugin) {
  GList* names = purple_prefs_get_children_names("/plugins/core/tessavo-varenth");
  for (GList* item = names; item != nullptr; item = item->next) {
    const char* name = static_cast<const char*>(item->data);
    std::string value;
    switch (purple_prefs_get_type(name)) {
      case PURPLE_PREF_BOOLEAN:
        value = purple_prefs_get_bool(name) ? "1" : "0";
        break;
      case PURPLE_PREF_INT:
        value = std::to_string(purple_prefs_get_int(name));
        break;
      case PURPLE_PREF_STRING:
        value = purple_prefs_get_string(name) != nullptr ? purple_prefs_get_string(name) : "";
        break;
      default:
        value = "?";
    }
    Say(std::string("pref ") + name + ": " + value);
    g_free(item->data);
  }
  g_list_free(names);
  PurplePluginUiInfo* ui =
      plugin->info != nullptr ? static_cast<PurplePluginUiInfo*>(plugin->info->prefs_info) : nullptr;
  if (ui == nullptr || ui->get_plugin_pref_frame == nullptr) return;
  PurplePluginPrefFrame* frame = ui->get_plugin_pref_frame(plugin);
  for (GList* item = purple_plugin_pref_frame_get_prefs(frame); item != nullptr; item = item->next) {
    auto* pref = static_cast<PurplePluginPref*>(item->data);
    if (purple_plugin_pref_get_name(pref) == nullptr && purple_plugin_pref_get_label(pref) != nullptr)
      Say(std::string("pref-text: ") + purple_plugin_pref_get_label(pref));
  }
  purple_plugin_pref_frame_destroy(frame);
}

gboolean Tick(gpointer) {
  char line[48];
  std::snprintf(line, sizeof line, "tick %.3f", MonotonicMs());
  Say(line);
  return G_SOURCE_CONTINUE;
}

void SignedOff(PurpleConnection*, gpointer) { Say("signed-off"); }

// One command of --commands-fd. The account is looked up again each time.
void RunCommand(const std::string& line) {
  PurpleAccount* account = purple_accounts_find((options.jid + "/test").c_str(), "prpl-jabber");
  if (account == nullptr) return;
  if (line == "disconnect") {
    purple_account_disconnect(account);
  } else if (line == "connect") {
    // Disconnecting forgets a password the account does not remember.
    purple_account_set_password(account, options.password.c_str());
    purple_account_connect(account);
  } else if (line.starts_with("send ")) {
    const auto space = line.find(' ', 5);
    if (space == std::string::npos) return;
    if (!purple_account_is_connected(account)) {
      Say("error: not connected: " + line);
      return;
    }
    Send(account, line.substr(5, space - 5), line.substr(space + 1));
  } else {
    Say("error: unknown command: " + line);
  }
}

// Every whole line that arrived (the channel does not block, and a watch
// would not fire again for lines already in its buffer).
gboolean ReadCommands(GIOChannel* channel, GIOCondition, gpointer) {
  for (;;) {
    gchar* text = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && text != nullptr) {
      std::string line(text, length);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      RunCommand(line);
    }
    g_free(text);
    if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
    if (status != G_IO_STATUS_NORMAL) return G_SOURCE_REMOVE;  // the end, or an error
  }
}

void ConnectionError(PurpleConnection*, PurpleConnectionError, const char* description, gpointer) {
  Say(std::string("error: ") + (description != nullptr ? description : "?"));
}

gboolean Quit(gpointer) {
  g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}

bool ParseArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--dir")
      options.dir = next();
    else if (arg == "--jid")
      options.jid = next();
    else if (arg == "--password")
      options.password = next();
    else if (arg == "--port")
      options.port = std::atoi(next().c_str());
    else if (arg == "--plugin")
      options.plugin = next();
    else if (arg == "--pref")
      options.prefs.push_back(next());
    else if (arg == "--send" && i + 2 < argc) {
      std::string to = next();
      options.sends.emplace_back(std::move(to), next());
    } else if (arg == "--join") {
      options.room = next();
      if (i + 1 < argc && argv[i + 1][0] != '-') options.roomText = next();
    } else if (arg == "--socks5" && i + 3 < argc) {
      options.socksPort = std::atoi(next().c_str());
      options.socksUser = next();
      options.socksPassword = next();
    } else if (arg == "--proxy-type") {
      options.proxyType = std::atoi(next().c_str());
    } else if (arg == "--retype-proxy") {
      options.retypeProxy = std::atoi(next().c_str());
    } else if (arg == "--choose-language" && i + 2 < argc) {
      options.chooseFor = next();
      options.chooseLabel = next();
    } else if (arg == "--keep-language") {
      options.chooseFor = next();
      options.keepAsShown = true;
    } else if (arg == "--show-prefs") {
      options.showPrefs = true;
    } else if (arg == "--send-interval") {
      options.sendInterval = std::atoi(next().c_str());
    } else if (arg == "--timestamps") {
      options.timestamps = true;
    } else if (arg == "--tick") {
      options.tick = true;
    } else if (arg == "--commands-fd") {
      options.commandsFd = std::atoi(next().c_str());
    } else if (arg == "--buddy-alias" && i + 2 < argc) {
      std::string jid = next();
      options.aliases[jid] = next();
    } else if (arg == "--buddy") {
      std::string jid = next();
      const bool setting = i + 1 < argc && argv[i + 1][0] != '-' && std::strchr(argv[i + 1], '=') != nullptr;
      options.buddies.emplace_back(std::move(jid), setting ? next() : "");
    } else {
      return false;
    }
  }
  return !options.dir.empty() && !options.jid.empty() && options.port > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseArguments(argc, argv)) {
    std::fprintf(
        stderr,
        "usage: chat_client --dir D --jid J --password P --port N [--plugin F] "
        "[--pref /p=b:1|i:6|s:x]... [--send JID TEXT]... [--buddy JID [KEY=VALUE]]... "
        "[--buddy-alias JID ALIAS]... "
        "[--join ROOM@SERVICE [TEXT]] [--socks5 PORT USER PASSWORD] [--proxy-type N] [--retype-proxy N] "
        "[--choose-language JID LABEL] "
        "[--keep-language JID] [--show-prefs] [--send-interval MS] [--commands-fd N] [--timestamps] "
        "[--tick]\n");
    return 2;
  }
  loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGTERM, Quit, nullptr);
  g_unix_signal_add(SIGINT, Quit, nullptr);

  purple_util_set_user_dir(options.dir.c_str());
  purple_debug_set_enabled(std::getenv("TESSAVO_PURPLE_DEBUG") != nullptr);
  purple_core_set_ui_ops(&coreOps);
  purple_eventloop_set_ui_ops(&eventLoopOps);
  if (!purple_core_init(kUiId)) {
    Say("error: libpurple did not start");
    return 1;
  }
  purple_set_blist(purple_blist_new());
  purple_blist_load();
  purple_prefs_load();

  int status = 0;
  if (!options.plugin.empty()) {
    // Probing registers the plugin's preferences; they are set before it loads.
    PurplePlugin* plugin = purple_plugin_probe(options.plugin.c_str());
    if (plugin == nullptr) {
      Say("error: the plugin could not be probed");
      status = 1;
    }
    for (const std::string& pref : options.prefs)
      if (!SetPref(pref)) Say("error: bad preference " + pref);
    if (plugin != nullptr) {
      if (purple_plugin_load(plugin)) {
        Say("plugin-loaded");
        if (options.showPrefs) ShowPrefs(plugin);
      } else {
        Say("error: the plugin did not load");
        status = 1;
      }
    }
  }

  static int handle;
  purple_signal_connect(purple_connections_get_handle(), "signed-on", &handle, PURPLE_CALLBACK(SignedOn),
                        nullptr);
  purple_signal_connect(purple_connections_get_handle(), "signed-off", &handle, PURPLE_CALLBACK(SignedOff),
                        nullptr);
  purple_signal_connect(purple_connections_get_handle(), "connection-error", &handle,
                        PURPLE_CALLBACK(ConnectionError), nullptr);
  purple_signal_connect(purple_conversations_get_handle(), "chat-joined", &handle,
                        PURPLE_CALLBACK(ChatJoined), nullptr);

  const std::string user = options.jid + "/test";
  PurpleAccount* account = purple_account_new(user.c_str(), "prpl-jabber");
  purple_account_set_password(account, options.password.c_str());
  purple_account_set_string(account, "connect_server", "127.0.0.1");
  purple_account_set_int(account, "port", options.port);
  // A loopback server without TLS: plain authentication in the clear is fine.
  purple_account_set_string(account, "connection_security", "opportunistic_tls");
  purple_account_set_bool(account, "auth_plain_in_clear", TRUE);
  if (options.socksPort > 0) {
    PurpleProxyInfo* proxy = purple_proxy_info_new();  // the account owns it from here
    purple_proxy_info_set_type(proxy, static_cast<PurpleProxyType>(options.proxyType));
    purple_proxy_info_set_host(proxy, "127.0.0.1");
    purple_proxy_info_set_port(proxy, options.socksPort);
    purple_proxy_info_set_username(proxy, options.socksUser.c_str());
    purple_proxy_info_set_password(proxy, options.socksPassword.c_str());
    purple_account_set_proxy_info(account, proxy);
  }
  purple_accounts_add(account);
  for (const auto& [jid, setting] : options.buddies) {
    const auto alias = options.aliases.find(jid);
    PurpleBuddy* buddy = purple_buddy_new(account, jid.c_str(),
                                          alias != options.aliases.end() ? alias->second.c_str() : nullptr);
    purple_blist_add_buddy(buddy, nullptr, nullptr, nullptr);
    if (const auto equals = setting.find('='); equals != std::string::npos)
      purple_blist_node_set_string(PURPLE_BLIST_NODE(buddy), setting.substr(0, equals).c_str(),
                                   setting.substr(equals + 1).c_str());
  }
  purple_account_set_enabled(account, kUiId, TRUE);
  purple_savedstatus_activate(purple_savedstatus_new(nullptr, PURPLE_STATUS_AVAILABLE));

  if (options.tick) g_timeout_add(100, Tick, nullptr);
  if (options.commandsFd >= 0) {
    GIOChannel* commands = g_io_channel_unix_new(options.commandsFd);
    g_io_channel_set_encoding(commands, nullptr, nullptr);
    g_io_channel_set_flags(commands, G_IO_FLAG_NONBLOCK, nullptr);
    g_io_add_watch(commands, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), ReadCommands, nullptr);
    g_io_channel_unref(commands);  // the watch keeps it
  }
  if (status == 0) g_main_loop_run(loop);
  purple_core_quit();
  g_main_loop_unref(loop);
  Say("ended");
  return status;
}
