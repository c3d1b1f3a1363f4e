// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <vector>

// The Traditional editions' stored form, written at build time by
// velmora-editions and read by the reader: both sides use this code, so what
// the build checked is what the reader does. All numbers little-endian.
namespace velmora::edition {

// Where one UTF-16 unit of a converted text came from in its source.
struct Origin
{
    int start, end;
    bool operator==(const Origin &) const = default;
};
using Origins = std::vector<Origin>;

// Every unit from itself.
Origins identityOrigins(qsizetype length);

// A sorted table of replacements, matched longest first, read in place from
// its bytes (a resource needs no copy).
class PhraseTable
{
public:
    PhraseTable() = default;
    // Empty when the bytes are not a table.
    explicit PhraseTable(QByteArrayView bytes);
    static QByteArray build(const std::map<QString, QString> &entries);

    bool isEmpty() const { return m_count == 0; }
    int size() const { return int(m_count); }
    // Length of the longest key the text starts with (0: none), and its value.
    qsizetype match(QStringView text, QStringView *value) const;
    QStringView key(quint32 i) const;
    QStringView value(quint32 i) const;

private:
    const uchar *m_entries = nullptr;
    const char16_t *m_pool = nullptr;
    quint32 m_count = 0, m_maxKey = 0;
};

// Left to right, each longest match replaced. A replacement of the same
// length keeps every unit's origin; one of another length covers the whole
// stretch it replaced. origins holds the text's and becomes the result's.
QString replaceMapped(QStringView text, Origins &origins, const PhraseTable &table);
// Quotation marks as Taiwan and Hong Kong print them: “…” 「…」, ‘…’ 『…』.
void printQuotes(QString &text);

// One converted entry: its text and where every unit came from.
QByteArray encodeEntry(const QString &text, const Origins &origins);
bool decodeEntry(QByteArrayView bytes, QString *text, Origins *origins);

// Which stored entry a source text is: by its length and a 64-bit hash.
quint64 textHash(QStringView text);
QByteArray encodeIndex(const std::vector<std::pair<QString, int>> &sources);
std::optional<int> findInIndex(QByteArrayView index, QStringView source);

// One unit for one: Traditional and variant characters to Simplified.
class CharacterFold
{
public:
    CharacterFold() = default;
    explicit CharacterFold(QByteArrayView bytes);
    static QByteArray build(const std::map<char16_t, char16_t> &pairs);
    bool isEmpty() const { return m_count == 0; }
    char16_t fold(char16_t c) const;

private:
    const uchar *m_pairs = nullptr;
    quint32 m_count = 0;
};

} // namespace velmora::edition
