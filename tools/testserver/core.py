"""Request handling shared by every listener: the route table, faults chosen
per request, and the journal that tests read back.

A route module registers its handlers with @route(prefix, methods); a handler
gets a Request and answers through req.send() or req.send_data(), which apply
the faults named in the URL. See README.md for the URL grammar."""

import hashlib
import io
import os
import http.server
import socket
import socketserver
import struct
import sys
import threading
import time
import urllib.parse

ROUTES = []  # (prefix, methods, handler), longest prefix wins


def route(prefix, methods=("GET", "HEAD")):
    def register(handler):
        ROUTES.append((prefix, tuple(methods), handler))
        ROUTES.sort(key=lambda r: -len(r[0]))
        return handler
    return register


CONTROL_ROUTES = {}  # exact path -> handler(state, query) -> (status, text)


def control(path):
    def register(handler):
        CONTROL_ROUTES[path] = handler
        return handler
    return register


class Journal:
    """Every request except control requests, in arrival order."""

    def __init__(self):
        self._lock = threading.Lock()
        self._entries = []

    def add(self, entry):
        with self._lock:
            entry["id"] = len(self._entries) + 1
            self._entries.append(entry)
        return entry

    def render(self, match="", listener=""):
        with self._lock:
            entries = [e for e in self._entries
                       if match in e["target"] and (not listener or e["listener"] == listener)]
            lines = []
            for e in entries:
                lines.append("entry %d" % e["id"])
                lines.append("listener %s" % e["listener"])
                lines.append("local %s" % e["local"])
                lines.append("request %s %s %s" % (e["method"], e["target"], e["version"]))
                lines.extend("header %s: %s" % h for h in e["headers"])
                lines.append("body %d %s %s" % (e["body_size"], e["body_md5"], e["body_head"].hex()))
                lines.extend("note %s" % n for n in e["notes"])
                lines.append("end")
        return "".join(line + "\n" for line in lines)


class State:
    """What all listeners share."""

    def __init__(self, files, account):
        self.journal = Journal()
        self.files = files          # name -> bytes
        self.account = account      # dict: uid, secret, ak
        self.doh_answers = {}       # (listener, host name) -> behaviour text
        self.counters = {}          # fault key -> requests seen
        self.holds = {}             # hold name -> threading.Event, set on release
        self.pauses = {}            # pause name -> file offset the bodies stop before
        self.lock = threading.Lock()
        self.pause_changed = threading.Condition(self.lock)

    def hold(self, name):
        """The event that /_ctl/release?name=<name> sets (made on first use,
        so a release that comes first lets the request pass at once)."""
        with self.lock:
            return self.holds.setdefault(name, threading.Event())

    def set_pause(self, name, at):
        """Bodies with the fault pause=<name> stop before file offset at
        (None: they go on)."""
        with self.lock:
            if at is None:
                self.pauses.pop(name, None)
            else:
                self.pauses[name] = at
            self.pause_changed.notify_all()

    def count(self, key):
        with self.lock:
            self.counters[key] = self.counters.get(key, 0) + 1
            return self.counters[key]


def parse_faults(path):
    """/x/a=1,b/rest -> ([("a", "1"), ("b", None)], "a=1,b", "/rest")."""
    if not path.startswith("/x/"):
        return [], "", path
    fault_text, _, rest = path[3:].partition("/")
    faults = []
    for item in filter(None, fault_text.split(",")):
        name, eq, value = item.partition("=")
        faults.append((name, value if eq else None))
    return faults, fault_text, "/" + rest


_PATTERN_PERIOD = bytes(range(251))
_pattern_lock = threading.Lock()
_pattern = memoryview(b"")


def pattern_bytes(size):
    """size bytes of i % 251: deterministic, and no period aligned with blocks.
    A read-only view of one buffer kept for the server's life: every answer
    shares it instead of making (and copying) its own. Making 100 MiB at once
    holds the interpreter for about a second, during which no other request
    is answered; the buffer grows only when a larger size is asked, in steps
    between which the other requests' threads run."""
    global _pattern
    pattern = _pattern
    if len(pattern) < size:
        with _pattern_lock:
            if len(_pattern) < size:
                _pattern = _made_pattern(size)
            pattern = _pattern
    return pattern[:size]


def _made_pattern(size):
    step = memoryview(_PATTERN_PERIOD * 4096)  # about 1 MiB of whole periods
    made = bytearray()
    while len(made) < size:
        made += step[:size - len(made)]
    return memoryview(made).toreadonly()


