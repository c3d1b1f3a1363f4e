// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search.h"

#include "pinyin.h"
#include "scriptconverter.h"

#include <algorithm>

namespace velmora {

QString foldForSearch(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (const QChar qc : text) {
        char16_t c = qc.unicode();
        if (c >= 0xFF01 && c <= 0xFF5E)
            c = char16_t(c - 0xFEE0); // full-width ASCII
        else if (c == 0x3000)
            c = u' ';
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        else if (c >= 0x80 && QChar::isUpper(c))
            c = QChar::toLower(c); // other Latin letters, one unit for one
        *d++ = c;
    }
    return out;
}

QList<qsizetype> findAll(QStringView foldedText, QStringView foldedQuery)
{
    QList<qsizetype> hits;
    if (foldedQuery.isEmpty())
        return hits;
    for (qsizetype at = foldedText.indexOf(foldedQuery); at >= 0;
         at = foldedText.indexOf(foldedQuery, at + foldedQuery.size()))
        hits.append(at);
    return hits;
}

QStringList queryWords(QStringView query)
{
    QStringList words;
    QString folded = foldForSearch(query);
    for (QChar &c : folded)
        if (c.isSpace())
            c = u' ';
    for (const QStringView word : QStringView(folded).split(u' ', Qt::SkipEmptyParts))
        if (!words.contains(word))
            words.append(word.toString());
    return words;
}

namespace {

// Several forms of one query: every hit of any, the longer first where two
// start together, without overlap.
QList<TextSpan> mergedSpans(QList<TextSpan> spans)
{
    std::sort(spans.begin(), spans.end(), [](const TextSpan &a, const TextSpan &b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    QList<TextSpan> kept;
    for (const TextSpan &s : spans)
        if (kept.isEmpty() || s.start >= kept.last().start + kept.last().length)
            kept.append(s);
    return kept;
}

} // namespace

QList<TextSpan> findWords(QStringView foldedText, const QStringList &foldedWords)
{
    QList<TextSpan> spans;
    for (const QString &word : foldedWords)
        for (qsizetype at : findAll(foldedText, word))
            spans.append({at, word.size()});
    return mergedSpans(spans);
}

QString bracketWords(const QString &text, const QStringList &foldedWords, QStringView open, QStringView close)
{
    QString out;
    qsizetype at = 0;
    for (const TextSpan &s : findWords(foldForSearch(text), foldedWords)) {
        out += QStringView(text).mid(at, s.start - at);
        out += open;
        out += QStringView(text).mid(s.start, s.length);
        out += close;
        at = s.start + s.length;
    }
    out += QStringView(text).mid(at);
    return out;
}

QList<TextSpan> headingLines(QStringView text)
{
    static const QString sentence = QStringLiteral("。，；：！？、");
    // The first line is the title, which may pause on a comma (多喝水，喝对水)
    // but is never a sentence.
    static const QString sentenceEnd = QStringLiteral("。；：！？");
    QList<TextSpan> lines;
    bool first = true;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        qsizetype from = start, to = end;
        while (from < to && (text[from].isSpace() || text[from] == u'\u3000'))
            ++from;
        while (to > from && (text[to - 1].isSpace() || text[to - 1] == u'\u3000'))
            --to;
        const QStringView line = text.sliced(from, to - from);
        const QString &stops = first ? sentenceEnd : sentence;
        if (!line.isEmpty() && line.size() <= 20
            && std::none_of(line.begin(), line.end(), [&](QChar c) { return stops.contains(c); }))
            lines.append({from, to - from});
        first = first && line.isEmpty();
        start = end + 1;
    }
    return lines;
}

QString HandbookSearch::fold(QStringView text) const
{
    const QString folded = foldForSearch(text);
    return m_folder ? m_folder->foldCharacters(folded) : folded;
}

void HandbookSearch::add(int document, const QString &title, const QString &text)
{
    m_documents.append({document, title, text, fold(title), fold(text), pinyin::entriesOf(title),
                        pinyin::entriesOf(text), headingLines(text), pinyin::readingOf(title)});
}

struct HandbookSearch::Prepared
{
    QList<QStringList> words; // each word's folded forms, as typed and read as Simplified
    pinyin::Query reading; // the whole query
};

namespace {

// Latin letters with their tone marks, digits and ASCII signs: OpenCC's
// readings back to Simplified leave every one of them as it is.
bool nothingToReadBack(QStringView word)
{
    return std::all_of(word.begin(), word.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x0250 || (u >= 0x0300 && u < 0x0370);
    });
}

} // namespace

HandbookSearch::Prepared HandbookSearch::prepare(const QString &query) const
{
    Prepared prepared{{}, pinyin::Query(foldForSearch(query.trimmed()))};
    // A pinyin or Latin word skips the folder: it runs OpenCC three times a
    // word, and prepare() runs once for every result's snippet too.
    for (const QString &word : queryWords(query)) {
        const bool read = m_folder && !nothingToReadBack(word);
        prepared.words.append(read ? m_folder->queryForms(word) : QStringList{word});
    }
    return prepared;
}

namespace {

// Count without collecting positions: this runs on every keystroke.
int countHits(QStringView text, QStringView query, qsizetype *first)
{
    int n = 0;
    *first = -1;
    for (qsizetype at = text.indexOf(query); at >= 0; at = text.indexOf(query, at + query.size())) {
        if (!n)
            *first = at;
        ++n;
    }
    return n;
}

struct Snippet
{
    QString text;
    QList<TextSpan> hits;
};

// The text around a hit on one line: line breaks and runs of spaces become
// one space, with ellipses where text was cut. The hits that lie whole in it
// are carried over to its positions, whatever found them (a word, a reading,
// a heading's initials), so they can be marked where the snippet shows them.
Snippet snippetAround(const QString &text, qsizetype at, qsizetype length, int radius,
                      const QList<TextSpan> &hits)
{
    const qsizetype from = qMax<qsizetype>(0, at - radius);
    const qsizetype to = qMin<qsizetype>(text.size(), at + length + radius);
    Snippet s;
    if (from > 0)
        s.text.append(QChar(0x2026));
    // Where each character of the window went; a space folded away maps to
    // the next character kept.
    QList<qsizetype> place(to - from + 1);
    bool pendingSpace = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (c.isSpace()) {
            pendingSpace = s.text.size() > (from > 0 ? 1 : 0);
            place[i - from] = -1;
            continue;
        }
        if (pendingSpace)
            s.text.append(u' ');
        pendingSpace = false;
        place[i - from] = s.text.size();
        s.text.append(c);
    }
    const qsizetype contentEnd = s.text.size();
    // Spaces folded away take the place of what follows them.
    qsizetype next = contentEnd;
    for (qsizetype i = to - from; i >= 0; --i) {
        if (i == to - from || place[i] < 0)
            place[i] = next;
        else
            next = place[i];
    }
    if (to < text.size())
        s.text.append(QChar(0x2026));
    for (const TextSpan &h : hits) {
        if (h.start < from || h.end() > to || h.length <= 0)
            continue;
        const qsizetype start = place[h.start - from];
        // The end is just past the hit's last character kept.
        qsizetype last = h.end() - 1;
        while (last > h.start && text[last].isSpace())
            --last;
        const qsizetype end = place[last - from] + 1;
        if (end > start)
            s.hits.append({start, end - start});
    }
    return s;
}

} // namespace

