#!/usr/bin/env python3
"""Writes a package's licence file from a template, taking every licence text
from a file on the machine or in the source tree, never from a copy typed in.

  notices.py fill TEMPLATE OUTPUT ROOT
      Each template line "@include PATH@" becomes PATH's text, indented by
      one space with "." for empty lines, as a Debian copyright file's
      licence paragraph wants; "@verbatim PATH@" copies it as it is.
      "... from TEXT" starts at PATH's first line containing TEXT, "... to
      TEXT" ends at the next such line; the common indent is removed. A
      relative PATH is under ROOT. Fails on a missing file or TEXT.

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

DIRECTIVE = re.compile(r'^@(include|verbatim) (\S+?)(?: from (.+?))?(?: to (.+?))?@$')


def find(lines, text, path, after=0):
    at = next((i for i in range(after, len(lines)) if text in lines[i]), None)
    if at is None:
        raise SystemExit(f'notices.py: "{text}" is not in {path}')
    return at


def read_text(path, start=None, end=None):
    with open(path, encoding='utf-8-sig') as f:
        lines = [line.rstrip() for line in f.read().splitlines()]
    first = find(lines, start, path) if start else 0
    last = find(lines, end, path, first) + 1 if end else len(lines)
    lines = lines[first:last]
    while lines and not lines[0]:
        lines.pop(0)
    while lines and not lines[-1]:
        lines.pop()
    if not lines:
        raise SystemExit(f'notices.py: {path} has no text')
    indent = min(len(l) - len(l.lstrip(' ')) for l in lines if l)
    return [l[indent:] for l in lines]


def fill(template, output, root):
    out = []
    with open(template, encoding='utf-8') as f:
        for line in f.read().splitlines():
            m = DIRECTIVE.match(line)
            if not m:
                out.append(line)
                continue
            kind, path, start, end = m.groups()
            lines = read_text(os.path.join(root, path), start, end)
            if kind == 'verbatim':
                out.extend(lines)
            else:
                # A licence paragraph's body: no tabs, "." for an empty line.
                out.extend(' ' + l.expandtabs(8) if l else ' .' for l in lines)
    tmp = output + '.tmp'
    with open(tmp, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(out) + '\n')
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
    wanted = []
    with open(parts, encoding='utf-8') as f:
        for line in f:
            if line.strip() and not line.startswith('#'):
                part = line.split()[1]
                if part not in wanted:
                    wanted.append(part)
    entries = {f"{folder}#{entry['Id']}": (folder, entry) for folder, entry in attributions(source)}
    out = []
    for part in wanted:
        if part not in entries:
            raise SystemExit(f'notices.py: {part} is not among the attributions in {source}')
        folder, e = entries[part]
        out += ['=' * 72, e.get('Name', e['Id']) + (f" {e['Version']}" if e.get('Version') else ''), '']
        for key, label in (('Description', ''), ('QtUsage', ''), ('Homepage', 'Home page: '),
                           ('LicenseId', 'Licence: '), ('License', 'Licence: ')):
            if e.get(key) and not (key == 'License' and e.get('LicenseId')):
                out.append(label + ' '.join(str(e[key]).split()))
        if e.get('Copyright'):
            out += [''] + [l.strip() for l in str(e['Copyright']).splitlines() if l.strip()]
        if e.get('LicenseFile'):
            out += [''] + read_text(os.path.join(source, folder, e['LicenseFile']))
        out.append('')
    with open(output, 'w', encoding='utf-8', newline='\r\n') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    if len(sys.argv) == 5 and sys.argv[1] == 'fill':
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
