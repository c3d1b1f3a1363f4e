#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the pinyin table the search uses: the Mandarin readings, from
Unihan, of every Han character in the handbook's texts and the window's
definition. Every reading a character has in kMandarin, kHanyuPinyin,
kXHC1983 or kTGHZ2013 is kept, toneless (ü as v); the first kMandarin
reading, with its tone, is the one shown for a character on its own.

Words read otherwise: every word of two or more characters in the texts that
the phrase database (ibus-pinyin's, Debian's pinyin-database) knows and that
holds a character with more than one reading, with the reading of each
character chosen by the word's syllable; where a syllable has several tones,
the likeliest by kHanyuPinlu's counts, else kMandarin's, else the standard's
order (kTGHZ2013, kXHC1983, kHanyuPinyin). The project's word table
(content/pinyin-words.txt) has the last word.

usage: pinyin-table.py UNIHAN_READINGS PHRASE_DB WORDS OUTPUT TEXT...
UNIHAN_READINGS may be plain, .bz2 or .zip; PHRASE_DB is an SQLite file or
"-" for none; a TEXT ending in .txt under a content folder is code page 936,
anything else UTF-8."""

import bz2
import collections
import io
import os
import sqlite3
import sys
import unicodedata
import zipfile

FIELDS = ("kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu")
# The order in which a field's toned readings are preferred for a word:
# kHanyuPinlu's by their frequency in its corpus first.
PREFERENCE = ("kHanyuPinlu", "kMandarin", "kTGHZ2013", "kXHC1983", "kHanyuPinyin")
INITIALS = ("zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q", "x",
            "r", "z", "c", "s", "y", "w")
LONGEST_WORD = 4


def open_unihan(path):
    if path.endswith(".bz2"):
        return io.TextIOWrapper(bz2.open(path), encoding="utf-8")
    if path.endswith(".zip"):
        archive = zipfile.ZipFile(path)
        return io.TextIOWrapper(archive.open("Unihan_Readings.txt"), encoding="utf-8")
    return open(path, encoding="utf-8")


def is_han(ch):
    cp = ord(ch)
    return (0x3400 <= cp <= 0x4DBF or 0x4E00 <= cp <= 0x9FFF or 0xF900 <= cp <= 0xFAFF
            or 0x20000 <= cp <= 0x323AF or cp == 0x3007)


def toneless(reading):
    out = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch == "\u0308" and out and out[-1] == "u":
            out[-1] = "v"
        elif not unicodedata.combining(ch):
            out.append(ch)
    word = "".join(out)
    if not word.isascii() or not word.isalpha():
        raise ValueError("unexpected reading %r" % reading)
    return word


def readings_of(field, value):
    # kMandarin: "zhòng" or two values; the others: "location:r1,r2 location:r3".
    found = []
    if field == "kHanyuPinlu":
        # "de(7394) dì(4976)": most frequent first.
        pairs = [(int(t[t.index("(") + 1:-1]), t[:t.index("(")]) for t in value.split()]
        return [r for _n, r in sorted(pairs, key=lambda p: -p[0])]
    for token in value.split():
        for r in token.split(":")[-1].split(","):
            if r:
                found.append(r)
    return found


def text_of(path):
    data = open(path, "rb").read()
    if path.endswith(".txt") and os.path.basename(path).startswith("RESOURCE_"):
        return data.decode("cp936", errors="replace")
    return data.decode("utf-8", errors="replace")


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def comparable(syllable):
    # The phrase database writes ü as u after n and l too (nue, lu).
    return syllable.replace("v", "u")


def split_syllable(syllable):
    for initial in INITIALS:
        if syllable.startswith(initial) and len(syllable) > len(initial):
            return initial, syllable[len(initial):]
    return "", syllable


def phrase_readings(path, candidates, single):
    """Each of the candidate words the database knows: its
    syllables, from the likeliest entry. The database numbers initials and
    finals; which number is which is read off its single characters that
    have one syllable only."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    votes = collections.defaultdict(collections.Counter)
    for phrase, _freq, s0, y0 in db.execute("SELECT phrase, freq, s0, y0 FROM py_phrase_0"):
        if len(single.get(phrase, ())) == 1:
            initial, final = split_syllable(next(iter(single[phrase])))
            votes[("s", s0)][initial] += 1
            votes[("y", y0)][final] += 1
    part = {}
    for key, counter in votes.items():
        (best, n), = counter.most_common(1)
        if n * 2 < sum(counter.values()):
            raise SystemExit("phrase database: no clear syllable part for %s" % (key,))
        part[key] = best
    db.execute("CREATE TEMP TABLE wanted (word TEXT PRIMARY KEY)")
    db.executemany("INSERT INTO wanted VALUES (?)", ((w,) for w in candidates))
    words = {}
    for length in range(2, LONGEST_WORD + 1):
        columns = ", ".join("s%d, y%d" % (i, i) for i in range(length))
        try:
            rows = db.execute("SELECT phrase, freq, %s FROM py_phrase_%d WHERE phrase IN (SELECT word FROM wanted)"
                              % (columns, length - 1))
        except sqlite3.OperationalError:
            break
        for row in rows:
            phrase, freq, ids = row[0], row[1], row[2:]
            if len(phrase) != length:
                continue
            try:
                syllables = [part[("s", ids[2 * i])] + part[("y", ids[2 * i + 1])] for i in range(length)]
            except KeyError:
                continue
            if phrase not in words or words[phrase][0] < freq:
                words[phrase] = (freq, syllables)
    return {w: syllables for w, (_f, syllables) in words.items()}


