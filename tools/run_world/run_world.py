#!/usr/bin/env python3
"""The world of the run command: the maker's services and the package host
played by the project's test server, and a run folder for the window driver
(tools/window_run) that points the installer at them.

  run_world.py prepare --build <build dir> --state <server state dir> --run <run folder>
                       [--size-mib N] [--rate BYTES_PER_SECOND]
      Writes the run folder (product.xml, settings.txt, the fake installer's
      plan, a recording browser, registry.reg for the 64-bit view) and the
      packages (copies of the fake product installer; the product's padded
      to N MiB so that its download takes a while), and scripts the running
      server: the packages, the runtime configuration with their MD5s, the
      relation ids. Prints the shell lines the driver's environment needs
      (the plan file, the browser key, the registry file).
  run_world.py fresh-prefix --booted <booted prefix> --prefix <prefix>
      Makes the run's Wine prefix anew as a copy of a prefix booted once
      (fresh_prefix), whatever an earlier run left in it.
  run_world.py script [--privacy] [--fail]
      Prints the autopilot script of the run's variant (scripts/): an
      ordinary run needs none (the driver's default script), a privacy-mode
      run and a failing run have their own.
  run_world.py summary --state <server state dir> --run <run folder>
                       [--privacy] [--fail] [--installer-exit N] [--interrupted] [--log FILE]
      Prints what the run left: where the product was installed, whether it
      was started, the close type of its track report, the analytics records
      and the pictures of the autopilot; then, as its last line, how the run
      ended against what its variant means, and exits with the run command's
      status (see RESULT_CODES).

The server must be running (testserver.py start --state-dir <state dir>).
Everything stays on loopback addresses and inside the run folder."""

import argparse
import hashlib
import json
import os
import random
import shutil
import sys
import time
import urllib.parse
import urllib.request

PRODUCT_PID = 10482
DEPENDENT_PID = 10483
PRODUCT_FILE = "QuilloryInstall.exe"
DEPENDENT_FILE = "QuilloryHelper.exe"
BRAND = "Talvenor"


SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scripts")

# The run command's exit status, beside the installer's own non-zero exit.
RESULT_AS_MEANT = 0
RESULT_OTHERWISE = 4  # the installer ended (exit 0), but not as the variant means
RESULT_INTERRUPTED = 130

# The track report's close types: how a run of the installer ended.
CLOSE_TYPES = {
    "0": "the product was installed and started",
    "1": "ended from the tray or without a window",
    "2": "closed on a page other than the start page",
    "3": "closed on the start page or during the download",
    "5": "the installer crashed",
    "8": "the full installer's download page was opened",
    "9": "the failed page was closed",
    "10": "an error report was sent from the failed page",
    "11": "the download was cancelled",
    "12": "refused on a 32-bit system",
    "13": "the privacy-mode download was cancelled",
}

# The window driver's own exit codes (tools/window_run/README.md).
DRIVER_EXITS = {
    1: "the framework could not load the skin",
    2: "the driver refused its run folder, an option or the script",
    3: "the autopilot could not do a step of its script in time, or the installer ended before the script was done "
       "(see autopilot.log)",
    255: "the installer refused to start (-1)",
}
AUTOPILOT_FAILED = 3

# Why the autopilot failed, by the line its log holds.
AUTOPILOT_ENDS = [  # what its log holds, the end in words
    ("ended before step", "the installer ended before the autopilot's script was done (see autopilot.log)"),
    (" failed: ", "the autopilot could not do a step of its script in time (see autopilot.log)"),
    ("did not stop within", "the autopilot did not stop once the installer had ended (see autopilot.log)"),
]


def autopilot_end(lines):
    """Why the autopilot's log says it failed, in words; None when it says
    nothing of a failure."""
    for line in lines:
        for mark, words in AUTOPILOT_ENDS:
            if mark in line:
                return words
    return None


def variant_script(privacy, fail):
    """The autopilot script of a variant; None for an ordinary run (the
    driver's default script)."""
    name = {(False, False): None, (True, False): "privacy.txt", (False, True): "failed.txt",
            (True, True): "privacy_failed.txt"}[(bool(privacy), bool(fail))]
    return os.path.join(SCRIPTS, name) if name else None


def expected_end(fail):
    """What a variant's run means: (close type, installed)."""
    return ("9", False) if fail else ("0", True)


