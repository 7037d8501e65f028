"""The run command's world tools (tools/run_world): the script each variant
runs, how a run's end is judged and reported, the compositing manager's
detection and the whole-screen shots.  python3 run_world_test.py"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "tools", "run_world"))
import compositor  # noqa: E402
import run_world  # noqa: E402
import screen_shots  # noqa: E402


def steps(path):
    with open(path, encoding="utf-8") as script:
        return [line.strip() for line in script if line.strip() and not line.lstrip().startswith("#")]


class VariantScripts(unittest.TestCase):
    def test_each_variant_brings_the_script_that_ends_it_as_it_means(self):
        cases = [  # privacy, fail, script, the steps that end it
            (False, False, None, None),
            (True, False, "privacy.txt", ["wait end"]),
            (False, True, "failed.txt", ["click btn_close", "wait end"]),
            (True, True, "privacy_failed.txt", ["click btn_close", "wait end"]),
        ]
        for privacy, fail, name, ending in cases:
            script = run_world.variant_script(privacy, fail)
            if name is None:
                self.assertIsNone(script, "an ordinary run uses the driver's default script")
                continue
            self.assertEqual(os.path.basename(script), name)
            lines = steps(script)
            self.assertEqual(lines[-len(ending):], ending, name)
            # Privacy mode shows no start page to wait for.
            self.assertEqual("wait page start" in lines, not privacy, name)
            if fail:
                self.assertIn("wait page failed 300", lines, name)

    def test_no_script_of_a_run_waits_on_the_folder_picker_but_the_one_that_pictures_it(self):
        folder = os.path.join(SOURCE, "tools", "run_world", "scripts")
        for name in sorted(os.listdir(folder)):
            picks = [line for line in steps(os.path.join(folder, name)) if line.split()[0] == "pick"]
            self.assertEqual(bool(picks), name == "start_and_download.txt", name)


class Verdict(unittest.TestCase):
    def test_the_status_and_the_words_say_how_the_run_ended(self):
        cases = [  # fail, installer exit, close type, installed, started, interrupted, status, words
            (False, 0, "0", True, True, False, 0, "installed and started, close type 0"),
            (True, 0, "9", False, False, False, 0, "nothing installed, close type 9 (the failed page was closed)"),
            (False, 0, "3", False, False, False, 4, "not as an ordinary run ends"),
            (False, 0, None, False, False, False, 4, "no track report"),
            (True, 0, "0", True, True, False, 4, "not as a failing run ends"),
            (False, 0, "0", False, False, False, 4, "nothing installed"),
            (False, 3, None, False, False, False, 3, "the autopilot could not do a step"),
            (False, 255, None, False, False, False, 255, "refused to start"),
            (False, 0, "3", False, False, True, 130, "interrupted"),
            (True, 3, "9", False, False, True, 130, "interrupted"),
            (False, 0xC5, "5", False, False, False, 0xC5, "crashed or was ended"),
        ]
        for fail, code, close, installed, started, interrupted, status, words in cases:
            got, text = run_world.verdict(fail, code, close, installed, started, interrupted)
            self.assertEqual(got, status, text)
            self.assertIn(words, text)
            self.assertIn("close type %s" % close if close else "no track report", text)
        self.assertIn("as a privacy-mode run ends", run_world.verdict(False, 0, "0", True, True, False, True)[1])

    def test_an_autopilot_that_failed_is_told_by_what_its_log_says(self):
        cases = [  # the autopilot's log, the words of the end
            (["[  40.120] step 2 (line 3) failed: wait page start: gave up after 120 s waiting for the main window"
              " to show the start page; the page is \"download\"",
              "[  40.300] end, exit code 3 (the autopilot failed)"],
             "the autopilot could not do a step of its script in time"),
            (["[  12.500] the installer ended before step 5 (line 9): wait page failed",
              "[  12.501] end, exit code 3 (the installer exited with 0)"],
             "the installer ended before the autopilot's script was done"),
            (["[  12.500] the autopilot did not stop within 10 s of the installer's end (a window it asked does not"
              " answer)", "[  12.501] end, exit code 3 (the installer exited with 0)"],
             "the autopilot did not stop once the installer had ended"),
            (["[   1.000] step 1: wait page failed", "[  50.000] page failed", "[  60.000] end, exit code 3"],
             "the autopilot could not do a step of its script in time, or the installer ended before the script "
             "was done"),
        ]
        for lines, words in cases:
            status, text = run_world.verdict(True, 3, "9", False, False, False,
                                             autopilot=run_world.autopilot_end(lines))
            self.assertEqual(status, 3, text)
            self.assertIn("the window driver exited with 3: " + words, text)
        self.assertIsNone(run_world.autopilot_end(["[   9.000] script done", "[   9.100] end, exit code 0"]))
        self.assertIn("not as a failing privacy-mode run ends",
                      run_world.verdict(True, 0, "0", True, True, False, True)[1])


def tree(folder):
    """Every entry under folder: links with their targets, files with their bytes."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder)
            if os.path.islink(path):
                found[relative] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                found[relative] = ("folder",)
            else:
                with open(path, "rb") as data:
                    found[relative] = ("file", data.read())
    return found


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "ab") as out:
        out.write(data)


