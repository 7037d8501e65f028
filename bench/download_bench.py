#!/usr/bin/env python3
"""Download benchmark: the engine (download_cli under Wine) against aria2c,
both fetching generated files from nginx on loopback. Prints every figure, the
median of RUNS runs (default 3; the mid case MID_RUNS, default 5), and the
ratios. Not a test: it only measures.

    B=build/bench python3 bench/download_bench.py

Cases:
  capped:  256 MiB, nginx limit_rate 1 MiB/s per request; aria2c -x16 -s16 -k1M
           against the engine's weak-network configuration with 16 segments
           and 16 connections; then the engine's own default (24, up to 48).
  mid:     512 MiB without limit, where the fixed costs of a run show; the
           sides take turns run by run, so that a busy moment of the machine
           meets all of them, and every round prints its ratio.
  free:    1 GiB without limit: wall time and CPU seconds per GiB (the Wine
           process and the wineserver included).
  memory:  the engine's peak resident memory against connections x buffer + 16 MB.
Every run also shows its tail: the seconds from the moment nginx sent the run's
last byte to the end of the process.

SETTLE (seconds, default 0) waits that long between clearing a run's folder
and starting the run: the memory that the previous run's file held in the
page cache is then no longer freshly freed (see README, "Benchmark").
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib as bl  # noqa: E402

RUNS = int(os.environ.get("RUNS", "3"))
MID_RUNS = int(os.environ.get("MID_RUNS", "5"))
SETTLE = float(os.environ.get("SETTLE", "0"))
CAPPED_MIB = int(os.environ.get("CAPPED_MIB", "256"))
MID_MIB = int(os.environ.get("MID_MIB", "512"))
FREE_MIB = int(os.environ.get("FREE_MIB", "1024"))
BUFFER = 5242880


def one_run(label, number, make_cmd, check, wine):
    folder = bl.fresh_dir(label)
    if SETTLE > 0:
        time.sleep(SETTLE)
    r = bl.run_isolated(make_cmd(folder), wine)
    ok = r["code"] == 0 and check(folder)
    print("  %-22s run %d: wall %7.2f s  tail %5.2f s  cpu %7.2f s  peak %7.1f MiB  %s"
          % (label, number, r["wall"], r["tail"], r["cpu"], r["rss"],
             "ok" if ok else "FAILED (%d)" % r["code"]),
          flush=True)
    if not ok:
        print(r["out"][-2000:])
    return r


def figures(results):
    values = {k: bl.median([r[k] for r in results]) for k in ("wall", "cpu", "rss", "tail")}
    values["walls"] = [r["wall"] for r in results]
    return values


def series(label, make_cmd, check, wine):
    return figures([one_run(label, i + 1, make_cmd, check, wine) for i in range(RUNS)])


def rounds(sides, runs):
    """Each side runs once per round, the first side's wall time the base of
    the round's ratios; sides are (label, make_cmd, check, wine)."""
    results = {side[0]: [] for side in sides}
    for i in range(runs):
        walls = []
        for label, make_cmd, check, wine in sides:
            r = one_run(label, i + 1, make_cmd, check, wine)
            results[label].append(r)
            walls.append(r["wall"])
        print("  round %d ratios to %s: %s" % (i + 1, sides[0][0], ", ".join(
            "%s %.3f" % (side[0], wall / walls[0]) for side, wall in zip(sides[1:], walls[1:]))), flush=True)
    return [figures(results[side[0]]) for side in sides]


def spread(values):
    return "%.2f to %.2f s" % (min(values["walls"]), max(values["walls"]))


def checker(name, md5):
    return lambda folder: bl.file_md5(os.path.join(folder, name)) == md5


