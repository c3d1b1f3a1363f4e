#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A library planted in the current folder is never loaded by a program.

  current-folder.py CXX PROGRAM [ARGUMENT...]

Builds a library with the name of one the program needs, whose constructor
leaves a marker file, puts it in a fresh folder, and fails if the loader
would take it from there for the program started in that folder, or if its
constructor ran when the program was started there.
"""
import os
import re
import subprocess
import sys
import tempfile

PLANTED = r'''
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
__attribute__((constructor)) static void planted(void)
{
    const char *marker = getenv("VELMORA_PLANTED_MARKER");
    if (marker)
        close(open(marker, O_WRONLY | O_CREAT, 0600));
}
'''


def readelf(*args):
    return subprocess.run(['readelf', *args], check=True, capture_output=True, text=True).stdout


def needed(path):
    return re.findall(r'\(NEEDED\)\s+Shared library: \[(.*)\]', readelf('-d', '-W', path))


def resolved(program, cwd, env):
    """{library: path} as the loader finds them for the program started in cwd."""
    trace = subprocess.run([program], cwd=cwd, env={**env, 'LD_TRACE_LOADED_OBJECTS': '1'},
                           capture_output=True, text=True, timeout=60).stdout
    # "name => path (address)", or "name (address)" where the name was opened as it is.
    return {m.group(1): m.group(2) or m.group(1)
            for m in re.finditer(r'^\s*(\S+)(?: => (\S+))? \(0x', trace, re.M)}


def library_to_plant(program, env):
    """A library the program itself needs, whose stand-in's constructor can
    run: one it asks no symbol versions of and no other library it loads
    needs (those would miss their symbols first); else the first it needs."""
    direct = [n for n in needed(program) if not n.startswith(('libc.so', 'ld-linux', 'libm.so'))]
    if not direct:
        sys.exit(f'{program} needs no library that could be planted')
    versioned = set(re.findall(r'File: (\S+)\s+Cnt:', readelf('-V', '-W', program)))
    others = set()
    for name, path in resolved(program, '/', env).items():
        if os.path.isabs(path):
            others.update(needed(path))
    return next((n for n in direct if n not in versioned and n not in others),
                next((n for n in direct if n not in versioned), direct[0]))


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    cxx, program, arguments = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3:]
    env = {k: v for k, v in os.environ.items()
           if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM', 'LD_LIBRARY_PATH', 'LD_PRELOAD')}
    name = library_to_plant(program, env)
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'planted.c')
        with open(source, 'w') as f:
            f.write(PLANTED)
        subprocess.run([cxx, '-x', 'c', '-shared', '-fPIC', f'-Wl,-soname,{name}', '-o',
                        os.path.join(folder, name), source], check=True)
        os.remove(source)
        # Where the loader finds the library from this folder: a path that is
        # not absolute is this folder's.
        found = resolved(program, folder, env).get(name, '')
        opened = found and (not os.path.isabs(found) or os.path.dirname(found) == folder)
        # And started for real: the planted constructor leaves its marker.
        marker = os.path.join(folder, 'planted-ran')
        run = subprocess.run([program, *arguments], cwd=folder, env={**env, 'VELMORA_PLANTED_MARKER': marker},
                             capture_output=True, text=True, timeout=60)
        ran = os.path.exists(marker)
    if opened or ran:
        print(f'FAIL: {program} started in a folder holding a planted {name}:'
              + (' its constructor ran;' if ran else '') + (f' the loader takes it from there ({name} => {found})' if opened else ''))
        return 1
    print(f'ok: {program} did not load the {name} planted in its current folder (exit status {run.returncode})')
    return 0


if __name__ == '__main__':
    sys.exit(main())
