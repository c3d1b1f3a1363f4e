#pragma once

#include <QList>
#include <QString>

namespace velmora {

// Text folded for matching, one UTF-16 unit for one, so positions carry over:
// full-width ASCII forms and the ideographic space become their half-width
// forms, and Latin letters lower case.
QString foldForSearch(QStringView text);

// Every position where the folded query occurs in the folded text, left to
// right without overlap.
QList<qsizetype> findAll(QStringView foldedText, QStringView foldedQuery);

// A whole-handbook search over texts held in memory.
class HandbookSearch
{
public:
    struct Result
    {
        int document;     // the number it was added with
        QString title;
        QString snippet;  // a short excerpt around the first hit, on one line
        int hits;         // occurrences in title and text
        bool titleHit;
    };

    void add(int document, const QString &title, const QString &text);
    int size() const { return int(m_documents.size()); }

    // Documents holding the query, best first: title hits, then by number of
    // hits, then in the order they were added. An empty query finds nothing.
    QList<Result> find(const QString &query, int snippetRadius = 18) const;

private:
    struct Document
    {
        int number;
        QString title;
        QString text;
        QString foldedTitle;
        QString foldedText;
    };
    QList<Document> m_documents;
};

} // namespace velmora
