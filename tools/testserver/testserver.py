#!/usr/bin/env python3
"""The project's local test server: plain and TLS listeners on loopback
addresses only, sharing one route table (routes_*.py) and one journal.

  testserver.py start --state-dir DIR --ca-dir DIR [account options]
      starts the server in the background for the calling test run and
      returns once it listens; it stops by itself when that run ends.
  testserver.py stop --state-dir DIR
  testserver.py serve ...      the server itself, in the foreground

DIR/ports.txt lists "<listener> <address> <port>"; DIR/files.txt lists the
generated files "<name> <size> <md5>". See README.md."""

import argparse
import base64
import glob
import importlib
import ipaddress
import os
import signal
import ssl
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import core  # noqa: E402

# name, address, certificate (file stem in the CA folder) or None for plain HTTP
LISTENERS = [
    ("http", "127.0.0.1", None),
    ("http2", "127.0.0.2", None),
    ("http3", "127.0.0.3", None),
    ("https", "127.0.0.1", "localhost"),
    ("https_other_ca", "127.0.0.1", "other-localhost"),
    ("https_wrong_name", "127.0.0.1", "wrong-name"),
    # The DNS-over-HTTPS resolvers, addressed by IP like the real ones; the
    # last two must be refused: a certificate for another address, one of
    # another CA.
    ("doh1", "127.0.0.1", "doh"),
    ("doh2", "127.0.0.1", "doh"),
    ("doh_other_address", "127.0.0.1", "doh-other-address"),
    ("doh_other_ca", "127.0.0.1", "doh-other-ca"),
    # The maker's web API: the primary and the fallback API host.
    ("https_primary", "127.0.0.1", "localhost"),
    ("https_fallback", "127.0.0.1", "localhost"),
    # The analytics collector (routes_analytics.py), on a port of its own.
    ("analytics", "127.0.0.1", "localhost"),
]

# Must match the scrambling of the installer's stored credentials.
NOISE_OFFSET, NOISE_LENGTH = 4, 5


def unscramble(text):
    return base64.b64decode(text[:NOISE_OFFSET] + text[NOISE_OFFSET + NOISE_LENGTH:]).decode()


@core.control("/_ctl/journal")
def journal(state, query):
    """?match=<text in the request target>&listener=<name>"""
    return 200, state.journal.render(query.get("match", ""), query.get("listener", ""))


@core.control("/_ctl/ping")
def ping(state, query):
    return 200, "pong\n"


@core.control("/_ctl/release")
def release(state, query):
    """?name=<name>: ends the wait of the requests held by the fault hold=<name>."""
    state.hold(query.get("name", "")).set()
    return 200, "released\n"


@core.control("/_ctl/pause")
def pause(state, query):
    """?name=<name>&at=<offset>: bodies with the fault pause=<name> stop
    before that file offset; without at they go on."""
    at = query.get("at", "")
    if at and not at.isdigit():
        return 400, "at: a file offset expected\n"
    state.set_pause(query.get("name", ""), int(at) if at else None)
    return 200, "paused at %s\n" % at if at else "pause lifted\n"


def load_routes():
    for path in sorted(glob.glob(os.path.join(HERE, "routes_*.py"))):
        importlib.import_module(os.path.splitext(os.path.basename(path))[0])


def process_alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def serve(args):
    load_routes()
    import routes_files
    files = routes_files.generate_files()
    account = {"uid": unscramble(args.doh_account_id), "secret": unscramble(args.doh_secret),
               "ak": unscramble(args.doh_access_key)}
    state = core.State(files, account)

    servers = []
    for name, address, cert in LISTENERS:
        if not ipaddress.ip_address(address).is_loopback:
            raise SystemExit("refusing to listen on %s" % address)
        context = None
        if cert:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(os.path.join(args.ca_dir, cert + ".pem"),
                                    os.path.join(args.ca_dir, cert + ".key"))
        servers.append(core.ThreadedServer(name, address, state, context))

    os.makedirs(args.state_dir, exist_ok=True)
    write_file(os.path.join(args.state_dir, "files.txt"), routes_files.manifest(files))
    write_file(os.path.join(args.state_dir, "ports.txt"),
               "".join("%s %s %d\n" % (s.name, *s.server_address[:2]) for s in servers))
    write_file(os.path.join(args.state_dir, "pid"), "%d\n" % os.getpid())

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    for s in servers:
        threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
    sys.stderr.write("listening: %s\n" % ", ".join("%s=%d" % (s.name, s.server_address[1]) for s in servers))
    sys.stderr.flush()
    # The test run that started us owns us: when it is gone, so are we.
    while not stop.wait(0.5):
        if args.watch_pid and not process_alive(args.watch_pid):
            sys.stderr.write("test run %d ended\n" % args.watch_pid)
            break
    stoppers = [threading.Thread(target=s.shutdown) for s in servers]
    for t in stoppers:
        t.start()
    for t in stoppers:
        t.join()
    for s in servers:
        s.server_close()
    for stale in ("ports.txt", "pid"):
        try:
            os.remove(os.path.join(args.state_dir, stale))
        except FileNotFoundError:
            pass


