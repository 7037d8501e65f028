"""The analytics collector: POST /sa?project=<name> with the form body
data_list=<URL-encoded Base64 of a gzip'd JSON array of records>&gzip=1.

The installer's analytics SDK reaches it on the listener "analytics" (a port
of its own, TLS with the test certificate). Each record of an accepted batch
is journaled as a note "record <compact JSON>", in batch order, after a note
"batch <count>"; a body that does not decode is noted "bad data_list: <why>"
and answered 400. To fail or hang, use the core faults in the URL:
/x/status=500/sa?... or /x/stall=<s>/sa?..."""

import base64
import gzip
import json
import urllib.parse

from core import route


def decode_batch(body):
    """The records of a form body, or raises ValueError with the reason."""
    fields = {}
    for pair in body.decode("ascii").split("&"):
        name, _, value = pair.partition("=")
        fields[urllib.parse.unquote_plus(name)] = urllib.parse.unquote_plus(value)
    if "data_list" not in fields:
        raise ValueError("no data_list field")
    if fields.get("gzip") != "1":
        raise ValueError("gzip=1 missing")
    packed = base64.b64decode(fields["data_list"], validate=True)
    records = json.loads(gzip.decompress(packed).decode("utf-8"))
    if not isinstance(records, list) or not all(isinstance(r, dict) for r in records):
        raise ValueError("not an array of objects")
    return records


@route("/sa", methods=("POST",))
def collect(req):
    try:
        records = decode_batch(req.body)
    except (ValueError, UnicodeDecodeError, OSError, EOFError) as error:
        req.note("bad data_list: %s" % str(error).replace("\n", " "))
        return req.send(400, "bad data_list\n")
    req.note("batch %d" % len(records))
    for record in records:
        req.note("record " + json.dumps(record, separators=(",", ":"), ensure_ascii=False))
    req.send(200, '{"code":0}', [("Content-Type", "application/json")])
