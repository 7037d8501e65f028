"""Routes for the download engine's tests.

/dl/hang/<n>/<seconds>/<size>   the pattern file of <size> bytes (ranges as
    /bytes/); the answer's body stops after n bytes for <seconds>, then goes on.
/dl/total/<claimed>/<size>      the pattern file, but every 206 names <claimed>
    as the file's total size (the file changed between requests).
/dl/bylocal/<token>?sizes=a,b,...   the pattern file whose size depends on
    the local address hit: 127.0.0.k serves sizes[k-1] bytes.

Control: /_ctl/multihost?count=N starts (once) plain HTTP listeners on
127.0.0.1 to 127.0.0.N sharing one port, named "multi1".."multiN", and answers
that port. Every loopback address reaches this machine, so one host name
resolved to several of them reaches several listeners on that port."""

import threading

import core
from core import control, pattern_bytes, route

_multi_lock = threading.Lock()
_multi = {"port": 0, "count": 0, "servers": []}


def _data(size):
    return pattern_bytes(size)


@route("/dl/hang/")
def hang(req):
    parts = req.path[len("/dl/hang/"):].split("/")
    if len(parts) != 3 or not all(p.isdigit() for p in parts):
        return req.send(400, "n/seconds/size expected\n")
    n, seconds, size = (int(p) for p in parts)
    data = _data(size)
    first, last = 0, size - 1
    status, headers = 200, [("Accept-Ranges", "bytes")]
    wanted = req.headers.get("Range")
    if wanted:
        first, last = core.parse_range(wanted, size)
        if first is None:
            return req.send(416, b"", [("Content-Range", "bytes */%d" % size)])
        status = 206
        headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))
    body = data[first:last + 1]
    h = req.handler
    h.send_response(status)
    for name, value in headers:
        h.send_header(name, value)
    h.send_header("Content-Length", str(len(body)))
    h.end_headers()
    if req.method == "HEAD":
        return
    try:
        h.wfile.write(body[:n])
        h.wfile.flush()
        req.note("paused after %d bytes" % min(n, len(body)))
        core.time.sleep(seconds)
        h.wfile.write(body[n:])
        h.wfile.flush()
    except OSError:
        req.note("client hung up")
        h.close_connection = True


@route("/dl/total/")
def wrong_total(req):
    parts = req.path[len("/dl/total/"):].split("/")
    if len(parts) != 2 or not all(p.isdigit() for p in parts):
        return req.send(400, "claimed/size expected\n")
    claimed, size = (int(p) for p in parts)
    data = _data(size)
    wanted = req.headers.get("Range")
    if not wanted:
        return req.send(200, data, [("Accept-Ranges", "bytes")])
    first, last = core.parse_range(wanted, size)
    if first is None:
        return req.send(416, b"", [("Content-Range", "bytes */%d" % claimed)])
    req.send(206, data[first:last + 1], [("Content-Range", "bytes %d-%d/%d" % (first, last, claimed))])


@route("/dl/bylocal/")
def by_local_address(req):
    local = req.handler.connection.getsockname()[0]
    sizes = [s for s in req.query.get("sizes", "").split(",") if s.isdigit()]
    k = int(local.rsplit(".", 1)[1])
    if not local.startswith("127.0.0.") or k < 1 or k > len(sizes):
        return req.send(404, "no size for %s\n" % local)
    req.note("local=%s size=%s" % (local, sizes[k - 1]))
    req.send_data(_data(int(sizes[k - 1])))


class _FixedPortServer(core.ThreadedServer):
    def __init__(self, name, address, port, state):
        self.name = name
        self.state = state
        self.ssl_context = None
        core.http.server.HTTPServer.__init__(self, (address, port), core.Handler)


@control("/_ctl/multihost")
def multihost(state, query):
    count = int(query.get("count", "12"))
    if count < 1 or count > 12:
        return 400, "count 1 to 12\n"
    with _multi_lock:
        if _multi["count"] < count:
            for attempt in range(20):
                servers = []
                try:
                    first = _FixedPortServer("multi1", "127.0.0.1", 0, state)
                    servers.append(first)
                    port = first.server_address[1]
                    for k in range(2, count + 1):
                        servers.append(_FixedPortServer("multi%d" % k, "127.0.0.%d" % k, port, state))
                    break
                except OSError:
                    for s in servers:
                        s.server_close()
                    servers = []
            if not servers:
                return 500, "no common port\n"
            for old in _multi["servers"]:
                old.shutdown()
                old.server_close()
            for s in servers:
                threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
            _multi.update(port=port, count=count, servers=servers)
        return 200, "%d\n" % _multi["port"]


@route("/dl/lenlie/")
def lying_length(req):
    """/dl/lenlie/<claimed>/<size>: HEAD and whole-file answers announce
    <claimed> bytes as Content-Length but carry the <size> real ones; ranges are
    served from the real file (206 with its real total, 416 past its end)."""
    parts = req.path[len("/dl/lenlie/"):].split("/")
    if len(parts) != 2 or not all(p.isdigit() for p in parts):
        return req.send(400, "claimed/size expected\n")
    claimed, size = (int(p) for p in parts)
    data = _data(size)
    wanted = req.headers.get("Range")
    if not wanted:
        return req.send(200, data, [("Accept-Ranges", "bytes")], length=claimed)
    first, last = core.parse_range(wanted, size)
    if first is None:
        return req.send(416, b"", [("Content-Range", "bytes */%d" % size)])
    req.send(206, data[first:last + 1], [("Content-Range", "bytes %d-%d/%d" % (first, last, size))])
