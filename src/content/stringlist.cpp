#include "stringlist.h"

#include "codepage.h"

#include <algorithm>

namespace velmora {

void StringList::loadFromStream(QIODevice &stream)
{
    const QByteArray bytes = stream.readAll();
    loadFromBytes(bytes);
}

void StringList::loadFromBytes(QByteArrayView bytes)
{
    setText(decodeText(bytes));
}

void StringList::setText(QString text)
{
    m_lines.clear();
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);

    // Stored texts hold no break at all: keep the whole text as the one line
    // without copying it.
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    const auto first = std::find_if(text.cbegin(), text.cend(), isBreak);
    if (first == text.cend()) {
        if (!text.isEmpty())
            m_lines.append(std::move(text));
        return;
    }

    const QStringView view(text);
    qsizetype start = 0;
    const qsizetype n = view.size();
    for (qsizetype i = first - text.cbegin(); i < n; ++i) {
        const QChar c = view[i];
        if (!isBreak(c))
            continue;
        m_lines.append(view.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && view[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        m_lines.append(view.sliced(start).toString());
}

QString StringList::text() const
{
    qsizetype size = 0;
    for (const QString &line : m_lines)
        size += line.size() + 2;
    QString out;
    out.reserve(size);
    for (const QString &line : m_lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

QString stringReplaceAll(QString text, const QString &pattern, const QString &replacement)
{
    if (!pattern.isEmpty())
        text.replace(pattern, replacement, Qt::CaseSensitive);
    return text;
}

} // namespace velmora
