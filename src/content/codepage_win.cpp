// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows: code page 936 through the system's own tables
// (MultiByteToWideChar / WideCharToMultiByte with code page 936, never the
// ANSI code page), Unicode forms decoded here. No ICU.

#include "codepage.h"
#include "codepage_p.h"

#include <windows.h>

#include <climits>

namespace velmora {
namespace {

constexpr UINT CodePage = 936;
// Keeps every call's lengths well inside int.
constexpr qsizetype Chunk = qsizetype(1) << 24;

bool isLead(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool isTrail(unsigned char b)
{
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

wchar_t *wide(QString &s, qsizetype at)
{
    return reinterpret_cast<wchar_t *>(s.data() + at);
}

// Appends a run of well-formed sequences (ASCII, 0x80, 0xFF, lead and trail
// byte pairs); in code page 936 every one of them has a character.
void appendRun(QString &out, QByteArrayView run)
{
    if (run.isEmpty())
        return;
    const qsizetype at = out.size();
    out.resize(at + run.size());
    const int n =
        MultiByteToWideChar(CodePage, 0, run.data(), int(run.size()), wide(out, at), int(run.size()));
    out.resize(at + n);
}

} // namespace

namespace cp936 {

QString decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    // The stored texts are well formed: one call, and nothing to repair.
    if (bytes.size() <= Chunk) {
        QString out(bytes.size(), Qt::Uninitialized);
        const int n = MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                                          wide(out, 0), int(out.size()));
        if (n > 0) {
            out.truncate(n);
            return out;
        }
    }
    // Windows turns an ill-formed sequence into '?' and swallows the byte
    // after a lead byte even when that byte is ASCII; Wine also refuses 0xFF
    // under MB_ERR_INVALID_CHARS although its table maps it to U+F8F5. So the
    // text is cut into sequences here: a lead byte without a trail byte
    // becomes U+FFFD and the next byte is read again, as ICU's
    // windows-936-2000 (the Linux build) does.
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < n) {
        if (i - runStart >= Chunk) {
            appendRun(out, bytes.sliced(runStart, i - runStart));
            runStart = i;
        }
        if (!isLead(p[i])) {
            ++i;
        } else if (i + 1 < n && isTrail(p[i + 1])) {
            i += 2;
        } else {
            appendRun(out, bytes.sliced(runStart, i - runStart));
            out.append(QChar(QChar::ReplacementCharacter));
            runStart = ++i;
        }
    }
    appendRun(out, bytes.sliced(runStart));
    return out;
}

namespace {

// Encodes without best-fit substitutes; nullopt when a character has no form.
std::optional<QByteArray> encodeChunk(QStringView text)
{
    if (text.isEmpty())
        return QByteArray();
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    BOOL usedDefault = FALSE;
    const int n =
        WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t *>(text.utf16()),
                            int(text.size()), out.data(), int(out.size()), nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return std::nullopt;
    out.truncate(n);
    return out;
}

} // namespace

std::optional<QByteArray> encode(QStringView text, Unmappable *where)
{
    QByteArray out;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype len = qMin(Chunk, text.size() - at);
        // A chunk never ends between the two halves of a pair.
        if (at + len < text.size() && text[at + len - 1].isHighSurrogate())
            --len;
        const auto part = encodeChunk(text.sliced(at, len));
        if (!part) {
            if (where) {
                // One character at a time finds the first without a form.
                qsizetype i = at;
                while (i < at + len) {
                    const qsizetype units =
                        (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                        ? 2
                        : 1;
                    if (!encodeChunk(text.sliced(i, units)))
                        break;
                    i += units;
                }
                where->index = i;
            }
            return std::nullopt;
        }
        out += *part;
        at += len;
    }
    return out;
}

} // namespace cp936

namespace unicode {

namespace {

void appendCodePoint(QString &out, char32_t cp)
{
    if (cp > 0xFFFF) {
        out.append(QChar::highSurrogate(cp));
        out.append(QChar::lowSurrogate(cp));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

} // namespace

QString fromUtf8(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
            continue;
        }
        // Well-formed sequences as the Unicode standard's table 3-7 lists
        // them; the second byte's range depends on the first.
        int need = 0;
        char32_t cp = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            lo = b == 0xE0 ? 0xA0 : 0x80;
            hi = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            lo = b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xF4 ? 0x8F : 0xBF;
        }
        qsizetype j = i + 1;
        bool ok = need > 0;
        for (int k = 0; ok && k < need; ++k, ++j) {
            if (j >= n || p[j] < lo || p[j] > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        // An ill-formed sequence gives one U+FFFD for its longest valid
        // beginning; the byte that broke it is read again.
        if (ok)
            appendCodePoint(out, cp);
        else
            out.append(QChar(QChar::ReplacementCharacter));
        i = j;
    }
    return out;
}

QString fromUtf16(QByteArrayView bytes, bool bigEndian)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    const bool oddByte = bytes.size() % 2;
    const auto unit = [&](qsizetype i) -> char16_t {
        return bigEndian ? char16_t(p[2 * i] << 8 | p[2 * i + 1]) : char16_t(p[2 * i + 1] << 8 | p[2 * i]);
    };
    QString out;
    out.reserve(units + 1);
    for (qsizetype i = 0; i < units; ++i) {
        const QChar c(unit(i));
        if (c.isHighSurrogate() && i + 1 < units && QChar(unit(i + 1)).isLowSurrogate()) {
            out.append(c);
            out.append(QChar(unit(++i)));
        } else if (c.isSurrogate()) {
            out.append(QChar(QChar::ReplacementCharacter));
            // A high surrogate cut off by the odd last byte is one sequence.
            if (c.isHighSurrogate() && i + 1 == units && oddByte)
                return out;
        } else {
            out.append(c);
        }
    }
    if (oddByte)
        out.append(QChar(QChar::ReplacementCharacter));
    return out;
}

} // namespace unicode
} // namespace velmora
