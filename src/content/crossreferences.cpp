// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crossreferences.h"

namespace velmora {

namespace {

constexpr QChar ideographicSpace(0x3000);
const QStringView indent = u"\u3000\u3000";

int headingNumber(QStringView row, QStringView *title)
{
    // "■N.title"
    if (!row.startsWith(u'■'))
        return 0;
    qsizetype i = 1;
    int n = 0;
    while (i < row.size() && row[i].isDigit() && n < 1000)
        n = n * 10 + row[i++].digitValue();
    if (i == 1 || i >= row.size() || row[i] != u'.')
        return 0;
    *title = row.mid(i + 1);
    return n;
}

bool isChineseDigit(QChar c)
{
    return QStringView(u"一二三四五六七八九十百零〇两").contains(c);
}

} // namespace

EntryTitles EntryTitles::fromContentsRows(const QStringList &rows)
{
    EntryTitles titles;
    for (int i = 0; i < rows.size(); ++i)
        titles.add(rows[i], i + 1);
    for (int i = 0; i < rows.size(); ++i) {
        QStringView title;
        const int n = headingNumber(rows[i], &title);
        if (n > 0 && !title.isEmpty()) {
            titles.add(title.toString(), i + 1);
            titles.add(QStringLiteral("第") + chineseNumber(n) + QStringLiteral("章") + title.toString(),
                       i + 1);
        }
    }
    return titles;
}

void EntryTitles::add(const QString &name, int entry)
{
    if (!name.isEmpty() && !m_entries.contains(name))
        m_entries.insert(name, entry);
}

int EntryTitles::entryNamed(QStringView name) const
{
    return m_entries.value(name.toString(), 0);
}

QString chineseNumber(int n)
{
    static const QStringView digits = u"零一二三四五六七八九";
    if (n <= 0 || n > 99)
        return QString::number(n);
    const int tens = n / 10, ones = n % 10;
    QString s;
    if (tens > 1)
        s += digits[tens];
    if (tens > 0)
        s += u'十';
    if (ones > 0)
        s += digits[ones];
    return s;
}

bool isChapterTitle(QStringView line)
{
    if (!line.startsWith(u'第'))
        return false;
    qsizetype i = 1;
    while (i < line.size() && isChineseDigit(line[i]))
        ++i;
    return i > 1 && i < line.size() - 1 && line[i] == u'章';
}

LineKind classifyLine(QStringView line, int lineNumber, bool inChapterEntry)
{
    if (lineNumber == 0) {
        const QStringView title = line.trimmed();
        return !title.isEmpty() && title.size() <= 24 && !title.back().isPunct() ? LineKind::Title
                                                                                 : LineKind::Other;
    }
    if (!line.startsWith(indent))
        return LineKind::Other;
    const QStringView rest = line.mid(indent.size());
    if (rest.isEmpty() || rest.front().isSpace())
        return LineKind::Other;
    if (rest.startsWith(u"· "))
        return LineKind::KeyPoint;
    if (rest.size() <= 14 && !rest.back().isPunct())
        return inChapterEntry ? LineKind::ListItem : LineKind::SubHeading;
    return LineKind::Paragraph;
}

qsizetype keyPointLeadLength(QStringView line)
{
    if (!line.startsWith(u"\u3000\u3000· "))
        return 0;
    const qsizetype colon = line.indexOf(u'：');
    return colon > 4 && colon <= 4 + 12 ? colon + 1 : 0;
}

QList<CrossReference> findCrossReferencesInLine(QStringView line, const EntryTitles &titles,
                                                bool inChapterEntry)
{
    QList<CrossReference> refs;
    if (titles.isEmpty())
        return refs;
    if (inChapterEntry && line.startsWith(indent)) {
        const QStringView rest = line.mid(indent.size());
        if (const int entry = titles.entryNamed(rest))
            refs.append({indent.size(), rest.size(), entry});
    }
    for (qsizetype open = line.indexOf(u'《'); open >= 0; open = line.indexOf(u'《', open + 1)) {
        const qsizetype close = line.indexOf(u'》', open + 1);
        if (close < 0)
            break;
        const QStringView name = line.mid(open + 1, close - open - 1);
        // A 《 inside the brackets starts another try: "《《皮肤》".
        if (name.contains(u'《'))
            continue;
        if (const int entry = titles.entryNamed(name))
            refs.append({open + 1, name.size(), entry});
        open = close;
    }
    return refs;
}

QList<CrossReference> findCrossReferences(QStringView text, const EntryTitles &titles)
{
    QList<CrossReference> refs;
    bool chapter = false;
    qsizetype start = 0;
    for (int lineNumber = 0; start <= text.size(); ++lineNumber) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (lineNumber == 0)
            chapter = isChapterTitle(line);
        for (CrossReference r : findCrossReferencesInLine(line, titles, chapter)) {
            r.start += start;
            refs.append(r);
        }
        start = end + 1;
    }
    return refs;
}

} // namespace velmora