def main():
    capped_name = "capped%d.bin" % CAPPED_MIB
    mid_name = "mid%d.bin" % MID_MIB
    free_name = "free%d.bin" % FREE_MIB
    _, capped_md5 = bl.make_file(capped_name, CAPPED_MIB)
    _, mid_md5 = bl.make_file(mid_name, MID_MIB)
    _, free_md5 = bl.make_file(free_name, FREE_MIB)
    with bl.Nginx(), bl.Wine():
        cu = bl.url("capped", capped_name)
        fu = bl.url("free", free_name)
        print("capped %d MiB at 1 MiB/s per request, median of %d" % (CAPPED_MIB, RUNS), flush=True)
        a_cap = series("aria2c -x16", lambda d: bl.aria2_cmd(cu, d, capped_name), checker(capped_name, capped_md5),
                       False)
        e_cap16 = series("engine 16", lambda d: bl.engine_cmd(cu, d, 16), checker(capped_name, capped_md5), True)
        e_capdef = series("engine default", lambda d: bl.engine_cmd(cu, d), checker(capped_name, capped_md5), True)
        mu = bl.url("free", mid_name)
        print("mid %d MiB without limit, median of %d, the sides in turn" % (MID_MIB, MID_RUNS), flush=True)
        mid_check = checker(mid_name, mid_md5)
        a_mid, e_mid, e_mid16 = rounds([("aria2c -x16", lambda d: bl.aria2_cmd(mu, d, mid_name), mid_check, False),
                                        ("engine default", lambda d: bl.engine_cmd(mu, d), mid_check, True),
                                        ("engine 16", lambda d: bl.engine_cmd(mu, d, 16), mid_check, True)],
                                       MID_RUNS)
        print("free %d MiB, median of %d" % (FREE_MIB, RUNS), flush=True)
        a_free = series("aria2c -x16", lambda d: bl.aria2_cmd(fu, d, free_name), checker(free_name, free_md5), False)
        e_free = series("engine default", lambda d: bl.engine_cmd(fu, d), checker(free_name, free_md5), True)
        e_free16 = series("engine 16", lambda d: bl.engine_cmd(fu, d, 16), checker(free_name, free_md5), True)

    gib = FREE_MIB / 1024.0
    print()
    print("figures (medians)")
    print("  capped wall: aria2c %.2f s, engine 16 %.2f s, engine default %.2f s" %
          (a_cap["wall"], e_cap16["wall"], e_capdef["wall"]))
    print("  ratio engine 16 / aria2c (goal <= 1.05): %.3f" % (e_cap16["wall"] / a_cap["wall"]))
    print("  ratio engine default / aria2c: %.3f" % (e_capdef["wall"] / a_cap["wall"]))
    print("  capped tail (last byte to end): aria2c %.2f s, engine 16 %.2f s, engine default %.2f s" %
          (a_cap["tail"], e_cap16["tail"], e_capdef["tail"]))
    print("  mid wall: aria2c %.2f s (%s), engine default %.2f s (%s), engine 16 %.2f s (%s)" %
          (a_mid["wall"], spread(a_mid), e_mid["wall"], spread(e_mid), e_mid16["wall"], spread(e_mid16)))
    print("  ratio engine default / aria2c mid (goal <= 1.0): %.3f; engine 16 / aria2c %.3f" %
          (e_mid["wall"] / a_mid["wall"], e_mid16["wall"] / a_mid["wall"]))
    print("  mid tail (last byte to end): aria2c %.2f s, engine default %.2f s, engine 16 %.2f s" %
          (a_mid["tail"], e_mid["tail"], e_mid16["tail"]))
    print("  free wall: aria2c %.2f s, engine default %.2f s, engine 16 %.2f s" %
          (a_free["wall"], e_free["wall"], e_free16["wall"]))
    print("  ratio engine default / aria2c wall (goal <= 1.0): %.3f" % (e_free["wall"] / a_free["wall"]))
    print("  free tail (last byte to end): aria2c %.2f s, engine default %.2f s, engine 16 %.2f s" %
          (a_free["tail"], e_free["tail"], e_free16["tail"]))
    print("  CPU s per GiB: aria2c %.2f, engine default %.2f, engine 16 %.2f; ratio default/aria2c %.3f" %
          (a_free["cpu"] / gib, e_free["cpu"] / gib, e_free16["cpu"] / gib, e_free["cpu"] / a_free["cpu"]))
    for label, figures, connections in (("engine 16 capped", e_cap16, 16), ("engine default capped", e_capdef, 48),
                                        ("engine default free", e_free, 48), ("engine 16 free", e_free16, 16)):
        limit = connections * BUFFER / bl.MiB + 16
        print("  peak memory %-22s %7.1f MiB, limit %d x 5 MiB + 16 MB = %.0f MiB: %s" %
              (label, figures["rss"], connections, limit, "within" if figures["rss"] <= limit else "ABOVE"))


if __name__ == "__main__":
    main()