def read_words(path):
    words = {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        word, _, reading = line.partition("\t")
        syllables = reading.split()
        if len(syllables) != len(word) or not all(is_han(ch) for ch in word):
            raise SystemExit("%s:%d: a word, a tab, one toned syllable per character" % (path, number))
        words[word] = syllables
    return words


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    unihan, phrase_db, words_file, output, texts = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
    corpus = [text_of(path) for path in texts]
    project_words = read_words(words_file)
    wanted = set()
    for text in corpus:
        wanted.update(ch for ch in text if is_han(ch))
    wanted.update(ch for w in project_words for ch in w)

    shown, every = {}, {}
    toned_by_field = collections.defaultdict(dict)
    with open_unihan(unihan) as lines:
        for line in lines:
            if not line.startswith("U+"):
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            ch = chr(int(code[2:], 16))
            if ch not in wanted or field not in FIELDS:
                continue
            readings = readings_of(field, value)
            if field == "kMandarin" and readings:
                shown[ch] = readings[0]
            toned_by_field[ch][field] = readings
            bucket = every.setdefault(ch, [])
            for r in readings:
                t = toneless(r)
                if t not in bucket:
                    bucket.append(t)

    chars = sorted(ch for ch in wanted if ch in every)
    missing = sorted(wanted - set(chars))
    syllables = sorted({s for ch in chars for s in every[ch]})
    syllable_id = {s: i for i, s in enumerate(syllables)}

    def default(ch):
        return shown.get(ch, every[ch][0])

    def toned_readings(ch):
        ordered = []
        for field in PREFERENCE:
            for r in toned_by_field[ch].get(field, ()):
                if r not in ordered:
                    ordered.append(r)
        return ordered

    polyphonic = {ch for ch in chars if len(toned_readings(ch)) > 1}
    found = {}
    if phrase_db != "-":
        candidates = set()
        for text in corpus:
            for i in range(len(text)):
                for n in range(2, LONGEST_WORD + 1):
                    w = text[i:i + n]
                    if len(w) == n and any(ch in polyphonic for ch in w):
                        candidates.add(w)
        found = phrase_readings(phrase_db, candidates, {ch: set(every[ch]) for ch in chars})
    chosen = {}
    for w, syl in found.items():
        reading = []
        for ch, s in zip(w, syl):
            # A neutral tone only where the character is neutral on its own (的 de):
            # shown readings keep the citation tones.
            fits = [r for r in toned_readings(ch) if comparable(toneless(r)) == comparable(s)
                    and (r != toneless(r) or default(ch) == toneless(default(ch)))]
            reading.append(fits[0] if fits else default(ch))
        chosen[w] = reading
    for w, reading in project_words.items():
        for ch, r in zip(w, reading):
            if toneless(r) not in every.get(ch, ()):
                raise SystemExit("%s: %s is not a reading of %s" % (words_file, r, ch))
        chosen[w] = reading
    # Only words read otherwise than character by character need storing.
    words = sorted(w for w, reading in chosen.items() if reading != [default(ch) for ch in w])

    toned = sorted({default(ch) for ch in chars} | {r for w in words for r in chosen[w]})
    toned_id = {s: i for i, s in enumerate(toned)}

    starts, flat = [0], []
    for ch in chars:
        # The shown reading's syllable first: it is the likeliest one.
        first = toneless(shown.get(ch, every[ch][0]))
        ordered = [first] + [s for s in every[ch] if s != first]
        flat.extend(syllable_id[s] for s in ordered)
        starts.append(len(flat))

    out = io.StringIO()
    out.write("// Generated by tools/pinyin-table.py from %s; do not edit.\n" % os.path.basename(unihan))
    out.write("// %d characters, %d toneless syllables.\n" % (len(chars), len(syllables)))
    if missing:
        out.write("// Without a reading: %s\n" % " ".join("U+%04X" % ord(c) for c in missing))
    out.write("constexpr int kSyllableCount = %d;\n" % len(syllables))
    out.write("const char *const kSyllables[] = {\n")
    for i in range(0, len(syllables), 12):
        out.write("    " + ", ".join(c_string(s) for s in syllables[i:i + 12]) + ",\n")
    out.write("};\n")
    out.write("const char *const kToned[] = {\n")
    for i in range(0, len(toned), 10):
        out.write("    " + ", ".join(c_string(s) for s in toned[i:i + 10]) + ",\n")
    out.write("};\n")
    out.write("constexpr int kCharCount = %d;\n" % len(chars))
    for name, values, fmt in (("char32_t kChars", [ord(c) for c in chars], "0x%X"),
                              ("quint16 kShown", [toned_id[default(c)] for c in chars], "%d"),
                              ("quint16 kReadingStart", starts, "%d"),
                              ("quint16 kReadings", flat, "%d")):
        out.write("const %s[] = {\n" % name)
        for i in range(0, len(values), 16):
            out.write("    " + ", ".join(fmt % v for v in values[i:i + 16]) + ",\n")
        out.write("};\n")

    # Words in UTF-16 order, each followed by its readings, for a binary search.
    word_units, word_start, word_toned = [], [0], []
    for w in sorted(words, key=lambda w: w.encode("utf-16-be")):
        word_units.extend(ord(ch) for ch in w)
        word_toned.extend(toned_id[r] for r in chosen[w])
        word_start.append(len(word_units))
    out.write("// %d words read otherwise than by their characters' own readings.\n" % len(words))
    out.write("constexpr int kWordCount = %d;\n" % len(words))
    out.write("constexpr int kLongestWord = %d;\n" % max([len(w) for w in words] + [0]))
    for name, values, fmt in (("char16_t kWordUnits", word_units or [0], "0x%X"),
                              ("quint32 kWordStart", word_start, "%d"),
                              ("quint16 kWordToned", word_toned or [0], "%d")):
        out.write("const %s[] = {\n" % name)
        for i in range(0, len(values), 16):
            out.write("    " + ", ".join(fmt % v for v in values[i:i + 16]) + ",\n")
        out.write("};\n")

    text = out.getvalue()
    try:
        if open(output, encoding="utf-8").read() == text:
            return
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
