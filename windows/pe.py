#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Checks of the Windows build's executables, read straight from their PE files.

  pe.py records EXE CONTENT_DIR   the module records: 64-bit GUI program, the
                                  101 texts byte for byte, manifest, version, icon
  pe.py deps FOLDER               every DLL that a program or DLL in FOLDER
                                  imports is in FOLDER or part of Windows
  pe.py notices FOLDER            every program and DLL in FOLDER has its
                                  licence and texts in FOLDER/licenses
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_RCDATA, RT_VERSION, RT_MANIFEST = 3, 14, 10, 16, 24


class PE:
    def __init__(self, path):
        self.path = path
        with open(path, 'rb') as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b'MZ':
            raise ValueError(f'{path}: not an MZ file')
        pe = struct.unpack_from('<I', d, 0x3C)[0]
        if d[pe:pe + 4] != b'PE\0\0':
            raise ValueError(f'{path}: no PE signature')
        self.machine, nsections = struct.unpack_from('<HH', d, pe + 4)
        opt_size = struct.unpack_from('<H', d, pe + 20)[0]
        self.characteristics = struct.unpack_from('<H', d, pe + 22)[0]
        opt = pe + 24
        self.magic = struct.unpack_from('<H', d, opt)[0]
        self.subsystem = struct.unpack_from('<H', d, opt + 68)[0]
        dirs = opt + (112 if self.magic == 0x20B else 96)
        self.dirs = [struct.unpack_from('<II', d, dirs + 8 * i) for i in range(16)]
        self.sections = []
        for i in range(nsections):
            s = opt + opt_size + 40 * i
            vsize, va, rawsize, raw = struct.unpack_from('<IIII', d, s + 8)
            self.sections.append((va, max(vsize, rawsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f'{self.path}: address {rva:#x} is in no section')

    def cstring(self, rva):
        o = self.offset(rva)
        return self.data[o:self.data.index(b'\0', o)].decode('ascii')

    def imports(self):
        names = []
        for index, size in ((1, 20), (13, 32)):  # imports, delay-load imports
            rva = self.dirs[index][0]
            if not rva:
                continue
            o = self.offset(rva)
            while True:
                fields = struct.unpack_from('<5I' if size == 20 else '<8I', self.data, o)
                name = fields[3] if size == 20 else fields[1]
                if not any(fields):
                    break
                names.append(self.cstring(name))
                o += size
        return names

    def resources(self):
        """{(type, name): [(language, bytes)]}; ids as int, names as str."""
        rva = self.dirs[2][0]
        if not rva:
            return {}
        base = self.offset(rva)
        d = self.data

        def entries(o):
            named, ids = struct.unpack_from('<HH', d, o + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from('<II', d, o + 16 + 8 * i)
                if key & 0x80000000:
                    p = base + (key & 0x7FFFFFFF)
                    n = struct.unpack_from('<H', d, p)[0]
                    key = d[p + 2:p + 2 + 2 * n].decode('utf-16-le')
                yield key, target

        out = {}
        for rtype, t in entries(base):
            for name, n in entries(base + (t & 0x7FFFFFFF)):
                for lang, leaf in entries(base + (n & 0x7FFFFFFF)):
                    data_rva, size = struct.unpack_from('<II', d, base + leaf)
                    o = self.offset(data_rva)
                    out.setdefault((rtype, name), []).append((lang, d[o:o + size]))
        return out


def version_blocks(data, o=0):
    """Parses one VS_VERSIONINFO-style block: (key, value, children)."""
    length, value_length, kind = struct.unpack_from('<HHH', data, o)
    end = o + length
    p = o + 6
    key_end = p
    while data[key_end:key_end + 2] != b'\0\0':
        key_end += 2
    key = data[p:key_end].decode('utf-16-le')
    p = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[p:p + size]
    p = (p + size + 3) & ~3
    children = []
    while p < end:
        child = version_blocks(data, p)
        children.append(child[:3])
        p = (p + child[3] + 3) & ~3
    return key, value, children, length


def check_records(exe, content):
    pe = PE(exe)
    problems = []

    def need(ok, what):
        print(('ok: ' if ok else 'FAIL: ') + what)
        if not ok:
            problems.append(what)

    need(pe.machine == 0x8664 and pe.magic == 0x20B, 'a PE32+ x86-64 program')
    need(pe.subsystem == 2, 'Windows GUI subsystem')
    res = pe.resources()

    texts = {name: items for (t, name), items in res.items() if t == RT_RCDATA}
    expected = {f'RESOURCE_{n}' for n in range(1, 102)}
    need(set(texts) == expected, f'RCDATA holds exactly RESOURCE_1 ... RESOURCE_101 ({len(texts)} found)')
    same = 0
    for n in range(1, 102):
        items = texts.get(f'RESOURCE_{n}', [])
        with open(os.path.join(content, f'RESOURCE_{n}.txt'), 'rb') as f:
            stored = f.read()
        if len(items) == 1 and items[0][0] == 1033 and items[0][1] == stored:
            same += 1
        else:
            print(f'  RESOURCE_{n}: {[(lang, len(b)) for lang, b in items]} against {len(stored)} bytes')
    need(same == 101, f'every text byte for byte as in content/, language 1033 ({same} of 101)')

    manifests = res.get((RT_MANIFEST, 1), [])
    need(len(manifests) == 1 and len([k for k in res if k[0] == RT_MANIFEST]) == 1, 'one manifest, id 1')
    if manifests:
        root = ET.fromstring(manifests[0][1])
        asm1 = '{urn:schemas-microsoft-com:asm.v1}'
        asm3 = '{urn:schemas-microsoft-com:asm.v3}'
        level = root.find(f'{asm3}trustInfo/{asm3}security/{asm3}requestedPrivileges/{asm3}requestedExecutionLevel')
        need(level is not None and level.get('level') == 'asInvoker' and level.get('uiAccess') == 'false',
             'manifest: asInvoker, uiAccess false')
        controls = [a for a in root.iter(f'{asm1}assemblyIdentity')
                    if a.get('name') == 'Microsoft.Windows.Common-Controls']
        need(len(controls) == 1 and controls[0].get('version') == '6.0.0.0'
             and controls[0].get('publicKeyToken') == '6595b64144ccf1df', 'manifest: common controls 6')
        aware = root.find(f'{asm3}application/{asm3}windowsSettings/'
                          '{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness')
        need(aware is not None and aware.text == 'PerMonitorV2', 'manifest: per-monitor DPI awareness v2')

    versions = res.get((RT_VERSION, 1), [])
    need(len(versions) == 1, 'one version record, id 1')
    if versions:
        key, fixed, children, _ = version_blocks(versions[0][1])
        sig, _, fms, fls, pms, pls = struct.unpack_from('<6I', fixed)
        as_text = lambda ms, ls: f'{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}'
        need(key == 'VS_VERSION_INFO' and sig == 0xFEEF04BD, 'version record: VS_VERSION_INFO')
        need(as_text(fms, fls) == '1.0.0.0' and as_text(pms, pls) == '1.0.0.0',
             f'FILEVERSION and PRODUCTVERSION 1,0,0,0 ({as_text(fms, fls)}, {as_text(pms, pls)})')
        strings = {}
        for ckey, _, tables in children:
            if ckey == 'StringFileInfo':
                for _, _, values in tables:
                    for k, v, _ in values:
                        strings[k] = v.decode('utf-16-le').rstrip('\0')
        name = 'Velmora 排毒养生手册'
        need(strings == {'FileVersion': '1.0.0.0', 'ProductVersion': '1.0.0.0', 'FileDescription': name,
                         'ProductName': name, 'CompanyName': 'Tarsilo'},
             f'version strings: 1.0.0.0, the Chinese name as description and product, the publisher ({strings})')
        tables = [tkey for ckey, _, tables in children if ckey == 'StringFileInfo' for tkey, _, _ in tables]
        need([t.upper() for t in tables] == ['080404B0'], f'version strings in Chinese (PRC), UTF-16 ({tables})')

    groups = res.get((RT_GROUP_ICON, 'MAINICON'), [])
    need(len(groups) == 1, 'MAINICON icon group')
    if groups:
        g = groups[0][1]
        count = struct.unpack_from('<H', g, 4)[0]
        sizes = []
        for i in range(count):
            w, h, _, _, _, bits, _, icon_id = struct.unpack_from('<BBBBHHIH', g, 6 + 14 * i)
            images = res.get((RT_ICON, icon_id), [])
            if images and bits == 32:
                sizes.append(w or 256)
        need(sorted(sizes) == [16, 24, 32, 48, 64, 128, 256],
             f'MAINICON: 32-bit images of 16 to 256 px ({sorted(sizes)})')
    return not problems


# DLLs every Windows 10 has; anything else must travel with the program.
SYSTEM = {
    'advapi32', 'authz', 'bcrypt', 'comctl32', 'comdlg32', 'crypt32', 'd2d1', 'd3d11', 'd3d9', 'dwmapi',
    'dwrite', 'dxgi', 'gdi32', 'imm32', 'kernel32', 'mpr', 'msvcrt', 'netapi32', 'ntdll', 'ole32',
    'oleacc', 'oleaut32', 'rpcrt4', 'setupapi', 'shcore', 'shell32', 'shlwapi', 'user32', 'userenv',
    'uxtheme', 'version', 'winmm', 'winspool', 'ws2_32', 'wtsapi32', 'dnsapi', 'iphlpapi', 'secur32',
}


def check_deps(folder):
    shipped = {f.lower() for f in os.listdir(folder)}
    missing = []
    for dirpath, _, files in os.walk(folder):
        for f in sorted(files):
            if not f.lower().endswith(('.exe', '.dll')):
                continue
            path = os.path.join(dirpath, f)
            for dll in PE(path).imports():
                base = dll.lower()
                stem = base.rsplit('.', 1)[0]
                if base in shipped or stem in SYSTEM or stem.startswith('api-ms-win-'):
                    continue
                missing.append(f'{os.path.relpath(path, folder)} needs {dll}')
    for m in missing:
        print('FAIL: ' + m)
    if not missing:
        print(f'ok: every DLL the programs and DLLs in {folder} import is there or part of Windows')
    return not missing


def licence_index(path):
    """[(files, texts)] from the index's "Files:" and "Texts:" fields."""
    paragraphs, fields, key = [], {}, None
    with open(path, encoding='utf-8-sig') as f:
        for line in f.read().splitlines() + ['']:
            if not line.strip():
                if 'Files' in fields:
                    paragraphs.append((fields['Files'].split(), fields.get('Texts', '').split()))
                fields, key = {}, None
            elif line[0].isspace() and key:
                fields[key] += ' ' + line.strip()
            elif ':' in line and not line[0].isspace():
                key, value = line.split(':', 1)
                fields[key] = value.strip()
    return paragraphs


def check_notices(folder):
    lic = os.path.join(folder, 'licenses')
    index = os.path.join(lic, 'README.txt')
    problems = []
    if not os.path.isfile(index):
        problems.append(f'no licence index {os.path.relpath(index, folder)}')
        paragraphs = []
    else:
        paragraphs = licence_index(index)
    covered, used = {}, set()
    for files, texts in paragraphs:
        if not texts:
            problems.append(f'{" ".join(files)}: no licence texts named')
        for t in texts:
            used.add(t)
            p = os.path.join(lic, t)
            if not os.path.isfile(p) or os.path.getsize(p) < 200:
                problems.append(f'{" ".join(files)}: licence text {t} is missing or empty')
        for name in files:
            covered[name.lower()] = texts
            if not os.path.isfile(os.path.join(folder, name)):
                problems.append(f'the index names {name}, which is not shipped')
    shipped = 0
    for dirpath, _, files in os.walk(folder):
        for f in sorted(files):
            rel = os.path.relpath(os.path.join(dirpath, f), folder).replace(os.sep, '/')
            if rel.lower().endswith(('.exe', '.dll')):
                shipped += 1
                if rel.lower() not in covered:
                    problems.append(f'{rel} has no licence in the index')
    if os.path.isdir(lic):
        for t in sorted(os.listdir(lic)):
            if t != 'README.txt' and t not in used:
                problems.append(f'licenses/{t} belongs to no shipped file')
    for p in problems:
        print('FAIL: ' + p)
    if not problems:
        print(f'ok: each of the {shipped} programs and DLLs in {folder} has its licence and '
              f'texts ({len(used)} texts in licenses)')
    return not problems


if __name__ == '__main__':
    if len(sys.argv) == 4 and sys.argv[1] == 'records':
        sys.exit(0 if check_records(sys.argv[2], sys.argv[3]) else 1)
    if len(sys.argv) == 3 and sys.argv[1] == 'deps':
        sys.exit(0 if check_deps(sys.argv[2]) else 1)
    if len(sys.argv) == 3 and sys.argv[1] == 'notices':
        sys.exit(0 if check_notices(sys.argv[2]) else 1)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