class FreshPrefix(unittest.TestCase):
    """Each run gets a prefix as booted, wherever the checkout lies. Under a
    folder that every user may change (a clone under /tmp) the installer
    refuses the run folder's drive and keeps its saved state and package in
    the user's temporary folder of the prefix, with which a next start would
    resume on the download page."""

    TEMP = os.path.join("drive_c", "users", "root", "Temp")
    LEFT = {  # what a run of the installer leaves in its prefix, by how it ended
        "failed": {
            os.path.join(TEMP, "Talvenor", "IXO_DOWNTASK_10482.xml"):
                b'<?xml version="1.0" encoding="UTF-8"?>\n<config>\r\n<Status>1</Status>\r\n</config>\r\n',
            os.path.join(TEMP, "Talvenor", "QuilloryInstall.exe"): b"MZ the product's package",
            os.path.join(TEMP, "Talvenor", "IXO", "vqIXO.log"): b"[INFO] a failed run\r\n",
            os.path.join(TEMP, "ixo_analytics"): b"unsent records",
            "system.reg": b"\n[Software\\Talvenor\\QuilloryHelper]\n",
        },
        "interrupted": {
            os.path.join(TEMP, "Talvenor", "IXO_DOWNTASK_10482.xml"):
                b'<?xml version="1.0" encoding="UTF-8"?>\n<config>\r\n<Status>1</Status>\r\n</config>\r\n',
            os.path.join(TEMP, "Talvenor", "QuilloryInstall.exe.~P2S"): b"half a package and its trailer",
            os.path.join(TEMP, "Talvenor", "IXO", "vqIXO.log"): b"[INFO] an interrupted run\r\n",
            "user.reg": b"\n[Software\\Talvenor]\n",
        },
    }

    def setUp(self):
        self.open_folder = tempfile.mkdtemp()
        os.chmod(self.open_folder, 0o1777)
        world = os.path.join(self.open_folder, "rw-clone", "build", "x86_64", "run-world")
        self.booted = os.path.join(world, "prefix-booted")
        self.prefix = os.path.join(world, "prefix")
        for name, data in [("system.reg", b"WINE REGISTRY Version 2\n"), ("user.reg", b"WINE REGISTRY Version 2\n"),
                           ("ixo-settings-v1", b""),
                           (os.path.join("drive_c", "windows", "system32", "kernel32.dll"), b"MZ a module of Wine"),
                           (os.path.join("drive_c", "windows", "win.ini"), b"[fonts]\r\n")]:
            write(os.path.join(self.booted, name), data)
        for folder in (self.TEMP, os.path.join("drive_c", "users", "root", "Desktop"), "dosdevices"):
            os.makedirs(os.path.join(self.booted, folder), exist_ok=True)
        os.symlink("../drive_c", os.path.join(self.booted, "dosdevices", "c:"))
        os.symlink("/", os.path.join(self.booted, "dosdevices", "z:"))
        self.as_booted = tree(self.booted)

    def tearDown(self):
        shutil.rmtree(self.open_folder)

    def test_a_run_after_a_failed_or_an_interrupted_run_gets_the_prefix_as_booted(self):
        for ended, left in self.LEFT.items():
            with self.subTest(ended):
                run_world.fresh_prefix(self.booted, self.prefix)
                for name, data in left.items():
                    write(os.path.join(self.prefix, name), data)
                self.assertNotEqual(tree(self.prefix), self.as_booted)
                run_world.fresh_prefix(self.booted, self.prefix)
                self.assertEqual(tree(self.prefix), self.as_booted, "nothing of the %s run is left" % ended)
                self.assertEqual(tree(self.booted), self.as_booted, "the booted prefix is as booted")

    def test_what_a_run_writes_never_reaches_the_booted_prefix(self):
        run_world.fresh_prefix(self.booted, self.prefix)
        for name in ("system.reg", "user.reg", os.path.join("drive_c", "windows", "win.ini")):
            with open(os.path.join(self.prefix, name), "r+b") as changed:
                changed.write(b"changed in place")
        self.assertEqual(tree(self.booted), self.as_booted)

    def test_a_prefix_that_was_never_booted_is_refused_and_the_old_one_kept(self):
        run_world.fresh_prefix(self.booted, self.prefix)
        os.remove(os.path.join(self.booted, "system.reg"))
        with self.assertRaises(SystemExit) as refused:
            run_world.fresh_prefix(self.booted, self.prefix)
        self.assertIn("no booted Wine prefix", str(refused.exception))
        self.assertEqual(tree(self.prefix), self.as_booted)


