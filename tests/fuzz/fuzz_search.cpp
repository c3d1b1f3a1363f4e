// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: the search's query path. The input is a query, a title
// and a text, separated by NUL bytes, as UTF-8; the query is searched for as
// typed, as pinyin (full readings and initials) and through the script
// folder. Checks what must hold for every input, beyond not crashing: every
// position a fold or reading gives carries over one unit for one, every hit
// lies inside its text, in order and without overlap, and a text always
// finds the query it was made of.
#include "pinyin.h"
#include "scriptconverter.h"
#include "search.h"

#include <cstdint>
#include <cstdlib>

using velmora::HandbookSearch;
using velmora::TextSpan;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkSpans(const QList<TextSpan> &spans, qsizetype size, bool disjoint)
{
    qsizetype end = 0;
    for (const TextSpan &s : spans) {
        require(s.start >= 0 && s.length > 0 && s.end() <= size);
        if (disjoint)
            require(s.start >= end);
        end = s.end();
    }
}

void checkPositionsCarryOver(const velmora::ScriptFolder &folder, const QString &text)
{
    const QString folded = velmora::foldForSearch(text);
    require(folded.size() == text.size());
    require(folder.foldCharacters(folded).size() == text.size());
    require(velmora::pinyin::entriesOf(text).size() == size_t(text.size()));
    for (const TextSpan &line : velmora::headingLines(text))
        require(line.start >= 0 && line.length > 0 && line.end() <= text.size());
}

void checkSearch(const HandbookSearch &search, const QString &query, const QString &title,
                 const QString &text)
{
    const bool hasWords = !velmora::queryWords(query).isEmpty();
    const QList<HandbookSearch::Result> results = search.find(query);
    bool foundItself = false;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const HandbookSearch::Result &r = results[i];
        require(r.document >= 1 && r.document <= 2 && r.hits > 0);
        require(!r.snippet.contains(u'\n') && !r.snippet.contains(u'\r'));
        if (i > 0) // a word in the title first, then by hits
            require(results[i - 1].titleHit > r.titleHit
                    || (results[i - 1].titleHit == r.titleHit && results[i - 1].hits >= r.hits));
        foundItself = foundItself || r.document == 2;
    }
    // The second document is the query itself: every word occurs there.
    require(foundItself == hasWords);

    const QList<TextSpan> inText = search.hitsIn(text, query);
    checkSpans(inText, text.size(), true);
    checkSpans(search.hitsIn(title, query), title.size(), true);
    const QList<TextSpan> inQuery = search.hitsIn(query, query);
    checkSpans(inQuery, query.size(), true);
    require(inQuery.isEmpty() == !hasWords);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString query = QString::fromUtf8(fields.value(0));
    const QString title = QString::fromUtf8(fields.value(1));
    const QString text = QString::fromUtf8(fields.value(2));
    // Opened once: its tables are the costly part and never change.
    static const velmora::ScriptFolder folder;

    for (const QString *s : {&query, &title, &text})
        checkPositionsCarryOver(folder, *s);

    // As pinyin on its own: readings of two or more characters, and loose
    // matches (initials, a reading cut short) within any stretch of the text.
    const velmora::pinyin::Query reading(velmora::foldForSearch(query.trimmed()));
    if (reading.isValid()) {
        const std::vector<quint16> entries = velmora::pinyin::entriesOf(text);
        checkSpans(reading.findWhole(entries), text.size(), true);
        TextSpan at{};
        const qsizetype from = text.size() / 3, to = text.size() - text.size() / 4;
        if (reading.findLoose(entries, from, to, &at))
            require(at.start >= from && at.length > 0 && at.end() <= to);
    }
    velmora::pinyin::readingOf(title);

    // The same search as typed and folded across scripts.
    HandbookSearch plain, folding;
    folding.setFolder(&folder);
    for (HandbookSearch *search : {&plain, &folding}) {
        search->add(1, title, text);
        search->add(2, QString(), query);
        checkSearch(*search, query, title, text);
    }

    // Marking the words puts brackets around hits and changes nothing else.
    QString unmarked = text;
    unmarked.remove(u'\x01').remove(u'\x02');
    QString marked = velmora::bracketWords(unmarked, velmora::queryWords(query), u"\x01", u"\x02");
    require(marked.count(u'\x01') == marked.count(u'\x02'));
    require(marked.remove(u'\x01').remove(u'\x02') == unmarked);
    return 0;
}