def write_file(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def read_pid(state_dir):
    try:
        with open(os.path.join(state_dir, "pid")) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def listening_addresses(pid):
    """Local addresses of the process's listening TCP sockets, from /proc."""
    inodes = set()
    for fd in glob.glob("/proc/%d/fd/*" % pid):
        try:
            target = os.readlink(fd)
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    # Keyed by inode: the kernel's tables are read in pieces, and while other
    # processes open and close sockets a line can come twice.
    found = {}
    for table, width in (("/proc/net/tcp", 8), ("/proc/net/tcp6", 32)):
        with open(table) as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                if fields[3] == "0A" and fields[9] in inodes:  # LISTEN
                    raw = bytes.fromhex(fields[1].split(":")[0])
                    if width == 8:
                        found[fields[9]] = str(ipaddress.IPv4Address(raw[::-1]))
                    else:
                        found[fields[9]] = str(ipaddress.IPv6Address(
                            b"".join(raw[i:i + 4][::-1] for i in range(0, 16, 4))))
    return list(found.values())


def stop_server(state_dir):
    pid = read_pid(state_dir)
    if pid is None or not process_alive(pid):
        return True
    os.kill(pid, signal.SIGTERM)
    for _ in range(100):
        if not process_alive(pid):
            return True
        time.sleep(0.1)
    os.kill(pid, signal.SIGKILL)
    time.sleep(0.2)
    return not process_alive(pid)


def start(args, passthrough):
    stop_server(args.state_dir)  # a server left by an interrupted run of this build
    os.makedirs(args.state_dir, exist_ok=True)
    ports = os.path.join(args.state_dir, "ports.txt")
    if os.path.exists(ports):
        os.remove(ports)
    log = open(os.path.join(args.state_dir, "server.log"), "w")
    child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve",
                              "--watch-pid", str(os.getppid())] + passthrough,
                             stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    for _ in range(300):
        if child.poll() is not None:
            sys.exit("test server exited at start, see %s/server.log" % args.state_dir)
        if os.path.exists(ports):
            break
        time.sleep(0.1)
    else:
        child.kill()
        sys.exit("test server did not start within 30 s")
    addresses = listening_addresses(child.pid)
    outside = [a for a in addresses if not ipaddress.ip_address(a).is_loopback]
    if outside or len(addresses) != len(LISTENERS):
        child.kill()
        sys.exit("test server listens on %s; expected %d loopback addresses" % (addresses, len(LISTENERS)))
    with open(ports) as f:
        sys.stdout.write(f.read())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=("start", "stop", "serve"))
    parser.add_argument("--state-dir", required=True)
    parser.add_argument("--ca-dir")
    parser.add_argument("--doh-account-id")
    parser.add_argument("--doh-secret")
    parser.add_argument("--doh-access-key")
    parser.add_argument("--watch-pid", type=int, default=0)
    args = parser.parse_args()
    if args.command == "stop":
        if not stop_server(args.state_dir):
            sys.exit("test server did not stop")
        return
    for option in ("ca_dir", "doh_account_id", "doh_secret", "doh_access_key"):
        if not getattr(args, option):
            parser.error("--%s is required" % option.replace("_", "-"))
    if args.command == "serve":
        serve(args)
    else:
        passthrough = [a for a in sys.argv[2:]]
        start(args, passthrough)


if __name__ == "__main__":
    main()