class Request:
    def __init__(self, handler, entry, faults, fault_text, path, query, body):
        self.handler = handler
        self.state = handler.server.state
        self.listener = handler.server.name
        self.entry = entry
        self.faults = dict(faults)
        self.fault_text = fault_text
        self.method = handler.command
        self.path = path
        self.query = query
        self.body = body
        self.headers = handler.headers
        self.body_first = 0  # file offset of the body's first byte (ranges)

    def note(self, text):
        self.entry["notes"].append(text)

    def fault(self, name, default=None):
        value = self.faults.get(name, default)
        return default if value is None else value

    # -- answers -------------------------------------------------------------
    def send(self, status, body=b"", headers=(), length=None):
        """Status, headers and body, with the body faults applied. length:
        the announced Content-Length when it differs from the body's."""
        h = self.handler
        if isinstance(body, str):
            body = body.encode()
        nolength = "nolength" in self.faults
        # "chunked": no length announced, the body in chunks (as a page that a
        # server generates on the fly)
        chunked = "chunked" in self.faults and not nolength
        # "lowercase": header names as some servers and proxies send them
        case = str.lower if "lowercase" in self.faults else str
        h.send_response(status)
        for name, value in headers:
            h.send_header(case(name), value)
        if nolength:
            h.send_header(case("Connection"), "close")
            h.close_connection = True
        elif chunked:
            h.send_header(case("Transfer-Encoding"), "chunked")
        else:
            h.send_header(case("Content-Length"), str(len(body) if length is None else length))
        h.end_headers()
        if self.method == "HEAD":
            return
        limit = len(body)
        cut = self.fault("cut")
        reset = self.fault("reset")
        if cut is not None:
            limit = min(limit, int(cut))
        if reset is not None:
            limit = min(limit, int(reset))
        rate = self.fault("rate") or self.fault("trickle")
        payload = body[:limit]
        if chunked:
            pieces = [payload[at:at + 1000] for at in range(0, len(payload), 1000)]
            payload = b"".join(b"%x\r\n%s\r\n" % (len(piece), piece) for piece in pieces)
            if limit == len(body):
                payload += b"0\r\n\r\n"
        pause = self.fault("pause")
        try:
            if pause is not None and not chunked:
                self.write_pausing(payload, pause, int(rate) if rate else 0)
            else:
                write_throttled(h.wfile, payload, int(rate) if rate else 0)
            h.wfile.flush()
        except OSError:
            self.note("client hung up")
            h.close_connection = True
            return
        if reset is not None:
            reset_connection(h)
        elif cut is not None and limit < len(body):
            h.close_connection = True

    def write_pausing(self, payload, name, rate):
        """Writes the body, which starts at file offset self.body_first, never
        past the offset that /_ctl/pause?name=<name>&at=<offset> sets: there it
        waits until the pause moves on or is lifted (or holdmax seconds,
        default 60, have passed in all). The pause is looked at before every
        64 KiB."""
        state = self.state
        deadline = time.monotonic() + float(self.fault("holdmax", "60"))
        sent = 0
        noted = False
        while sent < len(payload):
            with state.lock:
                while True:
                    at = state.pauses.get(name)
                    end = len(payload) if at is None else min(len(payload), at - self.body_first)
                    left = deadline - time.monotonic()
                    if end > sent or left <= 0:
                        break
                    if not noted:
                        self.note("paused at %d" % (self.body_first + sent))
                        noted = True
                    state.pause_changed.wait(left)
            if end <= sent:
                end = len(payload)  # held for holdmax seconds: goes on
            end = min(end, sent + 65536)
            write_throttled(self.handler.wfile, payload[sent:end], rate)
            sent = end

    def send_data(self, data, content_type="application/octet-stream"):
        """A file: HEAD, "bytes=a-b" and "bytes=a-" ranges (206, 416 past the
        end), unless the fault "norange" makes the server ignore Range."""
        headers = [("Content-Type", content_type), ("Accept-Ranges", "bytes")]
        data = memoryview(data)  # ranges are views, not copies
        wanted = self.headers.get("Range")
        if not wanted or "norange" in self.faults:
            return self.send(200, data, headers)
        size = len(data)
        first, last = parse_range(wanted, size)
        if first is None:
            return self.send(416, b"", [("Content-Range", "bytes */%d" % size)])
        headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))
        self.body_first = first
        return self.send(206, data[first:last + 1], headers)


def parse_range(text, size):
    """(first, last) of "bytes=a-b" or "bytes=a-"; (None, None) when it is
    unsatisfiable or malformed."""
    unit, _, bounds = text.partition("=")
    start, dash, end = bounds.strip().partition("-")
    if unit.strip() != "bytes" or not dash or not start.isdigit() or (end and not end.isdigit()):
        return None, None
    first = int(start)
    last = min(int(end), size - 1) if end else size - 1
    if first >= size or last < first:
        return None, None
    return first, last


