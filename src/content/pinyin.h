// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "textspan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <vector>

namespace velmora::pinyin {

// The Mandarin readings of the Han characters the handbook and the window
// use, from Unihan, made into a table when the program is built.
constexpr quint16 NoEntry = 0xFFFF;
constexpr quint16 Punctuation = 0xFFFE; // or a space: titles are read across it

// The table entry of each UTF-16 unit of a text (NoEntry or Punctuation where
// the unit is not a Han character of the table), so positions are the text's own.
std::vector<quint16> entriesOf(QStringView text);
int entryCount();
// Every toneless reading of an entry (ü as v), the shown one first.
QList<QByteArray> readingsOf(quint16 entry);

// The text's reading for showing, with tones: one syllable per character,
// separated by spaces; what is not Han stays as it is.
QString readingOf(QStringView text);

// A query read as pinyin: letters only (tone marks and tone numbers dropped,
// ü as v), with the places where the user separated syllables.
class Query
{
public:
    explicit Query(QStringView text);
    // At least two letters and nothing but pinyin, spaces, apostrophes and
    // tone numbers.
    bool isValid() const { return m_valid; }
    const QByteArray &letters() const { return m_letters; }

    // Whole readings of two or more characters in a row, left to right
    // without overlap: how body text is searched.
    QList<TextSpan> findWhole(const std::vector<quint16> &entries) const;
    // The first place where the query reads as the characters' readings,
    // their initials (zh, ch and sh count as one) or a mix, the last one
    // possibly cut short: how titles and headings are searched.
    bool findLoose(const std::vector<quint16> &entries, qsizetype from, qsizetype to, TextSpan *where) const;

private:
    bool fits(QByteArrayView piece, int at) const;
    qsizetype wholeFrom(const std::vector<quint16> &entries, qsizetype i, int at, int count) const;
    qsizetype looseFrom(const std::vector<quint16> &entries, qsizetype i, qsizetype to, int at) const;

    QByteArray m_letters;
    std::vector<bool> m_break; // before letter i the user put a separator
    std::vector<char> m_starts; // per entry: one of its readings can begin the query
    bool m_valid = false;
};

} // namespace velmora::pinyin