def verdict(fail, installer_exit, close_type, installed, started, interrupted, privacy=False, autopilot=None):
    """How the run ended, in words, and the run command's exit status.
    autopilot: why the autopilot failed (autopilot_end), when it did."""
    got = "close type %s (%s)" % (close_type, CLOSE_TYPES.get(close_type, "unknown")) if close_type is not None \
        else "no track report"
    product = ("installed and started" if started else "installed, not started") if installed else "nothing installed"
    if interrupted:
        return RESULT_INTERRUPTED, "interrupted: the installer and the local world were stopped; %s, %s" % (
            product, got)
    if installer_exit != 0:
        if installer_exit == AUTOPILOT_FAILED:
            # The driver's own status, not the installer's.
            return installer_exit, "the window driver exited with %d: %s; %s, %s" % (
                installer_exit, autopilot or DRIVER_EXITS[installer_exit], product, got)
        why = DRIVER_EXITS.get(installer_exit, "the installer crashed or was ended")
        return installer_exit, "the installer exited with %d: %s; %s, %s" % (installer_exit, why, product, got)
    want_close, want_installed = expected_end(fail)
    meant = ("a failing " if fail else "an ordinary " if not privacy else "a ") + ("privacy-mode run" if privacy else "run")
    if close_type == want_close and installed == want_installed:
        return RESULT_AS_MEANT, "the installer exited with 0; %s, %s: as %s ends" % (product, got, meant)
    return RESULT_OTHERWISE, "the installer exited with 0, but not as %s ends (close type %s, %s): %s, %s" % (
        meant, want_close, "installed" if want_installed else "nothing installed", product, got)


def wine_path(path):
    """The path as the run's programs name it. A folder on a Wine prefix's
    own drive (<prefix>/drive_c, the prefix holding system.reg) is named on
    C:, whose road is sound wherever the prefix lies; everything else on Z:,
    whose road shows every level above it (under /tmp, one that every
    account may change)."""
    path = os.path.abspath(path)
    head, marker, rest = path.partition(os.sep + "drive_c" + os.sep)
    if marker and os.path.isfile(os.path.join(head, "system.reg")):
        return "C:\\" + rest.replace("/", "\\")
    return "Z:" + path.replace("/", "\\")


def read_ports(state):
    ports = {}
    with open(os.path.join(state, "ports.txt"), encoding="utf-8") as lines:
        for line in lines:
            parts = line.split()
            if len(parts) == 3:
                ports[parts[0]] = int(parts[2])
    return ports


def control(ports, path):
    url = "http://127.0.0.1:%d%s" % (ports["http"], path)
    with urllib.request.urlopen(url, timeout=10) as reply:
        return reply.read().decode("utf-8")


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    raise SystemExit("run_world: %s is not in %s/CMakeCache.txt" % (name, build))


def padding(count):
    """Bytes that no range mix-up keeps in place: no block repeats, so a
    segment written at the wrong offset changes the file's MD5. The same
    bytes every run."""
    return random.Random(0x9E3779B9).randbytes(count)


def is_wine_module(path):
    """Whether a file of a prefix's Windows folder is one of Wine's program
    images (a DLL, a driver, a program: they begin with "MZ")."""
    with open(path, "rb") as image:
        return image.read(2) == b"MZ"


def fresh_prefix(booted, prefix):
    """Makes prefix a copy of the booted prefix, whatever an earlier run left
    in it: the run-config file and the package of a run that failed or was
    interrupted (with which the next start resumes on the download page),
    the program logs, the analytics staging file, the registry. The installer
    keeps those in the user's temporary folder of the prefix whenever it
    refuses the run folder's drive, as it does under a folder that every user
    may change (a checkout under /tmp).

    Wine's program images in the Windows folder, nearly all of the prefix's
    size, are hard links to the booted prefix's: nothing of a run writes them.
    Everything else (the registry, the users' folders, the settings) is
    copied."""
    booted = os.path.abspath(booted)
    if not os.path.isfile(os.path.join(booted, "system.reg")):
        raise SystemExit("run_world: %s is no booted Wine prefix (no system.reg)" % booted)
    if os.path.islink(prefix) or os.path.isfile(prefix):
        os.remove(prefix)
    elif os.path.isdir(prefix):
        shutil.rmtree(prefix)
    windows = os.path.join(booted, "drive_c", "windows") + os.sep

    def copy(source, target):
        if source.startswith(windows) and is_wine_module(source):
            try:
                os.link(source, target)
                return target
            except OSError:
                pass  # another file system: copied
        return shutil.copy2(source, target)

    shutil.copytree(booted, prefix, symlinks=True, copy_function=copy)


