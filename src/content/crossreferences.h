// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// The names by which the handbook's texts refer to its entries.
class EntryTitles
{
public:
    // Row i of the contents list is entry i + 1. A heading row "■N.title" is
    // known by its row, its title and its entry's first line "第N章title".
    static EntryTitles fromContentsRows(const QStringList &rows);

    // The first entry added under a name keeps it.
    void add(const QString &name, int entry);
    // 0 when no entry has that name.
    int entryNamed(QStringView name) const;
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QHash<QString, int> m_entries;
};

// 1 to 99 in Chinese numerals, as chapter titles write them: 一, 十, 十一, 二十一.
QString chineseNumber(int n);

// A heading entry's first line: 第, a Chinese number, 章, then the title.
bool isChapterTitle(QStringView line);

enum class LineKind {
    Other, // blank lines, unindented lines
    Title, // an entry's first line: short, without final punctuation
    SubHeading, // two ideographic spaces and a short text without final punctuation
    Paragraph, // two ideographic spaces and anything longer
    ListItem, // a line of a heading entry's list of its section's entries
    KeyPoint, // two ideographic spaces, "· " and the point
};

// A key point's lead-in: the bullet and the words up to its first colon,
// when they are short ("· 温和清洁："); 0 when there is none.
qsizetype keyPointLeadLength(QStringView line);

// The kind of a line (without its line break); lineNumber counts from 0.
// In a chapter entry the short indented lines list entries, they are not
// sub-headings.
LineKind classifyLine(QStringView line, int lineNumber, bool inChapterEntry);

struct CrossReference
{
    qsizetype start; // of the title, without the 《》 around it
    qsizetype length;
    int entry; // the entry it names, from 1

    bool operator==(const CrossReference &) const = default;
};

// Every 《title》 naming an entry and, in a chapter entry, every listed line
// naming one, left to right; positions in the text given (LF or CR LF lines).
QList<CrossReference> findCrossReferences(QStringView text, const EntryTitles &titles);

// The same for one line, positions from its start.
QList<CrossReference> findCrossReferencesInLine(QStringView line, const EntryTitles &titles,
                                                bool inChapterEntry);

} // namespace velmora