QList<TextSpan> HandbookSearch::textHits(const Prepared &query, bool withWords, QStringView foldedText,
                                         const std::vector<quint16> &readings,
                                         const QList<TextSpan> &headings) const
{
    QList<TextSpan> spans;
    if (withWords)
        for (const QStringList &forms : query.words)
            for (const QString &form : forms)
                for (qsizetype at : findAll(foldedText, form))
                    spans.append({at, form.size()});
    if (query.reading.isValid()) {
        spans += query.reading.findWhole(readings);
        for (const TextSpan &h : headings) {
            TextSpan at;
            if (query.reading.findLoose(readings, h.start, h.start + h.length, &at))
                spans.append(at);
        }
    }
    const bool single = query.words.size() == 1 && query.words[0].size() == 1;
    return single && !query.reading.isValid() ? spans : mergedSpans(spans);
}

QList<TextSpan> HandbookSearch::hitsIn(QStringView text, const QString &query) const
{
    const Prepared prepared = prepare(query);
    if (prepared.words.isEmpty())
        return {};
    return textHits(prepared, true, fold(text), pinyin::entriesOf(text), headingLines(text));
}

QList<HandbookSearch::Result> HandbookSearch::find(const QString &query, int snippetRadius) const
{
    QList<Result> results;
    const Prepared prepared = prepare(query);
    if (prepared.words.isEmpty())
        return results;
    const bool plain = !prepared.reading.isValid()
        && std::all_of(prepared.words.begin(), prepared.words.end(),
                       [](const QStringList &f) { return f.size() == 1; });
    for (const Document &d : m_documents) {
        int hits = 0, inText = 0;
        bool titleHit = false, everyWord = true;
        qsizetype firstInText = -1, firstLength = 0;
        QList<TextSpan> spans; // the text's hits; for a plain query only those near the first
        if (plain) {
            // The common case stays a bare count.
            for (const QStringList &forms : prepared.words) {
                const QString &w = forms[0];
                qsizetype inTitleAt, inTextAt;
                const int inTitle = countHits(d.foldedTitle, w, &inTitleAt);
                const int wordInText = countHits(d.foldedText, w, &inTextAt);
                if (!inTitle && !wordInText) {
                    everyWord = false;
                    break;
                }
                hits += inTitle + wordInText;
                inText += wordInText;
                titleHit = titleHit || inTitle > 0;
                if (wordInText && (firstInText < 0 || inTextAt < firstInText)) {
                    firstInText = inTextAt;
                    firstLength = w.size();
                }
            }
            if (!everyWord)
                continue;
            // Only the snippet's stretch of text is searched for its marks.
            const qsizetype at = qMax<qsizetype>(0, firstInText);
            const qsizetype from = qMax<qsizetype>(0, at - 2 * snippetRadius);
            const qsizetype to = qMin<qsizetype>(d.foldedText.size(), at + firstLength + 2 * snippetRadius);
            QStringList words;
            for (const QStringList &forms : prepared.words)
                words.append(forms[0]);
            for (const TextSpan &h : findWords(QStringView(d.foldedText).sliced(from, to - from), words))
                spans.append({h.start + from, h.length});
        } else {
            // Every word in one of its forms; failing that, only pinyin of the whole query.
            int inTitle = 0;
            for (const QStringList &forms : prepared.words) {
                int wordInTitle = 0;
                bool wordInText = false;
                for (const QString &form : forms) {
                    qsizetype unused;
                    wordInTitle += countHits(d.foldedTitle, form, &unused);
                    wordInText = wordInText || d.foldedText.contains(form);
                }
                if (!wordInTitle && !wordInText) {
                    everyWord = false;
                    break;
                }
                inTitle += wordInTitle;
            }
            if (!everyWord)
                inTitle = 0;
            if (!inTitle && prepared.reading.isValid())
                inTitle = prepared.reading.findLoose(d.titleReadings, 0, d.title.size(), nullptr) ? 1 : 0;
            spans = textHits(prepared, everyWord, d.foldedText, d.textReadings, d.headings);
            if (!inTitle && spans.isEmpty())
                continue;
            hits = inTitle + int(spans.size());
            // As the text is marked when opened, with every word's hits.
            inText = everyWord
                ? int(spans.size())
                : int(textHits(prepared, true, d.foldedText, d.textReadings, d.headings).size());
            titleHit = inTitle > 0;
            if (!spans.isEmpty()) {
                firstInText = spans.first().start;
                firstLength = spans.first().length;
            }
        }
        const Snippet snippet = firstInText >= 0
            ? snippetAround(d.text, firstInText, firstLength, snippetRadius, spans)
            : snippetAround(d.text, 0, 0, snippetRadius * 2, spans);
        results.append(
            {d.number, d.title, snippet.text, snippet.hits, hits, inText, titleHit, d.titleReading});
    }
    std::stable_sort(results.begin(), results.end(), [](const Result &a, const Result &b) {
        if (a.titleHit != b.titleHit)
            return a.titleHit;
        return a.hits > b.hits;
    });
    return results;
}

} // namespace velmora
