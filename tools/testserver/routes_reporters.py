"""The maker's web API, the reporters' side: the log upload with its
whitelist and report, and the support ticket with its attachment upload.
Faults, scripted replies and the bearer check come from webapi_support.py.

Uploads are multipart forms; every part is noted in the journal as
`part name="..." filename="..." size=N md5=...` (the journal keeps only the
first bytes of a body), and the reply's `data` names the file so that the
final request can refer to it."""

import hashlib

from core import route
from routes_echo import disposition_params, multipart_parts
from webapi_support import answer, bearer_ok, json_body, override, send_json

TICKET_FORM_ID = 10310875932697


def refuse(req, why):
    req.note("refused: %s" % why)
    send_json(req, {"code": 400, "msg": why})


def take_upload(req, make_data):
    """The shared flow of the two upload routes: one file part, noted."""
    if override(req):
        return
    if not bearer_ok(req):
        return send_json(req, {"code": 401, "msg": "unauthorized"})
    parts = multipart_parts(req.headers.get("Content-Type", ""), req.body)
    files = []
    for headers, content in parts:
        params = disposition_params(headers.get("content-disposition", ""))
        md5 = hashlib.md5(content).hexdigest()
        req.note('part name="%s" filename="%s" size=%d md5=%s' % (
            params.get("name", ""), params.get("filename", ""), len(content), md5))
        if "filename" in params:
            files.append((params["filename"], len(content), md5))
    if len(files) != 1:
        return refuse(req, "one file expected, got %d" % len(files))
    answer(req, make_data(*files[0]))


@route("/v1/product/downloader/upload-log-file", methods=("POST",))
def upload_log_file(req):
    take_upload(req, lambda name, size, md5: {
        "file_name": name, "file_size": size, "file_md5": md5,
        "file_key": "logs/%s/%s" % (md5[:8], name)})


@route("/v1/crm/ticket/file/upload", methods=("POST",))
def upload_ticket_file(req):
    take_upload(req, lambda name, size, md5: {
        "file_name": name, "size": size, "token": "att-%s" % md5[:12]})


def check_log_identity(body):
    """The members the whitelist and the report share; the error text or None."""
    if body is None:
        return "JSON object expected"
    if not isinstance(body.get("client_sign"), str) or not body["client_sign"]:
        return "client_sign expected"
    if not isinstance(body.get("pid"), int):
        return "integer pid expected"
    if not isinstance(body.get("version"), str):
        return "version expected"
    return None


@route("/v1/product/logs/whitelist", methods=("POST",))
def logs_whitelist(req):
    if override(req):
        return
    if not bearer_ok(req):
        return send_json(req, {"code": 401, "msg": "unauthorized"})
    problem = check_log_identity(json_body(req))
    if problem:
        return refuse(req, problem)
    answer(req, None, needs_token=False)


@route("/v1/product/logs/report", methods=("POST",))
def logs_report(req):
    if override(req):
        return
    if not bearer_ok(req):
        return send_json(req, {"code": 401, "msg": "unauthorized"})
    body = json_body(req)
    problem = check_log_identity(body)
    if not problem and body.get("type") != 2:
        problem = "type 2 expected"
    if not problem and not isinstance(body.get("files"), list):
        problem = "files expected"
    if problem:
        return refuse(req, problem)
    req.note("report files=%d" % len(body["files"]))
    answer(req, {"report_id": 1}, needs_token=False)


@route("/v1/support/tickets", methods=("POST",))
def support_tickets(req):
    if override(req):
        return
    if not bearer_ok(req):
        return send_json(req, {"code": 401, "msg": "unauthorized"})
    body = json_body(req)
    problem = None
    if body is None:
        problem = "JSON object expected"
    elif body.get("ticket_form_id") != TICKET_FORM_ID:
        problem = "ticket_form_id %d expected" % TICKET_FORM_ID
    elif body.get("contact_type") not in ("email", "mobile") or not body.get(body["contact_type"]):
        problem = "contact expected"
    elif not isinstance(body.get("product_id"), int):
        problem = "integer product_id expected"
    elif not isinstance(body.get("attachment"), list):
        problem = "attachment expected"
    if problem:
        return refuse(req, problem)
    req.note("ticket attachments=%d" % len(body["attachment"]))
    answer(req, {"ticket_id": 4711}, needs_token=False)
