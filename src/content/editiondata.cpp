// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editiondata.h"

#include <QtEndian>

#include <algorithm>

namespace velmora::edition {

namespace {

constexpr quint32 TableMagic = 0x31545056; // "VPT1"
constexpr quint32 EntryMagic = 0x31444556; // "VED1"
constexpr quint32 IndexMagic = 0x31495856; // "VXI1"
constexpr quint32 FoldMagic = 0x31464356; // "VCF1"
constexpr size_t TableEntryBytes = 12; // key offset, value offset (u32), key and value lengths (u16)

quint32 u32At(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

void put32(QByteArray &out, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

void put16(QByteArray &out, quint16 v)
{
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void putText(QByteArray &out, QStringView text)
{
    for (const QChar c : text)
        put16(out, c.unicode());
}

} // namespace

Origins identityOrigins(qsizetype length)
{
    Origins o;
    o.resize(size_t(length));
    for (size_t i = 0; i < o.size(); ++i)
        o[i] = {int(i), int(i) + 1};
    return o;
}

// Header: magic, count, longest key. Then the entries sorted by key, then a
// pool of UTF-16 units (2-aligned from the start of the table).
PhraseTable::PhraseTable(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    if (bytes.size() < 12 || u32At(p) != TableMagic)
        return;
    const quint32 count = u32At(p + 4);
    const qsizetype poolAt = 12 + qsizetype(count) * qsizetype(TableEntryBytes);
    if (poolAt > bytes.size() || (quintptr(p) & 1))
        return;
    m_count = count;
    m_maxKey = u32At(p + 8);
    m_entries = p + 12;
    m_pool = reinterpret_cast<const char16_t *>(p + poolAt);
}

QByteArray PhraseTable::build(const std::map<QString, QString> &entries)
{
    // std::map<QString> orders by UTF-16 units, as match() searches.
    QByteArray head, pool;
    quint32 maxKey = 0;
    put32(head, TableMagic);
    put32(head, quint32(entries.size()));
    put32(head, 0);
    for (const auto &[key, value] : entries) {
        Q_ASSERT(!key.isEmpty() && key.size() < 0x10000 && value.size() < 0x10000);
        put32(head, quint32(pool.size() / 2));
        putText(pool, key);
        put32(head, quint32(pool.size() / 2));
        putText(pool, value);
        put16(head, quint16(key.size()));
        put16(head, quint16(value.size()));
        maxKey = std::max(maxKey, quint32(key.size()));
    }
    const quint32 le = qToLittleEndian(maxKey);
    memcpy(head.data() + 8, &le, 4);
    return head + pool;
}

QStringView PhraseTable::key(quint32 i) const
{
    const uchar *e = m_entries + i * TableEntryBytes;
    return QStringView(m_pool + u32At(e), qFromLittleEndian<quint16>(e + 8));
}

QStringView PhraseTable::value(quint32 i) const
{
    const uchar *e = m_entries + i * TableEntryBytes;
    return QStringView(m_pool + u32At(e + 4), qFromLittleEndian<quint16>(e + 10));
}

qsizetype PhraseTable::match(QStringView text, QStringView *value) const
{
    if (!m_count || text.isEmpty())
        return 0;
    // The last key not after the text's start; if it is no prefix, any key
    // that is one is a prefix of the part they share.
    QStringView q = text.left(m_maxKey);
    while (!q.isEmpty()) {
        quint32 lo = 0, hi = m_count; // first key after q
        while (lo < hi) {
            const quint32 mid = lo + (hi - lo) / 2;
            if (key(mid).compare(q) > 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == 0)
            return 0;
        const QStringView k = key(lo - 1);
        if (q.startsWith(k)) {
            if (value)
                *value = this->value(lo - 1);
            return k.size();
        }
        qsizetype shared = 0;
        while (shared < k.size() && shared < q.size() && k[shared] == q[shared])
            ++shared;
        q = q.left(shared);
    }
    return 0;
}

QString replaceMapped(QStringView text, Origins &origins, const PhraseTable &table)
{
    Q_ASSERT(origins.size() == size_t(text.size()));
    if (table.isEmpty())
        return text.toString();
    QString out;
    out.reserve(text.size() + text.size() / 8);
    Origins next;
    next.reserve(origins.size());
    for (qsizetype at = 0; at < text.size();) {
        QStringView value;
        qsizetype taken = table.match(text.sliced(at), &value);
        if (!taken) {
            // A surrogate pair stays whole.
            taken = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            value = text.sliced(at, taken);
        }
        out += value;
        if (value.size() == taken) {
            next.insert(next.end(), origins.begin() + at, origins.begin() + at + taken);
        } else {
            const Origin whole{origins[size_t(at)].start, origins[size_t(at + taken - 1)].end};
            next.insert(next.end(), size_t(value.size()), whole);
        }
        at += taken;
    }
    origins.swap(next);
    return out;
}

void printQuotes(QString &text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case u'“':
            c = u'「';
            break;
        case u'”':
            c = u'」';
            break;
        case u'‘':
            c = u'『';
            break;
        case u'’':
            c = u'』';
            break;
        default:
            break;
        }
    }
}

// Header: magic, text length, run count; the text; the runs. A run is a
// stretch of units whose origins follow one another one for one ("step") or
// are all one stretch of the source ("whole").
QByteArray encodeEntry(const QString &text, const Origins &origins)
{
    Q_ASSERT(origins.size() == size_t(text.size()));
    struct Run
    {
        quint32 count, start, end, whole;
    };
    std::vector<Run> runs;
    for (const Origin &o : origins) {
        if (!runs.empty()) {
            Run &r = runs.back();
            if (r.whole ? (int(r.start) == o.start && int(r.end) == o.end)
                        : (o.start == int(r.start + r.count) && o.end == o.start + 1)) {
                ++r.count;
                continue;
            }
        }
        const bool whole = o.end - o.start != 1;
        runs.push_back({1, quint32(o.start), quint32(o.end), whole ? 1u : 0u});
    }
    QByteArray out;
    put32(out, EntryMagic);
    put32(out, quint32(text.size()));
    put32(out, quint32(runs.size()));
    putText(out, text);
    for (const Run &r : runs) {
        put32(out, r.count);
        put32(out, r.start);
        put32(out, r.end);
        put32(out, r.whole);
    }
    return out;
}

bool decodeEntry(QByteArrayView bytes, QString *text, Origins *origins)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    if (bytes.size() < 12 || u32At(p) != EntryMagic)
        return false;
    const quint32 length = u32At(p + 4), runs = u32At(p + 8);
    if (qsizetype(12) + qsizetype(length) * 2 + qsizetype(runs) * 16 != bytes.size())
        return false;
    const uchar *t = p + 12;
    text->resize(length);
    for (quint32 i = 0; i < length; ++i)
        (*text)[i] = QChar(qFromLittleEndian<quint16>(t + 2 * i));
    origins->clear();
    origins->reserve(length);
    const uchar *r = t + 2 * length;
    for (quint32 i = 0; i < runs; ++i, r += 16) {
        const quint32 count = u32At(r), start = u32At(r + 4), end = u32At(r + 8);
        const bool whole = u32At(r + 12) != 0;
        for (quint32 k = 0; k < count; ++k)
            origins->push_back(whole ? Origin{int(start), int(end)}
                                     : Origin{int(start + k), int(start + k + 1)});
    }
    return origins->size() == length;
}

quint64 textHash(QStringView text)
{
    quint64 h = 0xcbf29ce484222325ull; // FNV-1a
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 0x100000001b3ull;
    }
    return h;
}

QByteArray encodeIndex(const std::vector<std::pair<QString, int>> &sources)
{
    QByteArray out;
    put32(out, IndexMagic);
    put32(out, quint32(sources.size()));
    for (const auto &[source, number] : sources) {
        const quint64 h = qToLittleEndian(textHash(source));
        out.append(reinterpret_cast<const char *>(&h), 8);
        put32(out, quint32(source.size()));
        put32(out, quint32(number));
    }
    return out;
}

std::optional<int> findInIndex(QByteArrayView index, QStringView source)
{
    const auto *p = reinterpret_cast<const uchar *>(index.data());
    if (index.size() < 8 || u32At(p) != IndexMagic)
        return std::nullopt;
    const quint32 count = u32At(p + 4);
    if (index.size() != 8 + qsizetype(count) * 16)
        return std::nullopt;
    std::optional<quint64> hash; // only once some length agrees
    for (quint32 i = 0; i < count; ++i) {
        const uchar *e = p + 8 + 16 * i;
        if (u32At(e + 8) != quint32(source.size()))
            continue;
        if (!hash)
            hash = textHash(source);
        if (qFromLittleEndian<quint64>(e) == *hash)
            return int(u32At(e + 12));
    }
    return std::nullopt;
}

// Header: magic, count; then (from, to) pairs of u16 sorted by from.
CharacterFold::CharacterFold(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    if (bytes.size() < 8 || u32At(p) != FoldMagic || bytes.size() != 8 + qsizetype(u32At(p + 4)) * 4)
        return;
    m_count = u32At(p + 4);
    m_pairs = p + 8;
}

QByteArray CharacterFold::build(const std::map<char16_t, char16_t> &pairs)
{
    QByteArray out;
    put32(out, FoldMagic);
    put32(out, quint32(pairs.size()));
    for (const auto &[from, to] : pairs) {
        put16(out, from);
        put16(out, to);
    }
    return out;
}

char16_t CharacterFold::fold(char16_t c) const
{
    quint32 lo = 0, hi = m_count;
    while (lo < hi) {
        const quint32 mid = lo + (hi - lo) / 2;
        const char16_t at = qFromLittleEndian<quint16>(m_pairs + 4 * mid);
        if (at == c)
            return qFromLittleEndian<quint16>(m_pairs + 4 * mid + 2);
        if (at < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    return c;
}

} // namespace velmora::edition