def write_throttled(out, data, bytes_per_second):
    """Writes data at that rate; 0: at once."""
    if not bytes_per_second:
        out.write(data)
        return
    chunk = max(1, bytes_per_second // 20)
    for at in range(0, len(data), chunk):
        out.write(data[at:at + chunk])
        out.flush()
        time.sleep(chunk / bytes_per_second)


def reset_connection(handler):
    """Closes with RST instead of FIN (and, under TLS, without a close alert)."""
    sock = handler.connection
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        os.close(sock.detach())
    except OSError:
        pass
    handler.close_connection = True
    handler.wfile = io.BytesIO()  # the handler's final flush goes nowhere


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ixo-testserver"

    def version_string(self):
        return self.server_version

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s - %s\n" % (time.strftime("%H:%M:%S"), self.server.name, fmt % args))

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            chunks = []
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline().strip():
                        pass
                    return b"".join(chunks)
                chunks.append(self.rfile.read(size))
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def handle_any(self):
        split = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(split.query, keep_blank_values=True))
        body = self.read_body()
        if split.path in CONTROL_ROUTES:
            status, text = CONTROL_ROUTES[split.path](self.server.state, query)
            data = text.encode()
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            return
        local = self.connection.getsockname()
        entry = self.server.state.journal.add({
            "listener": self.server.name,
            "local": "%s:%d" % local[:2],
            "method": self.command,
            "target": self.path,
            "version": self.request_version,
            "headers": list(self.headers.items()),
            # Only the first bytes are kept: uploads may be large.
            "body_size": len(body),
            "body_md5": hashlib.md5(body).hexdigest(),
            "body_head": body[:4096],
            "notes": [],
        })
        faults, fault_text, path = parse_faults(split.path)
        req = Request(self, entry, faults, fault_text, path, query, body)
        if not apply_request_faults(req):
            return
        for prefix, methods, handler in ROUTES:
            if path.startswith(prefix):
                if self.command not in methods:
                    req.send(405, "method not allowed\n", [("Allow", ", ".join(methods))])
                else:
                    handler(req)
                return
        req.send(404, "no route for %s\n" % path)

    do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = do_OPTIONS = handle_any


def apply_request_faults(req):
    """Faults that decide the answer before any route runs; False when one of
    them has answered (or hung up)."""
    h = req.handler
    if "stall" in req.faults:
        time.sleep(float(req.fault("stall", "12")))
    if "hold" in req.faults:
        # Journaled already: a test sees the request arrive, then releases it.
        req.state.hold(req.fault("hold")).wait(float(req.fault("holdmax", "60")))
    if "empty" in req.faults:
        h.close_connection = True
        return False
    if "reset" in req.faults and req.faults["reset"] is None:
        reset_connection(h)
        return False
    fail_first = req.fault("failfirst")
    if fail_first is not None and req.state.count(req.fault_text + req.path) <= int(fail_first):
        req.send(500, "failing on purpose\n")
        return False
    if "status" in req.faults:
        status = int(req.fault("status"))
        page = ("<html><body>%d: an error page of the test server.</body></html>\n" % status).encode()
        req.send(status, (page * 64)[:int(req.fault("bodylen", "4000"))], [("Content-Type", "text/html")])
        return False
    if "nohead" in req.faults and req.method == "HEAD":
        req.send(405, b"", [("Allow", "GET")])
        return False
    plain_port = req.fault("toplain")
    if plain_port is not None:
        # One redirect to plain http on that port, with the other faults.
        items = ["%s=%s" % (n, v) if v is not None else n for n, v in req.faults.items() if n != "toplain"]
        target = "http://localhost:%d" % int(plain_port) + ("/x/" + ",".join(items) if items else "") + req.path
        req.send(302, b"r" * int(req.fault("redirlen", "10")), [("Location", target)])
        return False
    hops = req.fault("redirect")
    if hops is not None and int(hops) > 0:
        items = []
        for name, value in req.faults.items():
            if name == "redirect":
                value = str(int(hops) - 1)
            items.append(name if value is None else "%s=%s" % (name, value))
        target = "/x/" + ",".join(items) + req.path
        split = urllib.parse.urlsplit(h.path)
        if split.query:
            target += "?" + split.query
        redirect_body = b"r" * int(req.fault("redirlen", "10"))
        req.send(302, redirect_body, [("Location", target)])
        return False
    return True


class ThreadedServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # The standard library listens with a backlog of 5. A burst of connections
    # from several test programs at once overflows it while this process waits
    # for the CPU, and the kernel then drops the handshake's last packet: the
    # client sees its request stall for 1, 3 or 7 seconds.
    request_queue_size = 1024

    def __init__(self, name, address, state, ssl_context=None):
        self.name = name
        self.state = state
        self.ssl_context = ssl_context
        super().__init__((address, 0), Handler)

    def finish_request(self, request, client_address):
        if self.ssl_context is None:
            return super().finish_request(request, client_address)
        request.settimeout(30)
        try:
            tls = self.ssl_context.wrap_socket(request, server_side=True)
        except (OSError, ValueError):
            return  # a client that refuses our certificate ends here
        tls.settimeout(None)
        try:
            super().finish_request(tls, client_address)
        finally:
            tls.close()

    def handle_error(self, request, client_address):
        exc = sys.exc_info()[1]
        if not isinstance(exc, OSError):
            super().handle_error(request, client_address)
