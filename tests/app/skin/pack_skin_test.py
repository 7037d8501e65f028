#!/usr/bin/env python3
"""The skin packer: what it writes for good layouts, and that a bad layout
stops it with a message naming the file while an earlier skin stays as it
was. Run by ctest (app.pack_skin) or by hand: python3 pack_skin_test.py."""
import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

SCRIPT = pathlib.Path(__file__).resolve().parents[3] / 'resources' / 'skin' / 'pack_skin.py'

GOOD = '<?xml version="1.0" encoding="utf-8"?>\n<Window><Label textcolor="@accent@" bkimage="warn.png"/></Window>\n'


class PackSkin(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.dir.name)
        self.layouts = self.root / 'layouts'
        self.layouts.mkdir()
        self.zip = self.root / 'skin.zip'
        self.icon = self.root / 'installer.ico'

    def tearDown(self):
        self.dir.cleanup()

    def pack(self):
        return subprocess.run([sys.executable, str(SCRIPT), '--zip', str(self.zip), '--icon', str(self.icon),
                               '--layouts', str(self.layouts)], capture_output=True, text=True)

    def test_packs_the_layouts_with_their_colours_and_every_picture(self):
        (self.layouts / 'main.xml').write_text(GOOD, encoding='utf-8')
        result = self.pack()
        self.assertEqual(0, result.returncode, result.stderr)
        with zipfile.ZipFile(self.zip) as archive:
            names = archive.namelist()
            layout = archive.read('main.xml').decode('utf-8')
            self.assertIn('textcolor="#FF1677FF"', layout)
            self.assertNotIn('@', layout)
            pictures = [n for n in names if n.endswith('.png')]
            self.assertIn('warn.png', pictures)
            for name in pictures:
                data = archive.read(name)
                self.assertEqual(b'\x89PNG\r\n\x1a\n', data[:8], name)
                width, height = struct.unpack('>II', data[16:24])
                self.assertTrue(width > 0 and height > 0, name)
        first = self.zip.read_bytes()
        # The same sources give the same bytes: the build is repeatable.
        self.assertEqual(0, self.pack().returncode)
        self.assertEqual(first, self.zip.read_bytes())

    def test_draws_the_icon_in_three_sizes(self):
        (self.layouts / 'main.xml').write_text(GOOD, encoding='utf-8')
        self.assertEqual(0, self.pack().returncode)
        icon = self.icon.read_bytes()
        reserved, kind, count = struct.unpack('<HHH', icon[:6])
        self.assertEqual((0, 1, 3), (reserved, kind, count))
        sizes = []
        for i in range(count):
            width, height, _, _, planes, bits, size, offset = struct.unpack('<BBBBHHII', icon[6 + 16 * i:22 + 16 * i])
            sizes.append(width)
            self.assertEqual((width, 1, 32), (height, planes, bits))
            # A 32-bit DIB of twice the height (colour and mask) at the offset.
            header_size, dib_width, dib_height = struct.unpack('<Iii', icon[offset:offset + 12])
            self.assertEqual((40, width, 2 * width), (header_size, dib_width, dib_height))
            self.assertLessEqual(offset + size, len(icon))
        self.assertEqual([16, 32, 48], sizes)

    def test_a_bad_layout_stops_with_its_name_and_leaves_the_old_skin(self):
        cases = {
            'an unknown colour': ('<Window><Label textcolor="@acent@"/></Window>', '@acent@'),
            'broken markup': ('<Window><Label></Window>', 'not well-formed'),
            'another encoding': ('<Window text="\xe9"/>'.encode('latin-1'), 'not UTF-8'),
        }
        self.zip.write_bytes(b'the skin of the last good build')
        for what, (text, message) in cases.items():
            with self.subTest(what):
                path = self.layouts / 'bad.xml'
                if isinstance(text, bytes):
                    path.write_bytes(text)
                else:
                    path.write_text(text, encoding='utf-8')
                result = self.pack()
                self.assertNotEqual(0, result.returncode)
                self.assertIn('bad.xml', result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(b'the skin of the last good build', self.zip.read_bytes())

    def test_a_folder_without_layouts_is_refused(self):
        result = self.pack()
        self.assertNotEqual(0, result.returncode)
        self.assertIn('no skin files', result.stderr)
        self.assertFalse(self.zip.exists())


if __name__ == '__main__':
    unittest.main()
