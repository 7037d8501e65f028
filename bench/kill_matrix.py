#!/usr/bin/env python3
"""Kill matrix: download_cli fetches a capped file (nginx, 1 MiB/s per
request) and is killed with SIGKILL at a random moment; the same command then
runs to the end. Each round must leave the exact file (MD5 of the generated
file), both with and without an expected MD5 given to the engine, and the
bytes fetched again after the resume must stay within 30 MiB plus the
connections' buffers (24 x 5 MiB by default).

    B=build/bench python3 bench/kill_matrix.py        # KILLS=20 per mode, SIZE_MIB=256

Bytes fetched again = bytes the killed run had received (its last progress
line, at most half a second old, so a lower bound) minus the bytes the
resumed run found in the file (its log line "cached=[...]")."""
import os
import random
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib as bl  # noqa: E402

KILLS = int(os.environ.get("KILLS", "20"))
SIZE_MIB = int(os.environ.get("SIZE_MIB", "256"))
CONNECTIONS = 24
BUFFER_MIB = 5
SEED = int(os.environ.get("SEED", str(int(time.time()))))


def last_progress(text):
    found = re.findall(r"^progress (\d+) (\d+)", text, re.M)
    return int(found[-1][0]) if found else 0


def main():
    random.seed(SEED)
    name = "kill%d.bin" % SIZE_MIB
    _, md5 = bl.make_file(name, SIZE_MIB)
    seconds = SIZE_MIB / CONNECTIONS  # a full run at 1 MiB/s per connection
    limit = (30 + CONNECTIONS * BUFFER_MIB) * bl.MiB
    failures = 0
    print("kill matrix: %d kills per mode, %d MiB, seed %d" % (KILLS, SIZE_MIB, SEED), flush=True)
    with bl.Nginx(), bl.Wine():
        source = bl.url("capped", name)
        for mode in ("without md5", "with md5"):
            for round_ in range(1, KILLS + 1):
                folder = bl.fresh_dir("kill")
                log = os.path.join(folder, "engine.log")
                cmd = bl.engine_cmd(source, folder, md5=md5 if mode == "with md5" else "", log=log)
                cmd.remove("--quiet")
                moment = random.uniform(1.0, seconds * 0.9)
                out = open(os.path.join(folder, "killed.out"), "w+b")
                proc = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT)
                time.sleep(moment)
                os.kill(proc.pid, signal.SIGKILL)  # the Windows process itself: wine-run.sh execs it
                proc.wait()
                out.seek(0)
                received = last_progress(out.read().decode(errors="replace"))
                os.remove(log) if os.path.exists(log) else None
                resumed = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                text = open(log, errors="replace").read() if os.path.exists(log) else ""
                cached = re.findall(r"cached=\[(\d+)\]", text)
                cached = int(cached[0]) if cached else 0
                again = max(0, received - cached)
                exact = resumed.returncode == 0 and bl.file_md5(os.path.join(folder, name)) == md5
                within = again <= limit
                failures += (not exact) + (not within)
                print("  %-11s round %2d: killed at %5.1f s after %7.1f MiB; resumed with %7.1f MiB held; "
                      "fetched again %6.1f MiB (limit %d); file %s" %
                      (mode, round_, moment, received / bl.MiB, cached / bl.MiB, again / bl.MiB, limit // bl.MiB,
                       "exact" if exact else "WRONG (exit %d)" % resumed.returncode), flush=True)
    print("kill matrix: %s" % ("all rounds exact and within the limit" if failures == 0 else
                               "%d failures" % failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
