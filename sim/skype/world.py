"""What the stand-in client knows: users, groups, chats, chat messages and calls,
and the notifications a real client sends when they change."""

import hashlib
import time

# The body a sender's client shows while it rewrites a message.
PLACEHOLDER_BODY = "Crypting message..."
_CALL_OVER = {"FINISHED", "REFUSED", "MISSED", "FAILED", "BUSY", "CANCELLED"}


class Message:
    def __init__(self, mid, chat, sender, body, status, timestamp):
        self.id = mid
        self.chat = chat
        self.sender = sender
        self.body = body
        self.status = status
        self.timestamp = timestamp
        self.edited_timestamp = 0
        self.edited_by = ""

    def as_dict(self):
        return {"id": self.id, "chat": self.chat, "from": self.sender, "body": self.body,
                "status": self.status, "timestamp": self.timestamp}


class Chat:
    def __init__(self, name, members, status):
        self.name = name
        self.members = members      # handles, the signed-in user first or second
        self.status = status        # "DIALOG" or "MULTI_SUBSCRIBED"
        self.message_ids = []
        self.activity_timestamp = 0
        self.created = 0


class Call:
    def __init__(self, cid, partner, status, started):
        self.id = cid
        self.partner = partner
        self.status = status
        self.started = started


class World:
    """notify(line) sends an unsolicited line to the attached program;
    schedule(seconds, fn) runs fn later on the main loop; observe(kind, **info)
    tells the terminal view what happened."""

    def __init__(self, scenario, notify, schedule, observe=None, clock=time.time, history=None):
        self.scenario = scenario
        # Messages each chat keeps (None: all). A long benchmark bounds it, so
        # that the chat's message list a client asks for stays short.
        self.history = history
        self.me = scenario.me
        self.users = {u.handle: u for u in [scenario.me] + scenario.friends}
        self.groups = {g.id: g for g in scenario.groups}
        self.chats = {}
        self.messages = {}
        self.calls = {}
        self.next_message_id = scenario.first_message_id
        self.next_call_id = scenario.first_call_id
        self.notify = notify
        self.schedule = schedule
        self.observe = observe or (lambda kind, **info: None)
        self.clock = clock

    def now(self):
        return int(self.clock())

    # -- chats ----------------------------------------------------------------

    def dialog_with(self, partner, creator=None):
        """The dialog chat between the signed-in user and partner, made (with
        creator as its first party) when there is none yet."""
        for chat in self.chats.values():
            if chat.status == "DIALOG" and partner in chat.members:
                return chat
        creator = creator or self.me.handle
        other = partner if creator == self.me.handle else self.me.handle
        pair = "\n".join(sorted((creator, other)))
        suffix = hashlib.sha1(pair.encode("utf-8")).hexdigest()[:16]
        return self._add_chat(f"#{creator}/${other};{suffix}", [creator, other], "DIALOG")

    def multichat(self, handles):
        seed = f"{len(self.chats)}\n" + "\n".join(handles)
        suffix = hashlib.sha1(seed.encode("utf-8")).hexdigest()[:16]
        members = [self.me.handle] + [h for h in handles if h != self.me.handle]
        return self._add_chat(f"#{self.me.handle}/${suffix}", members, "MULTI_SUBSCRIBED")

    def _add_chat(self, name, members, status):
        chat = Chat(name, members, status)
        chat.created = chat.activity_timestamp = self.now()
        self.chats[name] = chat
        return chat

    def partner_of(self, chat):
        others = [m for m in chat.members if m != self.me.handle]
        return others[0] if len(others) == 1 else chat.name

    # -- messages -------------------------------------------------------------

    def _new_message(self, chat, sender, body, status, age=0, announce=True):
        mid = self.next_message_id
        self.next_message_id += 1
        msg = Message(mid, chat.name, sender, body, status, self.now() - age)
        self.messages[mid] = msg
        chat.message_ids.append(mid)
        if self.history is not None and len(chat.message_ids) > self.history:
            self.messages.pop(chat.message_ids.pop(0), None)
        chat.activity_timestamp = msg.timestamp
        if announce:
            self.notify(f"CHATMESSAGE {mid} STATUS {status}")
        if self.scenario.activity_notifications:
            self.notify(f"CHAT {chat.name} ACTIVITY_TIMESTAMP {chat.activity_timestamp}")
        return msg

    def deliver(self, sender, text, age=0):
        """A friend's message arrives in the dialog chat with them."""
        chat = self.dialog_with(sender, creator=sender)
        msg = self._new_message(chat, sender, text, "RECEIVED", age)
        self.observe("message", msg=msg, chat=chat, via_program=False)
        return msg

    def type_message(self, partner, text):
        """The signed-in user writes in the dialog chat with partner."""
        return self._post_own(self.dialog_with(partner), text, via_program=False)

    def post_from_program(self, chat, text):
        """A message the attached program sends; the caller answers with the
        SENDING status itself."""
        return self._post_own(chat, text, via_program=True, announce=False)

    def _post_own(self, chat, text, via_program, announce=True):
        msg = self._new_message(chat, self.me.handle, text, "SENDING", announce=announce)
        self.observe("message", msg=msg, chat=chat, via_program=via_program)
        delay = self.scenario.sent_delay_ms / 1000.0
        self.schedule(delay, lambda: self._set_status(msg, "SENT"))
        return msg

    def _set_status(self, msg, status):
        msg.status = status
        self.notify(f"CHATMESSAGE {msg.id} STATUS {status}")

    def mark_read(self, msg):
        if msg.status == "RECEIVED":
            self._set_status(msg, "READ")

    def edit(self, msg, text, placeholder_ms=None, via_program=False):
        """The sender rewrites the message; with placeholder_ms it first shows the
        placeholder body for that long, as a client does while it re-encrypts."""
        if placeholder_ms:
            self._apply_edit(msg, PLACEHOLDER_BODY, via_program)
            self.schedule(placeholder_ms / 1000.0,
                          lambda: self._apply_edit(msg, text, via_program))
        else:
            self._apply_edit(msg, text, via_program)

    def _apply_edit(self, msg, text, via_program):
        msg.body = text
        msg.edited_timestamp = self.now()
        msg.edited_by = msg.sender
        self.notify(f"CHATMESSAGE {msg.id} EDITED_TIMESTAMP {msg.edited_timestamp}")
        self.observe("edit", msg=msg, chat=self.chats.get(msg.chat), via_program=via_program)

    # -- calls ----------------------------------------------------------------

    def set_call(self, partner, status):
        call = next((c for c in self.calls.values()
                     if c.partner == partner and c.status not in _CALL_OVER), None)
        if call is None:
            call = Call(self.next_call_id, partner, status, self.now())
            self.calls[call.id] = call
            self.next_call_id += 1
        call.status = status
        self.notify(f"CALL {call.id} STATUS {status}")
        return call

    def active_calls(self):
        return [c for c in self.calls.values() if c.status not in _CALL_OVER]
