"""Answers to the control-API commands a program sends to the client."""

PROTOCOL_VERSION = 8

ERR_SYNTAX = "ERROR 1 General syntax error"
ERR_UNKNOWN = "ERROR 2 Unknown command"
ERR_GET_WHAT = "ERROR 7 GET: invalid WHAT"
ERR_USER = "ERROR 8 Invalid user handle"
ERR_PROPERTY = "ERROR 10 Invalid property"
ERR_CALL = "ERROR 11 Invalid call id"
ERR_MESSAGE = "ERROR 14 Invalid message id"
ERR_NOT_EDITABLE = "ERROR 15 Message is not editable"
ERR_GROUP = "ERROR 26 Invalid group id"
ERR_CHAT = "ERROR 105 Invalid chat name"


def _list(items):
    # The client separates list items with a comma and a blank.
    return ", ".join(str(i) for i in items)


def _number(word):
    """A plain decimal id, or None (also for digits of other scripts and for
    absurdly long numbers, which int() would refuse or take ages over)."""
    if word.isascii() and word.isdigit() and len(word) <= 18:
        return int(word)
    return None


def _is_handle(word):
    return bool(word) and not any(c in word for c in " ,\t\r\n;/#$")


class Api:
    """handle(line) answers one command line through emit(line). Lines that the
    handling triggers as notifications are sent after the command's own answer."""

    def __init__(self, world, emit, observe=None):
        self.world = world
        self.emit = emit
        self.observe = observe or (lambda kind, **info: None)
        self.client_name = ""
        self.attached = False
        self.ping_enabled = True
        self.mute = list(world.scenario.mute)
        self._deferred = None
        self._contacts_announced = False
        world.notify = self.notify

    def notify(self, line):
        if self._deferred is not None:
            self._deferred.append(line)
        else:
            self.emit(line)

    def is_muted(self, line):
        upper = line.upper()
        return any(upper.startswith(prefix.upper()) for prefix in self.mute)

    def new_session(self):
        """A different program window is talking to us, or we came back."""
        self._contacts_announced = False

    def handle(self, line):
        tag = ""
        if line.startswith("#"):
            first, sep, rest = line.partition(" ")
            if sep:
                tag, line = first + " ", rest
        if not line or self.is_muted(line):
            return
        self._deferred = []
        try:
            replies = self._dispatch(line)
        finally:
            deferred, self._deferred = self._deferred, None
        for reply in replies:
            self.emit(tag + reply)
        for later in deferred:
            self.emit(later)

    def _dispatch(self, line):
        words = line.split()
        if not words:
            return [ERR_SYNTAX]
        cmd = words[0].upper()
        if cmd == "NAME":
            if len(words) < 2:
                return [ERR_SYNTAX]
            self.client_name = line.split(" ", 1)[1].strip()
            self.attached = True
            return ["OK"]
        if cmd == "PROTOCOL":
            self.attached = True
            asked = words[1] if len(words) > 1 else ""
            asked = _number(asked)
            version = PROTOCOL_VERSION if asked is None else max(1, min(asked, PROTOCOL_VERSION))
            self.notify("CONNSTATUS ONLINE")
            self.notify("USERSTATUS ONLINE")
            return [f"PROTOCOL {version}"]
        if cmd == "PING":
            return ["PONG"] if self.ping_enabled else []
        if cmd == "GET":
            return [self._get(words)]
        if cmd == "SET":
            return self._set(line, words)
        if cmd == "SEARCH":
            return [self._search(words)]
        if cmd == "CHATMESSAGE":
            return [self._post(line)]
        if cmd == "CHAT" and len(words) >= 3 and words[1].upper() == "CREATE":
            return [self._create_chat(line)]
        if cmd == "OPEN" and len(words) >= 3 and words[1].upper() == "CHAT":
            chat = self.world.chats.get(words[2])
            if chat is None:
                return [ERR_CHAT]
            self.observe("open", chat=chat)
            return [f"OPEN CHAT {chat.name}"]
        return [ERR_UNKNOWN]

    # -- GET ------------------------------------------------------------------

    def _get(self, words):
        w = self.world
        what = words[1].upper() if len(words) > 1 else ""
        if what == "CURRENTUSERHANDLE":
            return f"CURRENTUSERHANDLE {w.me.handle}"
        if what == "UI_LANGUAGE":
            return f"UI_LANGUAGE {w.scenario.ui_language}"
        if what in ("USERSTATUS", "CONNSTATUS"):
            return f"{what} ONLINE"
        if len(words) < 4:
            return ERR_GET_WHAT
        obj, prop = words[2], words[3].upper()
        if what == "USER":
            return self._get_user(obj, prop)
        if what == "GROUP":
            return self._get_group(obj, prop)
        if what == "CHATMESSAGE":
            return self._get_message(obj, prop)
        if what == "CHAT":
            return self._get_chat(obj, prop)
        if what == "CALL":
            return self._get_call(obj, prop)
        return ERR_GET_WHAT

    def _get_user(self, handle, prop):
        if not _is_handle(handle):
            return ERR_USER
        # A client answers for any Skype name; unknown people just have empty details.
        user = self.world.users.get(handle)
        friend = user is not None and user is not self.world.me
        values = {
            "HANDLE": handle,
            "FULLNAME": user.fullname if user else "",
            "DISPLAYNAME": "",
            "LANGUAGE": user.language_value() if user else "",
            "ONLINESTATUS": ("ONLINE" if user.online else "OFFLINE") if user else "UNKNOWN",
            "ISAUTHORIZED": "TRUE" if friend else "FALSE",
            "BUDDYSTATUS": "3" if friend else "1",
        }
        if prop not in values:
            return ERR_PROPERTY
        return f"USER {handle} {prop} {values[prop]}"

    def _get_group(self, gid, prop):
        group = self.world.groups.get(_number(gid))
        if group is None:
            return ERR_GROUP
        values = {"TYPE": group.type, "DISPLAYNAME": group.displayname,
                  "USERS": _list(group.users), "NROFUSERS": str(len(group.users))}
        if prop not in values:
            return ERR_PROPERTY
        return f"GROUP {group.id} {prop} {values[prop]}"

    def _message(self, mid):
        return self.world.messages.get(_number(mid))

    def _get_message(self, mid, prop):
        msg = self._message(mid)
        if msg is None:
            return ERR_MESSAGE
        own = msg.sender == self.world.me.handle
        sender = self.world.users.get(msg.sender)
        values = {
            "STATUS": msg.status, "TIMESTAMP": str(msg.timestamp), "CHATNAME": msg.chat,
            "FROM_HANDLE": msg.sender, "FROM_DISPNAME": sender.fullname if sender else "",
            "BODY": msg.body, "TYPE": "SAID", "EDITED_TIMESTAMP": str(msg.edited_timestamp),
            "EDITED_BY": msg.edited_by, "IS_EDITABLE": "TRUE" if own else "FALSE",
        }
        if prop not in values:
            return ERR_PROPERTY
        return f"CHATMESSAGE {msg.id} {prop} {values[prop]}"

    def _get_chat(self, name, prop):
        chat = self.world.chats.get(name)
        if chat is None:
            return ERR_CHAT
        partner = self.world.users.get(self.world.partner_of(chat))
        newest_first = list(reversed(chat.message_ids))
        values = {
            "NAME": chat.name, "STATUS": chat.status,
            "TYPE": "DIALOG" if chat.status == "DIALOG" else "MULTICHAT",
            "MEMBERS": " ".join(chat.members), "ACTIVEMEMBERS": " ".join(chat.members),
            "CHATMESSAGES": _list(newest_first), "RECENTCHATMESSAGES": _list(newest_first),
            "ACTIVITY_TIMESTAMP": str(chat.activity_timestamp), "TIMESTAMP": str(chat.created),
            "FRIENDLYNAME": (partner.fullname or partner.handle) if partner else "",
            "TOPIC": "", "ADDER": "",
        }
        if prop not in values:
            return ERR_PROPERTY
        return f"CHAT {chat.name} {prop} {values[prop]}"

    def _get_call(self, cid, prop):
        call = self.world.calls.get(_number(cid))
        if call is None:
            return ERR_CALL
        values = {"STATUS": call.status, "PARTNER_HANDLE": call.partner,
                  "TIMESTAMP": str(call.started), "DURATION": "0"}
        if prop not in values:
            return ERR_PROPERTY
        return f"CALL {call.id} {prop} {values[prop]}"

    # -- SET, SEARCH, posting ---------------------------------------------------

    def _set(self, line, words):
        if len(words) < 4 or words[1].upper() != "CHATMESSAGE":
            return [ERR_UNKNOWN if len(words) < 2 else ERR_PROPERTY]
        msg = self._message(words[2])
        if msg is None:
            return [ERR_MESSAGE]
        prop = words[3].upper()
        if prop == "SEEN":
            self.world.mark_read(msg)
            return []
        if prop != "BODY":
            return [ERR_PROPERTY]
        if msg.sender != self.world.me.handle:
            return [ERR_NOT_EDITABLE]
        parts = line.split(" ", 4)
        text = parts[4] if len(parts) > 4 else ""
        self.world.edit(msg, text, via_program=True)
        # The answer to a SET repeats the new value; the edit itself is reported
        # by the EDITED_TIMESTAMP notification that follows.
        return [f"CHATMESSAGE {msg.id} BODY {text}"]

    def _search(self, words):
        w = self.world
        what = words[1].upper() if len(words) > 1 else ""
        if what == "FRIENDS":
            if w.scenario.authorization_notifications and not self._contacts_announced:
                # A client reports its contacts' authorisation once it has a
                # program attached; that is what makes a program ask for groups.
                self._contacts_announced = True
                for user in w.scenario.friends:
                    self.notify(f"USER {user.handle} ISAUTHORIZED TRUE")
            return "USERS " + _list(u.handle for u in w.scenario.friends)
        if what == "GROUPS":
            kind = words[2].upper() if len(words) > 2 else "ALL"
            groups = [g for g in w.groups.values()
                      if kind == "ALL" or (kind == "CUSTOM") == (g.type == "CUSTOM_GROUP")]
            return "GROUPS " + _list(g.id for g in groups)
        if what in ("CHATS", "RECENTCHATS", "ACTIVECHATS", "BOOKMARKEDCHATS"):
            return "CHATS " + _list(w.chats)
        if what in ("ACTIVECALLS", "CALLS"):
            return "CALLS " + _list(c.id for c in w.active_calls())
        return ERR_UNKNOWN

    def _post(self, line):
        parts = line.split(" ", 2)
        if len(parts) < 3:
            return ERR_SYNTAX
        chat = self.world.chats.get(parts[1])
        if chat is None:
            return ERR_CHAT
        msg = self.world.post_from_program(chat, parts[2])
        return f"CHATMESSAGE {msg.id} STATUS SENDING"

    def _create_chat(self, line):
        rest = line.split(" ", 2)[2]
        handles = [h for h in rest.replace(",", " ").split() if h]
        if not handles or not all(_is_handle(h) for h in handles):
            return ERR_USER
        others = [h for h in handles if h != self.world.me.handle]
        if not others:
            return ERR_USER
        if len(others) == 1:
            chat = self.world.dialog_with(others[0])
        else:
            chat = self.world.multichat(others)
        return f"CHAT {chat.name} STATUS {chat.status}"
