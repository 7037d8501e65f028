"""Real package files from a folder that a test names, served as a download
server serves a package: the fake product installer that the build makes, or
any file the test puts there.

  /_ctl/packages?name=<alias>&dir=<folder>
      serves the folder under /packages/<alias>/ from now on and answers one
      line per regular file of it, sorted: `<file> <size> <md5>`. The folder
      is an absolute path of this machine; a Wine path on drive Z: ("Z:\\a\\b")
      names the same folder. Registering the alias again points it elsewhere.
  GET|HEAD /packages/<alias>/<file>
      the file's bytes as they are at the time of the request (HEAD, ranges,
      416 past the end, faults: as /files/); 404 for an unknown alias, a file
      that is not there or a name that is not a plain file name of the folder.
"""

import hashlib
import os
import threading

from core import control, route

_lock = threading.Lock()


def _folders(state):
    with _lock:
        if not hasattr(state, "package_folders"):
            state.package_folders = {}   # alias -> absolute folder
        return state.package_folders


def _local_folder(text):
    """The folder on this machine, or None when it is no absolute folder."""
    if len(text) > 2 and text[0] in "Zz" and text[1] == ":" and text[2] in "\\/":
        text = text[2:].replace("\\", "/")
    if not os.path.isabs(text) or not os.path.isdir(text):
        return None
    return os.path.realpath(text)


@control("/_ctl/packages")
def register_folder(state, query):
    alias = query.get("name", "")
    folder = _local_folder(query.get("dir", ""))
    if not alias or "/" in alias or folder is None:
        return 400, "name and an existing absolute dir expected\n"
    folders = _folders(state)
    with _lock:
        folders[alias] = folder
    lines = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                data = f.read()
            lines.append("%s %d %s\n" % (name, len(data), hashlib.md5(data).hexdigest()))
    return 200, "".join(lines)


@route("/packages/")
def serve_package(req):
    alias, _, name = req.path[len("/packages/"):].partition("/")
    folders = _folders(req.state)
    with _lock:
        folder = folders.get(alias)
    # Only a plain name of a file directly in the folder: never a way out of it.
    if folder is None or not name or name in (".", "..") or "/" in name or "\\" in name:
        return req.send(404, "no such package\n")
    path = os.path.join(folder, name)
    if not os.path.isfile(path):
        return req.send(404, "no such package\n")
    with open(path, "rb") as f:
        data = f.read()
    req.send_data(data)
