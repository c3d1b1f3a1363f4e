// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pinyin.h"

#include <algorithm>
#include <string_view>

namespace velmora::pinyin {

namespace {
#include "pinyintable.inc"

QByteArrayView syllable(quint16 id)
{
    return QByteArrayView(kSyllables[id]);
}

// Each syllable once, for comparisons without building strings.
struct Readings
{
    const quint16 *begin;
    const quint16 *end;
};

Readings readingIds(quint16 entry)
{
    return {kReadings + kReadingStart[entry], kReadings + kReadingStart[entry + 1]};
}

// The readings of the longest word starting at `at` that is read otherwise
// than by its characters' own readings, and its length; 0 for none.
qsizetype wordAt(QStringView text, qsizetype at, const quint16 **toned)
{
    const auto units = [](int word) {
        return std::u16string_view(kWordUnits + kWordStart[word], kWordStart[word + 1] - kWordStart[word]);
    };
    const qsizetype longest = std::min<qsizetype>(kLongestWord, text.size() - at);
    for (qsizetype n = longest; n >= 2; --n) {
        const std::u16string_view wanted(reinterpret_cast<const char16_t *>(text.utf16()) + at, size_t(n));
        int lo = 0, hi = kWordCount;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (units(mid) < wanted)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < kWordCount && units(lo) == wanted) {
            *toned = kWordToned + kWordStart[lo];
            return n;
        }
    }
    return 0;
}

int initialLength(QByteArrayView s)
{
    return s.size() >= 2 && s[1] == 'h' && (s[0] == 'z' || s[0] == 'c' || s[0] == 's') ? 2 : 1;
}

} // namespace

std::vector<quint16> entriesOf(QStringView text)
{
    std::vector<quint16> out(size_t(text.size()), NoEntry);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].unicode();
        if (text[i].isPunct() || text[i].isSpace())
            out[size_t(i)] = Punctuation;
        if (c < 0x3007)
            continue;
        const char32_t *at = std::lower_bound(kChars, kChars + kCharCount, c);
        if (at != kChars + kCharCount && *at == c)
            out[size_t(i)] = quint16(at - kChars);
    }
    return out;
}

int entryCount()
{
    return kCharCount;
}

QList<QByteArray> readingsOf(quint16 entry)
{
    QList<QByteArray> out;
    if (entry >= kCharCount)
        return out;
    const Readings r = readingIds(entry);
    for (const quint16 *id = r.begin; id != r.end; ++id)
        out.append(syllable(*id).toByteArray());
    return out;
}

QString readingOf(QStringView text)
{
    const std::vector<quint16> entries = entriesOf(text);
    QString out;
    bool lastWasSyllable = false;
    // Within a word the table knows, its own readings (调养 tiáo yǎng, not diào).
    const quint16 *word = nullptr;
    qsizetype wordLeft = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const quint16 e = entries[size_t(i)];
        if (e == NoEntry || e == Punctuation) {
            out += text[i];
            lastWasSyllable = false;
            continue;
        }
        if (wordLeft == 0)
            wordLeft = wordAt(text, i, &word);
        const QChar before = out.isEmpty() ? QChar() : out.back();
        // A space between syllables and after Latin text, none after CJK punctuation.
        if (!out.isEmpty() && (lastWasSyllable || (!before.isSpace() && before.unicode() < 0x2E80)))
            out += u' ';
        if (wordLeft > 0) {
            out += QString::fromUtf8(kToned[*word++]);
            --wordLeft;
        } else {
            out += QString::fromUtf8(kToned[kShown[e]]);
        }
        lastWasSyllable = true;
    }
    return out;
}

