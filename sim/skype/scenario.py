"""Loading and checking a scenario file (JSON); see README.md for the format."""

import json


class ScenarioError(Exception):
    pass


class User:
    def __init__(self, handle, fullname="", language="", language_name="", online=True):
        self.handle = handle
        self.fullname = fullname
        self.language = language
        self.language_name = language_name
        self.online = online

    def language_value(self):
        """The LANGUAGE property as the client reports it: code, blank, name."""
        return " ".join(part for part in (self.language, self.language_name) if part)


class Group:
    def __init__(self, gid, gtype, displayname, users):
        self.id = gid
        self.type = gtype
        self.displayname = displayname
        self.users = users


class Scenario:
    def __init__(self, data):
        if not isinstance(data, dict):
            raise ScenarioError("the scenario must be a JSON object")
        me = data.get("me")
        if isinstance(me, str):
            me = {"handle": me}
        self.me = _user(me, "me")
        friends = data.get("friends", [])
        if not isinstance(friends, list):
            raise ScenarioError('"friends" must be a list')
        self.friends = [_user(f, f"friends[{i}]") for i, f in enumerate(friends)]
        handles = [u.handle for u in self.friends]
        if len(set(handles)) != len(handles) or self.me.handle in handles:
            raise ScenarioError("friend handles must be unique and differ from me")
        self.groups = [self._group(g, i) for i, g in enumerate(data.get("groups", []))]
        self.ui_language = _text(data, "ui_language", "en")
        self.first_message_id = _int(data, "first_message_id", 101)
        self.first_call_id = _int(data, "first_call_id", 501)
        self.sent_delay_ms = _int(data, "sent_delay_ms", 30)
        self.activity_notifications = bool(data.get("activity_notifications", True))
        self.authorization_notifications = bool(data.get("authorization_notifications", True))
        mute = data.get("mute", [])
        if not isinstance(mute, list) or not all(isinstance(m, str) for m in mute):
            raise ScenarioError('"mute" must be a list of strings')
        self.mute = list(mute)

    def _group(self, g, index):
        where = f"groups[{index}]"
        if not isinstance(g, dict) or not isinstance(g.get("id"), int):
            raise ScenarioError(f"{where} needs a numeric \"id\"")
        gtype = _text(g, "type", "CUSTOM_GROUP")
        users = g.get("users")
        if users is None:
            # Built-in groups follow the friend list unless the file says otherwise.
            if gtype == "ONLINE_FRIENDS":
                users = [u.handle for u in self.friends if u.online]
            elif gtype in ("ALL_FRIENDS", "ALL_USERS", "SKYPE_FRIENDS"):
                users = [u.handle for u in self.friends]
            else:
                users = []
        if not isinstance(users, list) or not all(isinstance(u, str) for u in users):
            raise ScenarioError(f"{where}.users must be a list of handles")
        return Group(g["id"], gtype, _text(g, "displayname", ""), users)


def _text(obj, key, default):
    value = obj.get(key, default)
    if not isinstance(value, str):
        raise ScenarioError(f'"{key}" must be a string')
    return value


def _int(obj, key, default):
    value = obj.get(key, default)
    if not isinstance(value, int) or value < 0:
        raise ScenarioError(f'"{key}" must be a non-negative number')
    return value


def _user(obj, where):
    if not isinstance(obj, dict):
        raise ScenarioError(f"{where} must be an object with a \"handle\"")
    handle = obj.get("handle")
    if not isinstance(handle, str) or not handle or any(c in handle for c in " ,\t\r\n"):
        raise ScenarioError(f"{where}.handle must be a non-empty word")
    return User(handle, _text(obj, "fullname", ""), _text(obj, "language", ""),
                _text(obj, "language_name", ""), bool(obj.get("online", True)))


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as exc:
        raise ScenarioError(f"cannot read {path}: {exc}") from exc
    return Scenario(data)
