"""What every route of the maker's web-API substitute shares: the JSON reply
envelope, the bearer tokens it has issued, the replies a test scripted through
/_ctl/webapi, and the `code` fault.

Per request, through the fault prefix of the URL (the API base of a test may
carry it, e.g. https://localhost:<port>/x/id=t7,code=1001):
  code=<n>    the route answers {"code":<n>,"msg":"..."} instead of its data
  id=<token>  selects the replies scripted for that token
  status=<n>, empty, stall=<s>  (core faults) an HTML error page, no reply, a time-out
A scripted reply wins over the route's own answer; the `code` fault wins over both."""

import json
import threading

from core import control

_lock = threading.RLock()  # _store may run under it


def _store(state):
    if not hasattr(state, "webapi"):
        with _lock:
            if not hasattr(state, "webapi"):
                state.webapi = {"tokens": set(), "replies": {}, "issued": 0}
    return state.webapi


def send_json(req, obj_or_text):
    text = obj_or_text if isinstance(obj_or_text, str) else json.dumps(obj_or_text, separators=(",", ":"))
    req.send(200, text, [("Content-Type", "application/json; charset=utf-8")])


def issue_token(req):
    store = _store(req.state)
    with _lock:
        store["issued"] += 1
        token = "tk%d-%s" % (store["issued"], req.headers.get("X-Prod-Id", "0"))
        store["tokens"].add(token)
    req.note("token=%s" % token)
    return token


def bearer_ok(req):
    """Notes auth=ok or auth=bad; True for a token this server issued."""
    value = req.headers.get("Authorization", "")
    token = value[len("Bearer "):] if value.startswith("Bearer ") else None
    with _lock:
        ok = token is not None and token in _store(req.state)["tokens"]
    req.note("auth=%s" % ("ok" if ok else "bad"))
    return ok


def override(req):
    """True when the `code` fault or a scripted reply has answered."""
    code = req.fault("code")
    if code is not None:
        send_json(req, {"code": int(code), "msg": "failing on purpose (%s)" % code})
        return True
    with _lock:
        scripted = _store(req.state)["replies"].get((req.fault("id", ""), req.path))
    if scripted is not None:
        req.note("scripted reply")
        send_json(req, scripted)
        return True
    return False


def answer(req, data_or_builder, needs_token=True):
    """The usual flow of a web-API route: faults and scripted replies first,
    then the bearer check, then {"code":0,"msg":"ok","data":...}.
    data_or_builder may be a callable that returns the data."""
    authorized = bearer_ok(req) if needs_token else True  # noted also when a script answers
    if override(req):
        return
    if not authorized:
        return send_json(req, {"code": 401, "msg": "unauthorized"})
    data = data_or_builder() if callable(data_or_builder) else data_or_builder
    send_json(req, {"code": 0, "msg": "ok", "data": data})


@control("/_ctl/webapi")
def script_reply(state, query):
    """?path=<route path>&id=<token>&body=<reply text>: that reply for requests
    of the path carrying /x/id=<token>; without body the script is removed."""
    path = query.get("path", "")
    if not path.startswith("/"):
        return 400, "path expected\n"
    key = (query.get("id", ""), path)
    with _lock:
        replies = _store(state)["replies"]
        if "body" in query:
            replies[key] = query["body"]
        else:
            replies.pop(key, None)
    return 200, "ok\n"


# The request's body as a JSON object, or None when it is not one.
def json_body(req):
    try:
        value = json.loads(req.body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        return None
    return value if isinstance(value, dict) else None
