// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace velmora::handbook {

inline constexpr int EntryCount = 101;
inline constexpr int MaxTitleLength = 16;

struct Section
{
    int number; // 1..11
    int headingEntry; // entry number of the heading
    int subEntryCount; // entries that follow the heading
    const char16_t *title;
};

// The eleven sections in list order.
const QList<Section> &sections();

// The section an entry belongs to (heading or sub-entry).
const Section &sectionOf(int entry);
bool isHeading(int entry);

// "一" .. "十一".
QString chineseNumeral(int n);

// The contents-list row of a heading: "■1.用排毒缔造健康".
QString headingRow(const Section &section);

// The lines of a stored text, split at "<br>" after decoding.
QStringList storedLines(const QByteArray &bytes);

struct Problem
{
    int entry; // 0 when it concerns the set as a whole
    QString rule;
    QString detail;
    QString toString() const;
};

// The handbook's form. A sub-entry's last non-blank line is its sources line;
// entry 101 alone may close with an afterword under its own heading line, the
// sources line then standing right before that heading. Cross-references in
// the running text are few; the rest are gathered in one line of titles right
// before the sources line, which does not count towards the limit.
inline constexpr QStringView SourcesPrefix = u"\u3000\u3000参考：";
inline constexpr QStringView GatheredPrefix = u"\u3000\u3000相关条目：";
inline constexpr QStringView AfterwordHeading = u"\u3000\u3000写在最后";
inline constexpr QStringView InlineReference = u"详见《";
inline constexpr int MaxInlineReferences = 5;

// No long sentence twice in one entry, nor in more than three entries. A
// sentence runs up to and including 。！？ or ；, or to the line's end, and is
// taken without the indent and a leading "· " bullet. Its length is counted
// in code points without punctuation and spaces, so the wording alone
// decides; sentences are compared without their closing mark, so "……。" and
// "……；" are the same sentence. The sources and gathered lines are lists, not
// prose, and are left out.
inline constexpr int LongSentence = 20;
inline constexpr int MaxEntriesPerSentence = 3;

// The sentences of one line, each trimmed as above and with its closing mark.
QStringList sentencesOf(QStringView line);
// Code points other than punctuation and spaces.
int sentenceLength(QStringView sentence);

// Every rule the stored texts keep: 101 texts RESOURCE_1..RESOURCE_101 and no
// other, the bytes (no mark, no control byte, valid and round-tripping code
// page 936), "<br>" as the only markup, the layouts of heading and sub-entry
// texts, and the form above. strayNames are stored names that match no entry
// number.
QList<Problem> checkTexts(const QMap<int, QByteArray> &texts, const QStringList &strayNames);

// The problems of one entry's own text: what checkTexts() reports for that
// entry, given the other texts of the set (a heading lists its sub-entries).
QList<Problem> checkEntry(int entry, const QByteArray &bytes, const QMap<int, QByteArray> &texts);

// Larger than any handbook text; the tool neither reads nor stores more.
inline constexpr qsizetype MaxTextBytes = 16 * 1024 * 1024;

// The stored form of a UTF-8 draft, the inverse of what the reader shows: an
// optional UTF-8 mark is dropped, each line ends at LF or CR LF, and the lines
// are joined with "<br>", so one line break at the very end closes the last
// line and is no mark. Control characters, '<' and '>' (a typed "<br>" too),
// characters without a code page 936 form, an empty text and one larger than
// MaxTextBytes are refused, with the line and column in *error.
std::optional<QByteArray> storedFromDraft(QByteArrayView utf8, QString *error);

// The contents-list rows against the texts: a heading row as headingRow(), a
// sub-entry row the entry's title.
QList<Problem> checkRows(const QStringList &rows, const QMap<int, QByteArray> &texts);

// The rows of the contents plan (content/contents.txt, UTF-8): one line per
// entry, its number, a tab and its row, in order; lines starting with # and
// empty lines are skipped. Stops at the first line out of step, with a reason.
QStringList contentsPlanRows(const QByteArray &planUtf8, QString *error = nullptr);

// The rows of the contents list as a window definition (Qt Designer XML)
// declares them: the item texts of the list widget named ListBox1.
QStringList contentsRowsFromUi(const QByteArray &uiXml);

} // namespace velmora::handbook