def prepare(args):
    build = os.path.abspath(args.build)
    run = os.path.abspath(args.run)
    ports = read_ports(args.state)
    world = "world-%d" % int(time.time())
    version = cache_value(build, "IXO_FAKE_INSTALLER_VERSION")
    installer = os.path.join(build, "tools", "fake_installer", "fake_installer.exe")
    recorder = os.path.join(build, "tools", "launch_recorder", "launch_recorder.exe")
    for program in (installer, recorder):
        if not os.path.isfile(program):
            raise SystemExit("run_world: %s is missing; build the project first" % program)

    # A fresh run folder each time: a second run needs no cleaning by hand.
    if os.path.isdir(run):
        shutil.rmtree(run)
    for folder in ("drive", "Programs", "browsers", "packages", "pictures"):
        os.makedirs(os.path.join(run, folder))
    with open(installer, "rb") as source:
        dependent = source.read()
    product = dependent + padding(max(0, args.size_mib * 1024 * 1024 - len(dependent)))
    packages = os.path.join(run, "packages")
    with open(os.path.join(packages, PRODUCT_FILE), "wb") as out:
        out.write(product)
    with open(os.path.join(packages, DEPENDENT_FILE), "wb") as out:
        out.write(dependent)
    shutil.copyfile(recorder, os.path.join(run, "browsers", "chrome.exe"))

    http = "http://127.0.0.1:%d" % ports["http"]
    https = "https://localhost:%d" % ports["https"]
    product_url = "%s/x/id=%s,rate=%d/packages/%s/%s" % (http, world, args.rate, world, PRODUCT_FILE)
    dependent_url = "%s/x/id=%s/packages/%s/%s" % (http, world, world, DEPENDENT_FILE)
    run_win = wine_path(run) + "\\"
    app_paths = "SOFTWARE\\IxoRunWorld\\%s\\App Paths\\" % world

    product_xml = f"""<?xml version="1.0" encoding="UTF-8"?>
<Product>
<ProductBrand>{BRAND}</ProductBrand>
<ProductName>Quillory</ProductName>
<ProductExe>Quillory.exe</ProductExe>
<ProductArg>--welcome</ProductArg>
<PrivacyPost>{"1" if args.privacy else "0"}</PrivacyPost>
<IsAllowInstallAdminPath>1</IsAllowInstallAdminPath>
<ServerHost>{https}/x/id={world}/</ServerHost>
<ProductID>{PRODUCT_PID}</ProductID>
<AppID></AppID>
<Channel>official</Channel>
<DownloadFirstUrl>https://ixo-download.test/first/{world}</DownloadFirstUrl>
<Downurl><OnlyUseLocalUrl>0</OnlyUseLocalUrl><Url_Down>{product_url}</Url_Down></Downurl>
<Downurl_x64><OnlyUseLocalUrl>0</OnlyUseLocalUrl><Url_Down>{product_url}</Url_Down></Downurl_x64>
<InstallTime>120</InstallTime>
<Installurl><OnlyUseLocalUrl>0</OnlyUseLocalUrl><Url_Install>https://ixo-web.test/quillory/thank-you</Url_Install></Installurl>
<Url_License>https://ixo-web.test/quillory/license</Url_License>
<Languages>English,Deutsch,Français</Languages>
<StartupProduct>0</StartupProduct>
<Url_Jump>https://ixo-web.test/quillory/welcome</Url_Jump>
<SceneCode>runcommand</SceneCode>
<AllowRunTimeInstall>0</AllowRunTimeInstall>
<IsDelInstaller>0</IsDelInstaller>
<InstallerStorageDirectory>0</InstallerStorageDirectory>
<CustomInstallPath>{run_win}Programs\\</CustomInstallPath>
<FoldBottom>1</FoldBottom>
<Dependent><item><ProductID>{DEPENDENT_PID}</ProductID><ProductName>QuilloryHelper</ProductName><ProductExe>Helper.exe</ProductExe><Url_Down>{dependent_url}</Url_Down><Url_Downx64>{dependent_url}</Url_Downx64><ForceInstall>true</ForceInstall></item></Dependent>
</Product>
"""
    with open(os.path.join(run, "product.xml"), "w", encoding="utf-8", newline="\n") as out:
        out.write(product_xml)

    settings = f"""# the run command's world {world}
api_primary=https://localhost:{ports["https_primary"]}/x/id={world}
api_fallback=https://localhost:{ports["https_fallback"]}/x/id={world}
prodweb={https}/x/id={world}
analytics_host=localhost
analytics_port={ports["analytics"]}
doh1=https://127.0.0.1:{ports["doh1"]}
doh2=https://127.0.0.1:{ports["doh2"]}
ca_file={wine_path(os.path.join(build, "test-ca", "ca.pem"))}
app_paths_key={app_paths}
drive={run_win}drive\\
install_path={run_win}Programs\\
"""
    with open(os.path.join(run, "settings.txt"), "w", encoding="utf-8", newline="\n") as out:
        out.write(settings)

    # A failing product installer exits with a code of the category that is
    # tried once more, then the run gives up with the failed page.
    product_plan = ("exit=5\n" if args.fail else
                    f"product=Quillory\nbrand={BRAND}\nversion={version}\nmarker=InstallInfo\nexe=Quillory.exe\n"
                    f"standin=1\n")
    plan = (f"[{PRODUCT_PID}]\n{product_plan}"
            f"[{DEPENDENT_PID}]\nexit=0\nproduct=QuilloryHelper\nbrand={BRAND}\nversion={version}\nexe=Helper.exe\n")
    with open(os.path.join(run, "install.plan"), "w", encoding="utf-8", newline="\n") as out:
        out.write(plan)

    q = urllib.parse.quote
    control(ports, "/_ctl/packages?name=%s&dir=%s" % (q(world), q(packages)))
    product_md5 = hashlib.md5(product).hexdigest()
    dependent_md5 = hashlib.md5(dependent).hexdigest()
    runtime = (f'<?xml version="1.0" encoding="utf-8"?><vqrp><downloader><runtime>'
               f"<name>Quillory</name><version>{version}</version><process_name>Quillory.exe</process_name>"
               f"<md5>{product_md5}</md5><md5_64>{product_md5}</md5_64><filesize>{len(product)}</filesize>"
               f"</runtime><bind><item><ProductID>{DEPENDENT_PID}</ProductID><ProductName>QuilloryHelper</ProductName>"
               f"<ProductExe>Helper.exe</ProductExe><Url_Down>{dependent_url}</Url_Down>"
               f"<Url_Downx64>{dependent_url}</Url_Downx64><md5>{dependent_md5}</md5><md5_64>{dependent_md5}</md5_64>"
               f"<filesize>{len(dependent)}</filesize><ForceInstall>true</ForceInstall></item></bind>"
               f"</downloader></vqrp>")
    control(ports, "/_ctl/runtime?id=%s&body=%s" % (q(world), q(runtime)))
    for pid in (PRODUCT_PID, DEPENDENT_PID):
        body = json.dumps({"code": 0, "msg": "ok", "data": [pid]}, separators=(",", ":"))
        control(ports, "/_ctl/webapi?id=%s&path=%s&body=%s" % (q(world), q("/v5/product/get-relation-pid/%d" % pid),
                                                                q(body)))
    with open(os.path.join(run, "world.txt"), "w", encoding="utf-8") as out:
        out.write(world + "\n")
    # For the driver's environment and the browser's registration.
    print("IXO_FAKE_INSTALLER_PLAN=%s" % (run_win + "install.plan"))
    # The registry as the run needs it, in one import (each start of Wine's
    # reg costs most of a second): the recording browser registered, the
    # sample product of an earlier run forgotten in both registry views.
    browser = run_win + "browsers\\chrome.exe"
    keys = ["[HKEY_LOCAL_MACHINE\\%schrome.exe]" % app_paths, '@="%s"' % browser.replace("\\", "\\\\"), ""]
    for view in ("", "Wow6432Node\\"):
        for name in ("Quillory", "QuilloryHelper"):
            keys += ["[-HKEY_LOCAL_MACHINE\\Software\\%s%s\\%s]" % (view, BRAND, name), ""]
    with open(os.path.join(run, "registry.reg"), "w", encoding="utf-16", newline="\r\n") as out:
        out.write("Windows Registry Editor Version 5.00\n\n" + "\n".join(keys))
    print("IXO_BROWSER_KEY=HKLM\\%schrome.exe" % app_paths)
    print("IXO_BROWSER_PATH=%s" % browser)
    print("IXO_REGISTRY_FILE=%sregistry.reg" % run_win)


