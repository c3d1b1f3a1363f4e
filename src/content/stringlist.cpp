#include "stringlist.h"

#include "codepage.h"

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

void StringList::setText(QStringView text)
{
    m_lines.clear();
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text = text.first(nul);

    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        m_lines.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        m_lines.append(text.sliced(start).toString());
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

QString stringReplaceAll(const QString &text, QStringView pattern, QStringView replacement)
{
    QString out = text;
    if (!pattern.isEmpty())
        out.replace(pattern.toString(), replacement.toString(), Qt::CaseSensitive);
    return out;
}

} // namespace velmora
