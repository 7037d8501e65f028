"""Shared by the scripts of bench/: generated files, a loopback nginx serving
them (/capped/ at 1 MiB/s per request, /free/ without limit), the Wine world
of a build directory, and measured runs of download_cli and aria2c. nginx logs
the moment each request's last byte left it, so that a run's time from the
last byte to its end can be told apart from the transfer.

Environment: B (build directory with download_cli built, x86_64 toolchain),
WORK (scratch folder, default /tmp/ixo-bench), PORT (default 18481)."""
import hashlib
import os
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import time
import urllib.request

B = os.environ.get("B") or sys.exit("set B to the build directory")
WORK = os.environ.get("WORK", "/tmp/ixo-bench")
PORT = int(os.environ.get("PORT", "18481"))
CLI = os.path.join(B, "tools", "download_cli", "download_cli.exe")
WINE_RUN = os.path.join(B, "wine-run.sh")
MiB = 1048576


def make_file(name, mib):
    """Random bytes, generated once; returns (path, md5)."""
    os.makedirs(os.path.join(WORK, "www"), exist_ok=True)
    path = os.path.join(WORK, "www", name)
    if not os.path.exists(path) or os.path.getsize(path) != mib * MiB:
        with open(path + ".part", "wb") as out:
            for _ in range(mib):
                out.write(os.urandom(MiB))
        os.replace(path + ".part", path)
    return path, file_md5(path)


def file_md5(path):
    digest = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(4 * MiB), b""):
            digest.update(block)
    return digest.hexdigest()


ACCESS_LOG = os.path.join(WORK, "nginx", "access.log")


