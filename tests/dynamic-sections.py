#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Where the programs may load code from, read from their dynamic sections.

  dynamic-sections.py build FOLDER...      every ELF program and library under
                                           FOLDER: no RPATH or RUNPATH entry that
                                           is empty or relative (the loader reads
                                           those from the current folder)
  dynamic-sections.py installed FOLDER...  every ELF file under FOLDER (a staged
                                           install): no RPATH or RUNPATH at all
  dynamic-sections.py windows FOLDER       every PE program and DLL under FOLDER
                                           (the unpacked Windows edition) imports
                                           DLLs by plain name only, each shipped
                                           beside the program or part of Windows,
                                           so none is looked for in the current
                                           folder or on PATH
"""
import os
import re
import subprocess
import sys

ET_EXEC, ET_DYN = 2, 3
ENTRY = re.compile(r'\((RPATH|RUNPATH)\)\s+Library r(?:un)?path: \[(.*)\]')


def elf_files(folder):
    """Programs and shared libraries (not object files) under folder."""
    for dirpath, _, files in os.walk(folder):
        for name in sorted(files):
            path = os.path.join(dirpath, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, 'rb') as f:
                head = f.read(18)
            if len(head) == 18 and head[:4] == b'\x7fELF':
                e_type = int.from_bytes(head[16:18], 'little' if head[5] == 1 else 'big')
                if e_type in (ET_EXEC, ET_DYN):
                    yield path


def search_paths(path):
    """[(tag, [entries])] of the file's RPATH and RUNPATH."""
    out = subprocess.run(['readelf', '-d', '-W', path], check=True, capture_output=True, text=True).stdout
    return [(m.group(1), m.group(2).split(':')) for m in ENTRY.finditer(out)]


def check_elf(folders, installed):
    faults, count = [], 0
    for folder in folders:
        for path in elf_files(folder):
            count += 1
            for tag, entries in search_paths(path):
                if installed:
                    faults.append(f'{path}: installed with {tag} [{":".join(entries)}]')
                    continue
                for i, entry in enumerate(entries):
                    if not entry.startswith(('/', '$ORIGIN', '${ORIGIN}')):
                        shown = 'an empty entry' if not entry else f'the relative entry "{entry}"'
                        faults.append(f'{path}: {tag} [{":".join(entries)}] has {shown} (number {i + 1}), '
                                      'read as the current folder')
                        break
    for fault in faults:
        print('FAIL: ' + fault)
    if count == 0:
        print(f'FAIL: no ELF program or library under {" ".join(folders)}')
        return False
    if not faults:
        what = 'no RPATH or RUNPATH' if installed else 'no empty or relative RPATH or RUNPATH entry'
        print(f'ok: {count} ELF files under {" ".join(folders)}, {what}')
    return not faults


def check_windows(folder):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'windows'))
    import pe
    faults, count = [], 0
    for dirpath, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.lower().endswith(('.exe', '.dll')):
                continue
            count += 1
            path = os.path.join(dirpath, name)
            for dll in pe.PE(path).imports():
                if '/' in dll or '\\' in dll or ':' in dll:
                    faults.append(f'{os.path.relpath(path, folder)} imports {dll} by path')
    for fault in faults:
        print('FAIL: ' + fault)
    if count == 0:
        print(f'FAIL: no PE program or DLL under {folder}')
        return False
    # Imports found beside the program come from there first; anything else
    # not part of Windows would be looked for in the current folder and PATH.
    return pe.check_deps(folder) and not faults


if __name__ == '__main__':
    if len(sys.argv) >= 3 and sys.argv[1] in ('build', 'installed'):
        sys.exit(0 if check_elf(sys.argv[2:], sys.argv[1] == 'installed') else 1)
    if len(sys.argv) == 3 and sys.argv[1] == 'windows':
        sys.exit(0 if check_windows(sys.argv[2]) else 1)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