Query::Query(QStringView text)
{
    // Decomposed, tone marks are combining characters after their vowel.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    m_break.assign(1, false);
    bool pendingBreak = false;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char16_t c = decomposed[i].unicode();
        if (c >= 0xFF01 && c <= 0xFF5E)
            c = char16_t(c - 0xFEE0); // full-width forms, as the search folds them
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c >= u'a' && c <= u'z') {
            m_letters.append(char(c));
            m_break.push_back(false);
            if (pendingBreak && m_letters.size() > 1)
                m_break[size_t(m_letters.size() - 1)] = true;
            pendingBreak = false;
        } else if (c == 0x0308 && m_letters.endsWith('u')) {
            m_letters.back() = 'v'; // ü
        } else if (c == u':' && m_letters.endsWith('u')) {
            m_letters.back() = 'v'; // u: as some input methods write ü
        } else if (c >= 0x0300 && c <= 0x036F) {
            // a tone mark
        } else if (c == u' ' || c == 0x3000 || c == u'\'' || c == 0x2019 || c == u'-'
                   || (c >= u'1' && c <= u'5')) {
            pendingBreak = true;
        } else {
            return; // not pinyin
        }
    }
    m_break.resize(size_t(m_letters.size()) + 1, false);
    m_valid = m_letters.size() >= 2 && m_letters.size() <= 64;
    if (!m_valid)
        return;
    // Which entries can begin the query: worked out once per query, not per
    // character of the texts.
    m_starts.assign(size_t(kCharCount), 0);
    const char first = m_letters[0];
    for (int e = 0; e < kCharCount; ++e) {
        const Readings r = readingIds(quint16(e));
        for (const quint16 *id = r.begin; id != r.end && !m_starts[size_t(e)]; ++id)
            m_starts[size_t(e)] = kSyllables[*id][0] == first && fits(syllable(*id), 0);
    }
}

// The piece can be read at this place: its letters are there, and no
// separator the user typed falls inside it.
bool Query::fits(QByteArrayView piece, int at) const
{
    if (at + piece.size() > m_letters.size() || QByteArrayView(m_letters).sliced(at, piece.size()) != piece)
        return false;
    for (int k = at + 1; k < at + piece.size(); ++k)
        if (m_break[size_t(k)])
            return false;
    return true;
}

qsizetype Query::wholeFrom(const std::vector<quint16> &entries, qsizetype i, int at, int count) const
{
    if (at == m_letters.size())
        return count >= 2 ? i : -1;
    if (i >= qsizetype(entries.size()) || entries[size_t(i)] >= Punctuation)
        return -1;
    const Readings r = readingIds(entries[size_t(i)]);
    for (const quint16 *id = r.begin; id != r.end; ++id) {
        const QByteArrayView s = syllable(*id);
        if (fits(s, at)) {
            const qsizetype end = wholeFrom(entries, i + 1, at + int(s.size()), count + 1);
            if (end >= 0)
                return end;
        }
    }
    return -1;
}

QList<TextSpan> Query::findWhole(const std::vector<quint16> &entries) const
{
    QList<TextSpan> found;
    if (!m_valid)
        return found;
    const qsizetype n = qsizetype(entries.size());
    for (qsizetype i = 0; i < n;) {
        const quint16 e = entries[size_t(i)];
        if (e < Punctuation && m_starts[e]) {
            const qsizetype end = wholeFrom(entries, i, 0, 0);
            if (end > i) {
                found.append({i, end - i});
                i = end;
                continue;
            }
        }
        ++i;
    }
    return found;
}

qsizetype Query::looseFrom(const std::vector<quint16> &entries, qsizetype i, qsizetype to, int at) const
{
    if (at == m_letters.size())
        return i;
    if (i < to && at > 0 && entries[size_t(i)] == Punctuation)
        return looseFrom(entries, i + 1, to, at);
    if (i >= to || entries[size_t(i)] >= Punctuation)
        return -1;
    const Readings r = readingIds(entries[size_t(i)]);
    for (const quint16 *id = r.begin; id != r.end; ++id) {
        const QByteArrayView s = syllable(*id);
        if (fits(s, at)) {
            const qsizetype end = looseFrom(entries, i + 1, to, at + int(s.size()));
            if (end >= 0)
                return end;
        }
        // Its initial (the whole reading was tried above).
        const int initial = initialLength(s);
        for (int len = 1; len <= initial && len < s.size(); ++len) {
            if (fits(s.first(len), at)) {
                const qsizetype end = looseFrom(entries, i + 1, to, at + len);
                if (end >= 0)
                    return end;
            }
        }
        // The query ends inside this reading: typed so far.
        const int rest = int(m_letters.size()) - at;
        if (rest > initial && rest < s.size() && fits(s.first(rest), at))
            return i + 1;
    }
    return -1;
}

bool Query::findLoose(const std::vector<quint16> &entries, qsizetype from, qsizetype to,
                      TextSpan *where) const
{
    if (!m_valid)
        return false;
    to = qMin(to, qsizetype(entries.size()));
    for (qsizetype i = from; i < to; ++i) {
        if (entries[size_t(i)] >= Punctuation)
            continue;
        const qsizetype end = looseFrom(entries, i, to, 0);
        if (end > i) {
            if (where)
                *where = {i, end - i};
            return true;
        }
    }
    return false;
}

} // namespace velmora::pinyin
