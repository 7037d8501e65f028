"""The fake DNS-over-HTTPS resolver: /resolve checks the signed key and
answers what the test asked for through /_ctl/doh (per listener and host
name). Behaviours: "list:a,b" (a short answer), "empty-list", "empty-body",
"garbage", "raw:<text>", "refuse" (hang up without a reply), "hang" (answer
nothing for 15 s). Unknown names answer ["127.0.0.1"]."""

import hashlib
import time

from core import control, route


def expected_key(account, name, ts):
    text = account["uid"] + account["secret"] + ts + name + account["ak"]
    return hashlib.sha256(text.encode()).hexdigest()


@route("/resolve")
def resolve(req):
    q = req.query
    account = req.state.account
    name, ts = q.get("name", ""), q.get("ts", "")
    signed = (q.get("type") == "1" and q.get("short") == "1" and q.get("uid") == account["uid"]
              and q.get("ak") == account["ak"] and ts.isdigit()
              and q.get("key") == expected_key(account, name, ts))
    req.note("key=%s" % ("ok" if signed else "bad"))
    if not signed:
        return req.send(403, '{"code":"InvalidKey"}')
    behaviour = req.state.doh_answers.get((req.listener, name), "list:127.0.0.1")
    kind, _, value = behaviour.partition(":")
    if kind == "list":
        answer = "[" + ", ".join('"%s"' % a for a in value.split(",") if a) + "]"
    elif kind == "raw":
        answer = value
    elif kind == "empty-list":
        answer = "[]"
    elif kind == "empty-body":
        answer = ""
    elif kind == "garbage":
        answer = "<html><body>resolver trouble</body></html>"
    elif kind == "refuse":
        req.handler.close_connection = True
        return
    elif kind == "hang":
        time.sleep(15)
        req.handler.close_connection = True
        return
    else:
        return req.send(500, "unknown behaviour %s\n" % behaviour)
    req.send(200, answer, [("Content-Type", "application/json")])


@control("/_ctl/doh")
def set_doh_answer(state, query):
    """?name=<host>&doh1=<behaviour>&doh2=<behaviour>"""
    name = query.get("name", "")
    if not name:
        return 400, "name expected\n"
    for listener in ("doh1", "doh2"):
        if listener in query:
            state.doh_answers[(listener, name)] = query[listener]
    return 200, "ok\n"
