"""Checks of the package route against the running test server (the ctest
fixture): a real package file, the fake product installer, served from the
folder the test names with HEAD, ranges and the MD5 the registration reports.
  python3 test_packages.py <server state dir> <package file>"""

import hashlib
import http.client
import os
import shutil
import sys
import tempfile
import unittest
import urllib.parse

STATE_DIR = None
PACKAGE = None


def http_port(state):
    with open(os.path.join(state, "ports.txt")) as f:
        for line in f:
            name, address, port = line.split()
            if name == "http":
                return address, int(port)
    raise RuntimeError("no http listener")


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.address = http_port(STATE_DIR)
        cls.folder = tempfile.TemporaryDirectory()
        cls.name = os.path.basename(PACKAGE)
        shutil.copy(PACKAGE, cls.folder.name)
        os.mkdir(os.path.join(cls.folder.name, "sub"))
        with open(PACKAGE, "rb") as f:
            cls.data = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def request(self, method, path, headers=None):
        connection = http.client.HTTPConnection(*self.address, timeout=10)
        connection.request(method, path, headers=headers or {})
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response.status, dict(response.getheaders()), body

    def register(self, alias, folder):
        return self.request("GET", "/_ctl/packages?" + urllib.parse.urlencode({"name": alias, "dir": folder}))

    def test_serves_the_package_with_head_ranges_and_its_md5(self):
        status, _, manifest = self.register("pkgself", self.folder.name)
        md5 = hashlib.md5(self.data).hexdigest()
        self.assertEqual((status, manifest.decode()), (200, "%s %d %s\n" % (self.name, len(self.data), md5)))
        self.assertEqual(self.data[:2], b"MZ")

        path = "/packages/pkgself/" + self.name
        status, headers, body = self.request("HEAD", path)
        self.assertEqual((status, int(headers["Content-Length"]), headers["Accept-Ranges"], body),
                         (200, len(self.data), "bytes", b""))
        status, _, body = self.request("GET", path)
        self.assertEqual((status, hashlib.md5(body).hexdigest()), (200, md5))

        size = len(self.data)
        cases = [
            # range header, status, Content-Range, body
            ("bytes=0-1", 206, "bytes 0-1/%d" % size, b"MZ"),
            ("bytes=1000-", 206, "bytes 1000-%d/%d" % (size - 1, size), self.data[1000:]),
            ("bytes=%d-" % size, 416, "bytes */%d" % size, b""),
        ]
        for wanted, status, content_range, body in cases:
            got_status, got_headers, got_body = self.request("GET", path, {"Range": wanted})
            self.assertEqual((got_status, got_headers.get("Content-Range"), got_body),
                             (status, content_range, body), wanted)
        status, _, body = self.request("GET", "/x/norange/packages/pkgself/" + self.name, {"Range": "bytes=0-1"})
        self.assertEqual((status, len(body)), (200, size))

    def test_a_wine_path_on_drive_z_names_the_same_folder(self):
        status, _, manifest = self.register("pkgwine", "Z:" + self.folder.name.replace("/", "\\"))
        self.assertEqual((status, manifest.decode().split()[0]), (200, self.name))
        self.assertEqual(self.request("GET", "/packages/pkgwine/" + self.name)[2], self.data)

    def test_refuses_what_is_not_a_file_of_a_registered_folder(self):
        self.assertEqual(self.register("pkgbad", "relative/folder")[0], 400)
        self.assertEqual(self.register("pkgbad", "/no/such/folder")[0], 400)
        self.assertEqual(self.register("", self.folder.name)[0], 400)
        self.register("pkgrefuse", os.path.join(self.folder.name, "sub"))
        for path in ["/packages/unknown/" + self.name, "/packages/pkgrefuse/missing.exe",
                     "/packages/pkgrefuse/../" + self.name, "/packages/pkgrefuse/..", "/packages/pkgrefuse/"]:
            self.assertEqual(self.request("GET", path)[0], 404, path)


if __name__ == "__main__":
    STATE_DIR = sys.argv.pop(1)
    PACKAGE = sys.argv.pop(1)
    unittest.main()
