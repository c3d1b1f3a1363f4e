#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The licence files the packages carry: tools/notices.py's templates, the
Windows packages' licence index check, and the Debian copyright file built.

usage: tst_notices.py SOURCE_DIR COPYRIGHT_FILE"""
import contextlib
import io
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv[1])
COPYRIGHT = os.path.abspath(sys.argv[2])
sys.path.insert(0, os.path.join(SOURCE, 'windows'))
import pe  # noqa: E402

NOTICES = os.path.join(SOURCE, 'tools', 'notices.py')

DEP5 = """Files: lib/*
Copyright: 2020 Someone
License: expat

License: expat
 Permission is granted.
 .
 THE SOFTWARE IS PROVIDED "AS IS".

License: expat-like
 Not this one.
"""


class Fill(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.write('text.txt', 'Title\n\n    Keep this\n      and this\n\n    and stop here.\nAfter.\n')
        self.write('tabs.txt', 'a\tb\n\tc\n')
        self.write('copyright', DEP5)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), 'w', encoding='utf-8') as f:
            f.write(text)

    def fill(self, template, encoding='utf-8'):
        self.write('template.in', template)
        out = os.path.join(self.dir, 'out')
        done = subprocess.run([sys.executable, NOTICES, 'fill', os.path.join(self.dir, 'template.in'), out,
                               self.dir, encoding], capture_output=True, text=True)
        if done.returncode:
            return None, done.stderr
        with open(out, 'rb') as f:
            return f.read(), done.stderr

    def test_include_is_a_licence_paragraph_body(self):
        out, _ = self.fill('License: X\n@include text.txt@\n')
        self.assertEqual(out.decode(), 'License: X\n Title\n .\n     Keep this\n       and this\n .\n'
                         '     and stop here.\n After.\n')
        # Debian's copyright file wants no tabs in a licence's text.
        out, _ = self.fill('@include tabs.txt@\n')
        self.assertEqual(out.decode(), ' a       b\n         c\n')

    def test_ranges(self):
        cases = [
            ('@verbatim text.txt from Keep to stop here@', 'Keep this\n  and this\n\nand stop here.\n'),
            ('@verbatim text.txt from Keep until After.$@', 'Keep this\n  and this\n\nand stop here.\n'),
            ('@verbatim text.txt from and this@', '      and this\n\n    and stop here.\nAfter.\n'),
            # "$": the whole line; "After" alone is part of no line before "After.".
            ('@verbatim text.txt from Title until After.$@',
             'Title\n\n    Keep this\n      and this\n\n    and stop here.\n'),
        ]
        for template, expected in cases:
            with self.subTest(template):
                out, err = self.fill(template + '\n')
                self.assertEqual(out.decode(), expected, err)

    def test_licence_paragraph_is_the_stand_alone_one(self):
        out, _ = self.fill('@licence copyright expat@\n')
        self.assertEqual(out.decode(), 'License: expat\nPermission is granted.\n\nTHE SOFTWARE IS PROVIDED "AS IS".\n')

    def test_missing_text_file_or_paragraph_fails(self):
        for template in ('@verbatim text.txt from Not there@', '@verbatim absent.txt@',
                         '@licence copyright BSD@', '@verbatim text.txt from Keep to Title@',
                         '@verbatim text.txt until After$@'):
            with self.subTest(template):
                out, err = self.fill(template + '\n')
                self.assertIsNone(out)
                self.assertIn('notices.py:', err)

    def test_windows_encodings(self):
        out, _ = self.fill('中文\nline\n', 'utf-16')
        self.assertEqual(out, '\ufeff中文\r\nline\r\n'.encode('utf-16-le'))
        out, _ = self.fill('中文\nline\n', 'windows')
        self.assertEqual(out, '\ufeff中文\r\nline\r\n'.encode('utf-8'))


INDEX = """Velmora: the licences

Files: velmora.exe
Licence: GPL-3.0-or-later
Texts: GPL-3.0.txt

Files: Qt6Core.dll
       platforms/qwindows.dll
Licence: LGPL-3.0-only
Texts: LGPL-3.0.txt GPL-3.0.txt
"""


class WindowsIndex(unittest.TestCase):
    def folder(self, index=INDEX, files=('velmora.exe', 'Qt6Core.dll', 'platforms/qwindows.dll'),
               texts=('GPL-3.0.txt', 'LGPL-3.0.txt')):
        root = tempfile.mkdtemp()
        for name in files:
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            open(os.path.join(root, name), 'wb').close()
        os.makedirs(os.path.join(root, 'licenses'))
        with open(os.path.join(root, 'licenses', 'README.txt'), 'w', encoding='utf-8-sig') as f:
            f.write(index.replace('\n', '\r\n'))
        for t in texts:
            with open(os.path.join(root, 'licenses', t), 'w') as f:
                f.write('licence text ' * 40)
        return root

    def check(self, root):
        with contextlib.redirect_stdout(io.StringIO()) as said:
            ok = pe.check_notices(root)
        return ok, said.getvalue()

    def test_complete_folder_passes(self):
        ok, said = self.check(self.folder())
        self.assertTrue(ok, said)
        self.assertIn('each of the 3 programs and DLLs', said)

    def test_faults(self):
        cases = [
            ('a DLL without licence', dict(files=('velmora.exe', 'Qt6Core.dll', 'platforms/qwindows.dll',
                                                  'Qt6Network.dll')), 'Qt6Network.dll has no licence'),
            ('a text missing', dict(texts=('GPL-3.0.txt',)), 'LGPL-3.0.txt is missing'),
            ('a text of nothing', dict(texts=('GPL-3.0.txt', 'LGPL-3.0.txt', 'MPL-2.0.txt')),
             'licenses/MPL-2.0.txt belongs to no shipped file'),
            ('a file named but not shipped', dict(files=('velmora.exe', 'Qt6Core.dll')),
             'names platforms/qwindows.dll, which is not shipped'),
            ('no index', dict(index=''), 'no licence in the index'),
        ]
        for what, kwargs, message in cases:
            with self.subTest(what):
                ok, said = self.check(self.folder(**kwargs))
                self.assertFalse(ok)
                self.assertIn(message, said)


def paragraphs(text):
    return [p for p in re.split(r'\n\s*\n(?=\S)', text) if p.strip()]


def fields(paragraph):
    out, key = {}, None
    for line in paragraph.splitlines():
        if line[:1] in (' ', '\t'):
            out[key] += '\n' + line
        else:
            key, value = line.split(':', 1)
            out[key] = value.strip()
    return out


class DebianCopyright(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(COPYRIGHT, encoding='utf-8') as f:
            cls.text = f.read()
        cls.paras = [fields(p) for p in paragraphs(cls.text)]

    def licence_text(self, name):
        for p in self.paras:
            if 'Files' not in p and p.get('License', '').split('\n')[0] == name:
                body = p['License'].split('\n')[1:]
                return [('' if l == ' .' else l[1:]) for l in body]
        self.fail(f'no stand-alone licence paragraph {name}')

    def test_header_and_every_licence_has_its_text(self):
        self.assertEqual(self.paras[0]['Format'],
                         'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/')
        used = set()
        for p in self.paras:
            if 'Files' in p:
                used.update(re.split(r'\s+and\s+', p['License'].split('\n')[0]))
        self.assertEqual(used, {'GPL-3+', 'GPL-2+', 'CC0-1.0', 'CC-BY-SA-4.0', 'Apache-2.0',
                                'Unicode-Data-Files'})
        for name in used:
            self.assertGreaterEqual(len(self.licence_text(name)), 2, name)

    def test_handbook_and_program_licences(self):
        by_files = {p['Files']: p['License'].split('\n')[0] for p in self.paras if 'Files' in p}
        self.assertEqual(by_files['*'], 'GPL-3+')
        self.assertEqual(by_files['content/RESOURCE_*.txt content/contents.txt'], 'CC-BY-SA-4.0')
        self.assertEqual(by_files['src/window/form/Unit1.ui'], 'GPL-3+ and CC-BY-SA-4.0')

    def test_cc_by_sa_text_is_whole(self):
        with open(os.path.join(SOURCE, 'LICENSES', 'CC-BY-SA-4.0.txt'), encoding='utf-8') as f:
            expected = [l.rstrip().expandtabs(8) for l in f.read().strip('\n').splitlines()]
        self.assertEqual(self.licence_text('CC-BY-SA-4.0'), expected)

    def test_unicode_licence_is_whole(self):
        with open('/usr/share/doc/unicode-data/copyright', encoding='utf-8') as f:
            source = f.read()
        text = self.licence_text('Unicode-Data-Files')
        self.assertIn('UNICODE, INC. LICENSE AGREEMENT - DATA FILES AND SOFTWARE', text)
        self.assertEqual(' '.join(' '.join(text[text.index('UNICODE, INC. LICENSE AGREEMENT - DATA FILES '
                                                             'AND SOFTWARE'):]).split()),
                         ' '.join(source[source.index('UNICODE, INC. LICENSE AGREEMENT'):].split()))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
