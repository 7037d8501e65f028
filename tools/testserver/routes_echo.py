"""/echo answers the request body unchanged; /upload takes a multipart form
and notes every part in the journal."""

import hashlib

from core import route


@route("/echo", methods=("GET", "HEAD", "POST", "PUT"))
def echo(req):
    req.send(200, req.body, [("Content-Type", "application/octet-stream")])


def multipart_parts(content_type, body):
    """[(headers dict, content)] of a multipart body; [] when malformed."""
    boundary = None
    for item in content_type.split(";"):
        name, _, value = item.strip().partition("=")
        if name.lower() == "boundary":
            boundary = value.strip('"')
    if not boundary:
        return []
    parts = []
    delimiter = b"--" + boundary.encode()
    for chunk in body.split(delimiter)[1:]:
        if chunk.startswith(b"--"):
            break
        head, sep, content = chunk[2:].partition(b"\r\n\r\n")
        if not sep or not content.endswith(b"\r\n"):
            return []
        headers = {}
        for line in head.decode("utf-8", "replace").split("\r\n"):
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        parts.append((headers, content[:-2]))
    return parts


def disposition_params(text):
    params = {}
    for item in text.split(";")[1:]:
        name, _, value = item.strip().partition("=")
        params[name.lower()] = value.strip('"')
    return params


@route("/upload", methods=("POST",))
def upload(req):
    parts = multipart_parts(req.headers.get("Content-Type", ""), req.body)
    if not parts:
        req.note("upload malformed")
        return req.send(400, '{"code":1,"msg":"malformed form"}')
    for headers, content in parts:
        params = disposition_params(headers.get("content-disposition", ""))
        req.note('part name="%s" filename="%s" size=%d md5=%s' % (
            params.get("name", ""), params.get("filename", ""), len(content), hashlib.md5(content).hexdigest()))
    req.send(200, '{"code":0,"msg":"ok"}\r\n', [("Content-Type", "application/json")])
