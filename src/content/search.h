// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "textspan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

// Text folded for matching, one UTF-16 unit for one, so positions carry over:
// full-width ASCII forms and the ideographic space become their half-width
// forms, and Latin letters lower case.
QString foldForSearch(QStringView text);

// Every position where the folded query occurs in the folded text, left to
// right without overlap.
QList<qsizetype> findAll(QStringView foldedText, QStringView foldedQuery);

class ScriptFolder;

// The words of a query, folded: separated by spaces (any width), each once.
QStringList queryWords(QStringView query);

// Every occurrence of any of the folded words in the folded text, left to
// right without overlap; where two words start at one place the longer wins.
QList<TextSpan> findWords(QStringView foldedText, const QStringList &foldedWords);

// The text with every occurrence of the words (matched as the search folds)
// put between open and close.
QString bracketWords(const QString &text, const QStringList &foldedWords, QStringView open,
                     QStringView close);

// The heading lines of a text: short lines without sentence punctuation, such
// as an entry's title (the first line, which may hold a comma), its section
// headings and the timetable's title and times; each span leaves out the
// line's indent.
QList<TextSpan> headingLines(QStringView text);

// A whole-handbook search over texts held in memory. A query matches as it
// is typed, in Simplified or Traditional (with a folder), or as pinyin: full
// readings with or without tones and spaces, or initials, find titles and
// headings; full readings of two or more characters find body text. Words
// separated by spaces must each occur; pinyin is read from the whole query.
class HandbookSearch
{
public:
    struct Result
    {
        int document; // the number it was added with
        QString title;
        QString snippet; // a short excerpt around the first hit in the text, on one line
        QList<TextSpan> snippetHits; // every hit that lies whole in the snippet, in its positions
        int hits; // occurrences in title and text
        int textHits; // occurrences in the text, as hitsIn() marks them there
        bool titleHit;
        QString reading; // the title's pinyin, with tones
    };

    // Folds Traditional queries and texts towards Simplified; set before the
    // first add(). Without one, queries match as typed.
    void setFolder(const ScriptFolder *folder) { m_folder = folder; }

    void add(int document, const QString &title, const QString &text);
    int size() const { return int(m_documents.size()); }

    // Documents holding every word of the query, in title or text and in any
    // order, or reading as the whole query's pinyin, best first: a word in the title, then by number of hits,
    // then in the order they were added. An empty query finds nothing.
    QList<Result> find(const QString &query, int snippetRadius = 18) const;

    // Every hit of the query in a text, matched as find() matches document
    // texts: left to right, without overlap.
    QList<TextSpan> hitsIn(QStringView text, const QString &query) const;

private:
    struct Document
    {
        int number;
        QString title;
        QString text;
        QString foldedTitle;
        QString foldedText;
        std::vector<quint16> titleReadings;
        std::vector<quint16> textReadings;
        QList<TextSpan> headings;
        QString titleReading;
    };
    struct Prepared;
    QString fold(QStringView text) const;
    Prepared prepare(const QString &query) const;
    QList<TextSpan> textHits(const Prepared &query, bool withWords, QStringView foldedText,
                             const std::vector<quint16> &readings, const QList<TextSpan> &headings) const;

    const ScriptFolder *m_folder = nullptr;
    QList<Document> m_documents;
};

} // namespace velmora