class Nginx:
    def __enter__(self):
        base = os.path.join(WORK, "nginx")
        os.makedirs(os.path.join(base, "tmp"), exist_ok=True)
        www = os.path.join(WORK, "www") + "/"
        conf = os.path.join(base, "nginx.conf")
        temps = "".join("    %s_temp_path %s/tmp;\n" % (k, base)
                        for k in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        with open(conf, "w") as f:
            f.write("daemon off;\nworker_processes 4;\npid %s/nginx.pid;\n"
                    "error_log %s/error.log warn;\nevents { worker_connections 4096; }\n"
                    "http {\n    log_format done '$msec $status $bytes_sent $request_uri';\n"
                    "    access_log %s done;\n    sendfile on;\n%s"
                    "    server {\n        listen 127.0.0.1:%d;\n"
                    "        location /capped/ { alias %s; limit_rate 1m; }\n"
                    "        location /free/ { alias %s; }\n    }\n}\n"
                    % (base, base, ACCESS_LOG, temps, PORT, www, www))
        self.proc = subprocess.Popen(["nginx", "-p", base, "-c", conf])
        for _ in range(100):
            try:
                urllib.request.urlopen("http://127.0.0.1:%d/free/" % PORT, timeout=1).close()
            except urllib.error.HTTPError:
                return self  # up (403 on the folder)
            except OSError:
                time.sleep(0.1)
                continue
            return self
        raise RuntimeError("nginx did not start")

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()


def url(kind, name):
    return "http://127.0.0.1:%d/%s/%s" % (PORT, kind, name)


class Wine:
    """The display and Wine prefix of the build's test harness."""
    def __enter__(self):
        # -FC: without it ctest runs the fixtures' cleanups (display.stop,
        # wine.stop) in the same call, and the display is gone before the
        # program starts.
        subprocess.run(["ctest", "-R", "harness.display.start|harness.wine.start", "-FC", ".*"], cwd=B,
                       check=True, stdout=subprocess.DEVNULL)
        if not os.path.exists(os.path.join(B, "xvfb.display")):
            sys.exit("the build's display did not start (no %s)" % os.path.join(B, "xvfb.display"))
        return self

    def __exit__(self, *exc):
        subprocess.run(["ctest", "-R", "harness.(wine|display).stop"], cwd=B, stdout=subprocess.DEVNULL)


def wine_prefix():
    """The prefix of this build's runs. wine-env.sh gives it as
    "${IXO_RUN_PREFIX:-<the build's prefix>}": taken as it stands, the text
    would match no wineserver and leave the wineserver's CPU time out."""
    for line in open(os.path.join(B, "wine-env.sh")):
        if line.startswith("export WINEPREFIX="):
            value = line.split("=", 1)[1].strip().strip('"')
            if value.startswith("${") and ":-" in value and value.endswith("}"):
                value = os.environ.get(value[2:value.index(":-")]) or value[value.index(":-") + 2:-1]
            return value
    return ""


def wineserver_cpu():
    """CPU seconds used so far by the wineserver of this build's prefix."""
    prefix = "WINEPREFIX=" + wine_prefix()
    hz = os.sysconf("SC_CLK_TCK")
    total = 0.0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if b"wineserver" not in open("/proc/%s/cmdline" % pid, "rb").read():
                continue
            if prefix.encode() not in open("/proc/%s/environ" % pid, "rb").read().split(b"\0"):
                continue
            fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / hz
        except OSError:
            continue
    return total


def winpath(path):
    """The path as a program of the build's prefix names it: on C: where it
    lies on the prefix's own drive (a road that no other account can change,
    wherever the prefix lies), on Z: elsewhere."""
    try:
        drive = os.path.join(wine_prefix(), "drive_c") + os.sep
    except OSError:
        drive = None  # a build without the test harness: no prefix
    if drive and path.startswith(drive):
        return "C:\\" + path[len(drive):].replace("/", "\\")
    return "Z:" + path.replace("/", "\\")


def measured(cmd, wine=False):
    """Runs cmd to its end: wall seconds, CPU seconds (children, plus the
    wineserver's share for Wine runs), peak RSS in MiB, exit code, output."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    server_before = wineserver_cpu() if wine else 0.0
    log_from = log_size()
    start = time.monotonic()
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    wall = time.monotonic() - start
    ended = time.time()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if wine:
        cpu += wineserver_cpu() - server_before
    # ru_maxrss of children is the largest of any child so far: each run is
    # measured in a fresh helper process for that reason (see run_isolated).
    last = last_byte_time(log_from)
    return {"wall": wall, "cpu": cpu, "rss": after.ru_maxrss / 1024.0, "code": proc.returncode,
            "tail": ended - last if last else float("nan"), "out": proc.stdout.decode(errors="replace")}


def log_size():
    try:
        return os.path.getsize(ACCESS_LOG)
    except OSError:
        return 0


def last_byte_time(offset):
    """The latest end of a request logged after offset (seconds since 1970),
    that is when the last byte of the run left nginx; None without any."""
    try:
        with open(ACCESS_LOG, "rb") as f:
            f.seek(offset)
            times = [float(line.split()[0]) for line in f.read().decode(errors="replace").splitlines()
                     if line.strip()]
    except (OSError, ValueError, IndexError):
        return None
    return max(times) if times else None


def run_isolated(cmd, wine=False):
    """measured() in a fresh Python process, so that peak memory is this run's."""
    import json
    code = ("import json,sys; sys.path.insert(0,%r); import benchlib; "
            "print(json.dumps(benchlib.measured(%r, %r)))" % (os.path.dirname(__file__), cmd, wine))
    out = subprocess.run([sys.executable, "-c", code], stdout=subprocess.PIPE, check=True).stdout
    return json.loads(out.decode().strip().splitlines()[-1])


def engine_cmd(source_url, folder, connections=0, md5="", log=""):
    cmd = [WINE_RUN, CLI, source_url, winpath(folder), "--quiet"]
    if connections:
        cmd += ["--connections", str(connections)]
    if md5:
        cmd += ["--md5", md5]
    if log:
        cmd += ["--log", winpath(log)]
    return cmd


def aria2_cmd(source_url, folder, name):
    return ["aria2c", "-x16", "-s16", "-k1M", "-q", "--allow-overwrite=true", "--auto-file-renaming=false",
            "-d", folder, "-o", name, source_url]


def fresh_dir(name):
    path = os.path.join(WORK, "out", name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def median(values):
    return statistics.median(values)
