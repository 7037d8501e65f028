"""Files with known content: the generated set (/files/<name>, MD5 in the
manifest) and /bytes/<N>, N bytes of a fixed pattern."""

import hashlib
import random

from core import pattern_bytes, route

MiB = 1024 * 1024
# Small, a few MiB, and one past 30 MiB (a size class of its own for the
# download engine).
GENERATED = [("small.bin", 1234), ("medium.bin", 3 * MiB + 17), ("large.bin", 31 * MiB + 3)]


def generate_files():
    """name -> bytes; the same bytes on every start."""
    return {name: random.Random(name).randbytes(size) for name, size in GENERATED}


def manifest(files):
    return "".join("%s %d %s\n" % (name, len(data), hashlib.md5(data).hexdigest())
                   for name, data in sorted(files.items()))


@route("/files/")
def serve_file(req):
    data = req.state.files.get(req.path[len("/files/"):])
    if data is None:
        return req.send(404, "no such file\n")
    req.send_data(data)


@route("/bytes/")
def serve_bytes(req):
    text = req.path[len("/bytes/"):]
    if not text.isdigit() or int(text) > 256 * MiB:
        return req.send(400, "size expected\n")
    req.send_data(pattern_bytes(int(text)))
