"""The maker's web API, the installer's own queries: the client token, the
redeem query and apply, the relation ids, the preheat and slice strategies and
the product series. Shared behaviour (faults, scripted replies, bearer check)
is in webapi_support.py; the bandwidth probe downloads /x/rate=<bytes/s>/bytes/<N>
of routes_files.py."""


from core import route
from webapi_support import answer, issue_token, json_body, override, send_json

APP_KEY = "e89a9p41e0t1r13d19g5q14s.gafl"
CLIENT_SECRET = "Vw7kLq2RnTz9bXe4HcY1uJm6PdGs3fAo8N"


@route("/v3/user/client/token", methods=("POST",))
def client_token(req):
    if override(req):
        return
    body = json_body(req)
    if (body is None or body.get("grant_type") != "client_credentials"
            or body.get("app_secret") != CLIENT_SECRET or req.headers.get("X-App-Key") != APP_KEY):
        req.note("token refused")
        return send_json(req, {"code": 40100, "msg": "invalid client credentials"})
    send_json(req, {"code": 0, "msg": "ok", "data": {"access_token": issue_token(req), "expires_in": 7200}})


@route("/v1/product/downloader/recovery", methods=("GET", "POST"))
def recovery(req):
    rest = req.path[len("/v1/product/downloader/recovery"):]
    if req.method == "GET" and rest == "":
        return answer(req, {"id": 9007199254740993, "type": 2,
                            "tips": {"title": "Welcome back", "content": "Claim 3 months of membership."}})
    if req.method == "POST" and rest.startswith("/") and rest.endswith("/apply"):
        if override(req):
            return
        body = json_body(req) or {}
        email = body.get("email", "")
        req.note("apply offer=%s email=%s" % (rest[1:-len("/apply")], email))
        if "@" not in email:
            return send_json(req, {"code": 10022, "msg": "invalid email"})
        return answer(req, None)
    req.send(404, "no route for %s\n" % req.path)


@route("/v5/product/get-relation-pid/")
def relation_pids(req):
    pid = req.path[len("/v5/product/get-relation-pid/"):]
    if not pid.isdigit():
        return send_json(req, {"code": 400, "msg": "product id expected"})
    answer(req, [int(pid) + 1, int(pid) + 2])


@route("/v3/downloader/strategy/preheat")
def preheat(req):
    answer(req, {"preheat_file_size_mb": 2, "max_probe_time_s": 3, "version": "preheat-v1", "hit_strategy": True})


@route("/v3/downloader/strategy")
def slice_strategy(req):
    answer(req, {"slice_count": 8, "concurrency": 4, "slice_upper_limit": 16, "target_slice_size": 4194304,
                 "version": "slice-v1", "hit_strategy": True, "network_tier_label": "fast",
                 "package_tier_min_mb": "100", "package_tier_max_mb": "500"})


@route("/v1/product/series", methods=("POST",))
def product_series(req):
    body = json_body(req)
    if override(req):
        return
    if body is None or not isinstance(body.get("product_id"), int):
        return send_json(req, {"code": 400, "msg": "product_id expected"})
    answer(req, {"product_id": body["product_id"]})