def journal(ports, match):
    text = control(ports, "/_ctl/journal?match=%s" % urllib.parse.quote(match))
    entries = []
    for block in text.split("\nend"):
        notes = [line[5:] for line in block.splitlines() if line.startswith("note ")]
        targets = [line for line in block.splitlines() if line.startswith("request ")]
        if targets:
            entries.append((targets[0], notes))
    return entries


def summary(args):
    run = os.path.abspath(args.run)
    ports = read_ports(args.state)
    with open(os.path.join(run, "world.txt"), encoding="utf-8") as world_file:
        world = world_file.read().strip()
    product = os.path.join(run, "Programs", BRAND, "Quillory")
    installed = os.path.isfile(os.path.join(product, "Quillory.exe"))
    print("[run] product installed: %s" % (product if installed else "no (nothing in %s)" % product))
    # The product stand-in the fake installer leaves notes every start.
    launched = os.path.isfile(os.path.join(product, "Quillory.exe.commands.log"))
    print("[run] product started: %s" % ("yes" if launched else "not recorded"))
    close_types = []
    for _, notes in journal(ports, "/x/id=%s/rest/v2/downloader/track" % world):
        for note in notes:
            if note.startswith("member closetype="):
                close_types.append(note.split("=", 1)[1].strip('"'))
    print("[run] close type: %s" % (", ".join(close_types) if close_types else "no track report"))
    records = sum(1 for _, notes in journal(ports, "/sa") for note in notes if note.startswith("record ")
                  and world in note)
    print("[run] analytics records received: %d" % records)
    pictures = sorted(name for name in os.listdir(os.path.join(run, "pictures")) if name.endswith(".png"))
    screens = [name for name in pictures if name.endswith(".screen.png")]
    print("[run] pictures: %d of the windows, %d of the whole screen, in %s" % (
        sum(1 for name in pictures if not name.endswith((".screen.png", ".window.png"))), len(screens),
        os.path.join(run, "pictures")))
    autopilot_log = os.path.join(run, "autopilot.log")
    failures = []
    if os.path.isfile(autopilot_log):
        with open(autopilot_log, encoding="utf-8", errors="replace") as lines:
            # Its failure, and its end where that names the installer's own exit code.
            failures = [line.rstrip() for line in lines if autopilot_end([line]) or "(the installer exited" in line]
        for line in failures:
            print("[run] autopilot: %s" % line)
    if args.log:
        print("[run] installer log: %s" % args.log)
    code, text = verdict(args.fail, args.installer_exit, close_types[-1] if close_types else None, installed,
                         launched, args.interrupted, args.privacy, autopilot_end(failures))
    print("[run] result: %s" % text)
    return code


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=("prepare", "fresh-prefix", "script", "summary"))
    parser.add_argument("--booted")
    parser.add_argument("--prefix")
    parser.add_argument("--build")
    parser.add_argument("--state")
    parser.add_argument("--run")
    parser.add_argument("--installer-exit", type=int, default=0)
    parser.add_argument("--interrupted", action="store_true")
    parser.add_argument("--log")
    parser.add_argument("--size-mib", type=int, default=48)
    parser.add_argument("--rate", type=int, default=384 * 1024)
    parser.add_argument("--privacy", action="store_true")
    parser.add_argument("--fail", action="store_true")
    args = parser.parse_args()
    if args.command == "script":
        script = variant_script(args.privacy, args.fail)
        if script:
            print(script)
        return 0
    if args.command == "fresh-prefix":
        if not args.booted or not args.prefix:
            parser.error("fresh-prefix needs --booted and --prefix")
        fresh_prefix(args.booted, args.prefix)
        return 0
    if not args.state or not args.run:
        parser.error("%s needs --state and --run" % args.command)
    if args.command == "prepare":
        if not args.build:
            parser.error("prepare needs --build")
        prepare(args)
        return 0
    return summary(args)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        # Ctrl-C reaches the whole run command: its trap says what ended.
        sys.exit(130)