class WinePaths(unittest.TestCase):
    def test_a_folder_on_a_prefixs_own_drive_is_named_on_c_and_every_other_on_z(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        prefix = os.path.join(folder, "wine-prefix")
        write(os.path.join(prefix, "system.reg"), b"WINE REGISTRY Version 2\n")
        os.makedirs(os.path.join(folder, "no-prefix", "drive_c"))
        cases = [  # path, as the run's programs name it
            (os.path.join(prefix, "drive_c", "ixo-run", "world"), "C:\\ixo-run\\world"),
            # Only a prefix's own drive: a folder merely named drive_c elsewhere stays on Z:.
            (os.path.join(folder, "no-prefix", "drive_c", "world"),
             "Z:" + os.path.join(folder, "no-prefix", "drive_c", "world").replace("/", "\\")),
            (os.path.join(folder, "build", "world"), "Z:" + os.path.join(folder, "build", "world").replace("/", "\\")),
        ]
        for path, named in cases:
            self.assertEqual(run_world.wine_path(path), named, path)


class ScreenShots(unittest.TestCase):
    def test_the_window_is_cut_from_the_screen_with_its_shadow_inside_the_screen(self):
        screen = (1024, 768)
        self.assertEqual(screen_shots.crop_box((212, 184, 600, 400), screen), (196, 168, 632, 432))
        self.assertEqual(screen_shots.crop_box((-30, -5, 100, 50), screen), (0, 0, 86, 61))
        self.assertEqual(screen_shots.crop_box((1000, 700, 100, 100), screen), (984, 684, 40, 84))
        self.assertIsNone(screen_shots.crop_box((2000, 10, 100, 100), screen))


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xcompmgr") and shutil.which("import"),
                     "needs Xvfb, xcompmgr and ImageMagick (scripts/setup.sh)")
class OnADisplay(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        read, write = os.pipe()
        # Without -noreset the server resets when its last client leaves
        # (each check is one) and turns away who connects meanwhile.
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "320x240x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as number:
            self.display = ":" + number.readline().strip()
        self.assertNotEqual(self.display, ":", "Xvfb gave no display number")
        self.compositor = None

    def tearDown(self):
        for process in (self.compositor, self.xvfb):
            if process:
                process.terminate()
                process.wait(timeout=30)
        shutil.rmtree(self.folder)

    def test_a_compositing_manager_is_seen_once_it_runs(self):
        self.assertFalse(compositor.has_compositor(self.display))
        self.compositor = subprocess.Popen(["xcompmgr", "-d", self.display], stdout=subprocess.DEVNULL,
                                           stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while True:
            found = compositor.has_compositor(self.display)
            if found:
                break
            if time.monotonic() > deadline or self.compositor.poll() is not None:
                self.compositor.kill()
                self.fail("xcompmgr took no compositing selection within 60 s (display %s %s; xcompmgr: %s)" % (
                    self.display, "open" if found is not None else "cannot be opened",
                    self.compositor.communicate()[1].decode(errors="replace").strip()))
            time.sleep(0.05)
        self.assertIsNone(compositor.has_compositor(":999"), "a display that cannot be opened")

    def test_waiting_ends_when_the_compositing_manager_being_started_ends(self):
        ended = subprocess.Popen(["true"])
        ended.wait()
        script = os.path.join(SOURCE, "tools", "run_world", "compositor.py")
        started = time.monotonic()
        waited = subprocess.run([sys.executable, script, "wait", "--display", self.display, "--timeout", "60",
                                 "--pid", str(ended.pid)], capture_output=True, text=True)
        self.assertEqual(waited.returncode, 1)
        self.assertIn("ended", waited.stderr)
        # A wait that sat out its limit took 60 s or more by the clock: below
        # that, a busy machine has all the room it needs.
        self.assertLess(time.monotonic() - started, 50, "the wait gave up at once, not at its limit")

    def test_a_request_is_answered_with_the_screen_and_the_window_and_removed(self):
        request = os.path.join(self.folder, "04-page-start.screen.request")
        with open(request, "w", encoding="ascii") as out:
            out.write("50 40 100 80\n")
        screen_shots.answer(request, self.display)
        self.assertFalse(os.path.exists(request), "the request is removed, which lets the autopilot go on")
        sizes = {}
        for name in ("04-page-start.screen.png", "04-page-start.window.png"):
            sizes[name] = screen_shots.screen_size(os.path.join(self.folder, name))
        self.assertEqual(sizes["04-page-start.screen.png"], (320, 240))
        self.assertEqual(sizes["04-page-start.window.png"], (132, 112))

    def test_a_bad_request_is_removed_and_leaves_no_picture(self):
        request = os.path.join(self.folder, "05-box.screen.request")
        with open(request, "w", encoding="ascii") as out:
            out.write("no rectangle\n")
        screen_shots.answer(request, self.display)
        self.assertEqual(os.listdir(self.folder), [])


if __name__ == "__main__":
    unittest.main()
