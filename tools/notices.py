#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes a package's licence file from a template, taking every licence text
from a file on the machine or in the source tree, never from a copy typed in.

  notices.py fill TEMPLATE OUTPUT ROOT [utf-8|windows|utf-16]
      Each template line "@include PATH@" becomes PATH's text, indented by
      one space with "." for empty lines, as a Debian copyright file's
      licence paragraph wants; "@verbatim PATH@" copies it as it is.
      "... from TEXT" starts at PATH's first line containing TEXT, "... to
      TEXT" ends at the next such line, "... until TEXT" just before it; a
      TEXT ending in "$" is a whole line. The common indent is removed.
      "@licence PATH NAME@" is the stand-alone "License: NAME" paragraph of
      a Debian copyright file. A relative PATH is under ROOT. Fails on a
      missing file, TEXT or paragraph. The encoding is UTF-8 with LF, or
      for Windows UTF-8 or UTF-16 with a byte order mark and CRLF.

  notices.py qt-parts QT_BUILD QT_SOURCE FILE...
      Which of Qt's third-party parts (its qt_attribution.json entries) each
      FILE built in QT_BUILD (a Ninja build of qtbase, e.g. bin/Qt6Core.dll)
      is made from: every source file its objects were compiled from, and
      the headers they included, by Ninja's own records. Prints "FILE<TAB>DIR#ID" lines.

  notices.py qt-notices QT_SOURCE PARTS OUTPUT
      Writes the notices of the parts that a PARTS list (qt-parts' output)
      names: name, version, copyright, licence and the licence's own text.
"""
import json
import subprocess
import os
import re
import sys

DIRECTIVE = re.compile(r'^@(include|verbatim) (\S+?)(?: from (.+?))?(?: (to|until) (.+?))?@$')
LICENCE = re.compile(r'^@licence (\S+) (\S+)@$')


def find(lines, text, path, after=0):
    exact = text.endswith('$')  # "TEXT$": the whole line, not a part of it
    text = text.rstrip('$')
    at = next((i for i in range(after, len(lines))
               if (lines[i].strip() == text.strip() if exact else text in lines[i])), None)
    if at is None:
        raise SystemExit(f'notices.py: "{text}" is not in {path}')
    return at


def trimmed(lines, path):
    while lines and not lines[0]:
        lines.pop(0)
    while lines and not lines[-1]:
        lines.pop()
    if not lines:
        raise SystemExit(f'notices.py: {path} has no text there')
    indent = min(len(l) - len(l.lstrip(' ')) for l in lines if l)
    return [l[indent:] for l in lines]


def read_lines(path):
    try:
        with open(path, encoding='utf-8-sig') as f:
            return [line.rstrip() for line in f.read().splitlines()]
    except OSError as e:
        raise SystemExit(f'notices.py: {path}: {e.strerror}')


def read_text(path, start=None, how=None, end=None):
    lines = read_lines(path)
    first = find(lines, start, path) if start else 0
    last = len(lines)
    if end:
        last = find(lines, end, path, first + 1) + (1 if how == 'to' else 0)
    return trimmed(lines[first:last], path)


def licence_paragraph(path, name):
    """A Debian copyright file's stand-alone licence paragraph, as plain text."""
    lines = read_lines(path)
    for i, line in enumerate(lines):
        if line == f'License: {name}' and (i == 0 or not lines[i - 1]):
            body = []
            for l in lines[i + 1:]:
                if not l.startswith((' ', '\t')):
                    break
                body.append('' if l.strip() == '.' else l)
            if body:
                return [line] + trimmed(body, path)
    raise SystemExit(f'notices.py: no stand-alone "License: {name}" paragraph in {path}')


def fill(template, output, root, encoding='utf-8'):
    out = []
    with open(template, encoding='utf-8') as f:
        for line in f.read().splitlines():
            m, lm = DIRECTIVE.match(line), LICENCE.match(line)
            if lm:
                out.extend(licence_paragraph(os.path.join(root, lm.group(1)), lm.group(2)))
                continue
            if not m:
                out.append(line)
                continue
            kind, path, start, how, end = m.groups()
            lines = read_text(os.path.join(root, path), start, how, end)
            if kind == 'verbatim':
                out.extend(lines)
            else:
                # A licence paragraph's body: no tabs, "." for an empty line.
                out.extend(' ' + l.expandtabs(8) if l else ' .' for l in lines)
    write(output, out, encoding)


def write(output, lines, encoding):
    """utf-8: Debian's form; windows: UTF-8 with a byte order mark and CRLF;
    utf-16: UTF-16LE with a byte order mark and CRLF, for NSIS's licence page."""
    codec = {'utf-8': 'utf-8', 'windows': 'utf-8-sig', 'utf-16': 'utf-16'}[encoding]
    tmp = output + '.tmp'
    with open(tmp, 'w', encoding=codec, newline='\n' if encoding == 'utf-8' else '\r\n') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(tmp, output)


def attributions(source):
    """[(dir, entry)] of every qt_attribution.json under source."""
    found = []
    for dirpath, dirs, files in os.walk(source):
        dirs.sort()
        if 'qt_attribution.json' in files:
            with open(os.path.join(dirpath, 'qt_attribution.json'), encoding='utf-8') as f:
                data = json.loads(f.read(), strict=False)  # copyright lines hold raw line breaks
            for entry in data if isinstance(data, list) else [data]:
                found.append((os.path.relpath(dirpath, source), entry))
    return found


def covers(folder, entry, path):
    """Whether the source path (relative to Qt's sources) is part of entry."""
    if 'Files' in entry:
        names = entry['Files'].replace(',', ' ').split()
        return any(path == os.path.normpath(os.path.join(folder, n)) for n in names)
    base = os.path.normpath(os.path.join(folder, entry.get('Path', '.')))
    return path == base or path.startswith(base + os.sep)


def ninja_statements(build):
    """{output: (rule, inputs)} from build.ninja; inputs explicit and implicit."""
    with open(os.path.join(build, 'build.ninja'), encoding='utf-8') as f:
        text = f.read().replace('$\n', '')
    out = {}
    for line in text.splitlines():
        if not line.startswith('build '):
            continue
        line = line[6:].replace('$ ', '\0').replace('$:', '\1')
        outputs, rest = line.split(':', 1)
        fields = rest.split('||', 1)[0].replace('|', ' ').split()
        unescape = lambda p: p.replace('\0', ' ').replace('\1', ':')
        for o in outputs.replace('|', ' ').split():
            out[unescape(o)] = (fields[0], [unescape(p) for p in fields[1:]])
    return out


def qt_parts(build, source, targets):
    statements = ninja_statements(build)
    deps = subprocess.run(['ninja', '-C', build, '-t', 'deps'], capture_output=True, text=True,
                          check=True).stdout
    headers, current = {}, None
    for line in deps.splitlines():
        if line and not line[0].isspace():
            current = line.split(':', 1)[0]
            headers[current] = []
        elif line.strip() and current:
            headers[current].append(line.strip())
    source = os.path.realpath(source)
    entries = attributions(source)
    for target in targets:
        sources, seen, todo = set(), set(), [target]
        while todo:
            node = todo.pop()
            if node in seen or node not in statements:
                continue
            seen.add(node)
            rule, inputs = statements[node]
            if node.endswith('.obj') or node.endswith('.o'):
                sources.update(os.path.realpath(os.path.join(build, p)) for p in inputs + headers.get(node, []))
                # A generated source (rcc's for a resource file) brings what it was made from.
                for p in inputs:
                    made = statements.get(os.path.relpath(os.path.join(build, p), build))
                    if p.endswith(('.c', '.cpp')) and made:
                        sources.update(os.path.realpath(os.path.join(build, q)) for q in made[1])
            else:
                todo.extend(p for p in inputs if p.endswith(('.obj', '.o', '.a')))
        if not seen:
            raise SystemExit(f'notices.py: {target} is not built in {build}')
        inside = {os.path.relpath(p, source) for p in sources if p.startswith(source + os.sep)}
        compiled = {p for p in inside if not p.endswith(('.h', '.hpp'))}
        for folder, entry in entries:
            # A header counts only where the entry names it: a folder-wide
            # entry would otherwise take in every module that includes its API.
            named = 'Files' in entry or 'Path' in entry
            if any(covers(folder, entry, p) for p in (inside if named else compiled)):
                print(f"{target}\t{folder}#{entry['Id']}")


def qt_notices(source, parts, output):
    wanted = {}
    with open(parts, encoding='utf-8') as f:
        for line in f:
            if line.strip() and not line.startswith('#'):
                target, part = line.split()
                wanted.setdefault(part, []).append(os.path.basename(target))
    entries = {f"{folder}#{entry['Id']}": (folder, entry) for folder, entry in attributions(source)}
    out = ["Third-party parts of Qt in the Qt files shipped with this program, with their notices",
           "本程序所附 Qt 文件中的第三方组件及其声明", ""]
    for part, targets in wanted.items():
        if part not in entries:
            raise SystemExit(f'notices.py: {part} is not among the attributions in {source}')
        folder, e = entries[part]
        out += ['=' * 72, e.get('Name', e['Id']) + (f" {e['Version']}" if e.get('Version') else ''), '',
                'In: ' + ', '.join(targets)]
        for key, label in (('Description', ''), ('QtUsage', ''), ('Homepage', 'Home page: '),
                           ('LicenseId', 'Licence: '), ('License', 'Licence: ')):
            if e.get(key) and not (key == 'License' and e.get('LicenseId')):
                out.append(label + ' '.join(str(e[key]).split()))
        if e.get('Copyright'):
            out += [''] + [l.strip() for l in str(e['Copyright']).splitlines() if l.strip()]
        if e.get('LicenseFile'):
            out += [''] + read_text(os.path.join(source, folder, e['LicenseFile']))
        out.append('')
    write(output, out, 'windows')


if __name__ == '__main__':
    if len(sys.argv) in (5, 6) and sys.argv[1] == 'fill':
        fill(*sys.argv[2:])
        sys.exit(0)
    if len(sys.argv) >= 5 and sys.argv[1] == 'qt-parts':
        qt_parts(sys.argv[2], sys.argv[3], sys.argv[4:])
        sys.exit(0)
    if len(sys.argv) == 5 and sys.argv[1] == 'qt-notices':
        qt_notices(*sys.argv[2:])
        sys.exit(0)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
