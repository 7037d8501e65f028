"""The platform host's runtime configuration of a product and the product-web
host's track id.

  GET /rest/v2/downloader/runtime/?client_sign=&product_id=&ixo=&scene_code=&platform=
      a <vqrp><downloader><runtime> document (UTF-8 XML); notes
      `runtime product_id=<id> platform=<platform>`
  GET /pkg/<folder>/xml/<AppID>_<Channel>.xml
      the same document as a package folder serves it (the form used when the
      product configuration names an AppID and a Channel); notes
      `runtime file=<AppID>_<Channel>.xml`
  GET /api/v1/prodweb/trk?pid=&os=
      {"code":0,"msg":"ok","data":"srv-<pid>-<n>"}, a new id per request

A test scripts the document of its own requests with
/_ctl/runtime?id=<token>&body=<xml> (without body the script is removed); the
requests must carry /x/id=<token>. Unscripted, the document names the product
of the query. The core faults (status, empty, stall, failfirst, ...) apply as
everywhere; the track-id route also takes the web API's `code` fault and its
scripted replies (/_ctl/webapi?path=/api/v1/prodweb/trk)."""

import threading
from xml.sax.saxutils import escape

from core import control, route
from webapi_support import answer

_lock = threading.Lock()


def _scripts(state):
    with _lock:
        if not hasattr(state, "runtime_scripts"):
            state.runtime_scripts = {}
            state.track_ids = 0
        return state.runtime_scripts


def default_document(product):
    values = [("name", "Product %s" % product), ("version", "9.8.7.%s" % product),
              ("process_name", "product%s.exe" % product), ("md5", "0123456789abcdef0123456789abcdef"),
              ("filesize", "1234")]
    runtime = "".join("<%s>%s</%s>" % (k, escape(v), k) for k, v in values)
    return ('<?xml version="1.0" encoding="utf-8"?>\r\n<vqrp><downloader><runtime>%s</runtime>'
            '</downloader></vqrp>\r\n' % runtime)


def send_document(req, product):
    scripts = _scripts(req.state)
    with _lock:
        scripted = scripts.get(req.fault("id", ""))
    if scripted is not None:
        req.note("scripted reply")
    body = scripted if scripted is not None else default_document(product)
    req.send(200, body.encode("utf-8"), [("Content-Type", "text/xml; charset=utf-8")])


@route("/rest/v2/downloader/runtime/")
def runtime(req):
    req.note("runtime product_id=%s platform=%s" % (req.query.get("product_id", ""), req.query.get("platform", "")))
    send_document(req, req.query.get("product_id", ""))


@route("/pkg/")
def package_folder(req):
    folder, _, name = req.path.rpartition("/")
    if not folder.endswith("/xml") or not name.endswith(".xml") or "_" not in name:
        return req.send(404, "no such file\n")
    req.note("runtime file=%s" % name)
    send_document(req, name[:-len(".xml")].partition("_")[0])


@route("/api/v1/prodweb/trk")
def track_id(req):
    def new_id():
        _scripts(req.state)
        with _lock:
            req.state.track_ids += 1
            return "srv-%s-%d" % (req.query.get("pid", ""), req.state.track_ids)
    answer(req, new_id, needs_token=False)


@control("/_ctl/runtime")
def script_runtime(state, query):
    """?id=<token>&body=<xml>: that document for runtime requests carrying
    /x/id=<token>; without body the script is removed."""
    token = query.get("id", "")
    if not token:
        return 400, "id expected\n"
    scripts = _scripts(state)
    with _lock:
        if "body" in query:
            scripts[token] = query["body"]
        else:
            scripts.pop(token, None)
    return 200, "ok\n"
