"""The platform host's track report: POST /rest/v2/downloader/track?client_sign=<sign>
with one flat JSON object (the end-of-run statistics of the installer).

Every listener serves it; the installer's default is plain http. Journal notes:
  keys <name>,<name>,...   the members in the order received
  member <name>=<value>    one per member, values as compact JSON
  duplicate <name>         a member name that came more than once
  bad report: <why>        a body that is no JSON object (answered 400)
The reply is {"code":0} and is not read by the installer. To fail or hang,
use the core faults: /x/status=500/rest/... or /x/stall=<s>/rest/..."""

import json

from core import route


def decode_text(body):
    """The installer writes its stored values in the ANSI code page."""
    try:
        return body.decode("utf-8")
    except UnicodeDecodeError:
        return body.decode("cp1252", errors="replace")


@route("/rest/v2/downloader/track", methods=("POST",))
def track_report(req):
    seen = []

    def keep_pairs(pairs):
        seen.append([name for name, _ in pairs])
        return dict(pairs)

    try:
        report = json.loads(decode_text(req.body), object_pairs_hook=keep_pairs)
    except ValueError as error:
        req.note("bad report: %s" % str(error).replace("\n", " "))
        return req.send(400, "bad report\n")
    if not isinstance(report, dict):
        req.note("bad report: not an object")
        return req.send(400, "bad report\n")
    names = seen[-1]
    req.note("keys " + ",".join(names))
    counted = set()
    for name in names:
        if name.lower() in counted:
            req.note("duplicate " + name)
        counted.add(name.lower())
    for name, value in report.items():
        req.note("member %s=%s" % (name, json.dumps(value, separators=(",", ":"), ensure_ascii=False)))
    req.send(200, '{"code":0}', [("Content-Type", "application/json")])
