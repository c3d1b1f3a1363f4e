// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stringlist.h"

#include "codepage.h"

#include <QBuffer>

namespace velmora {

void StringList::loadFromStream(QIODevice &stream)
{
    // A buffer's bytes can be decoded where they are.
    if (auto *buffer = qobject_cast<QBuffer *>(&stream); buffer && buffer->isReadable()) {
        const QByteArray &data = buffer->data();
        const qsizetype from = qBound<qsizetype>(0, buffer->pos(), data.size());
        buffer->seek(data.size());
        loadFromBytes(QByteArrayView(data).sliced(from));
        return;
    }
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
    // One pass finds the first NUL, CR or LF; stored texts have none, and then
    // the whole text is the one line, kept without a copy.
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    const char16_t *p = begin;
    while (p != end && (*p > u'\r' || (*p != u'\0' && *p != u'\r' && *p != u'\n')))
        ++p;
    if (p == end) {
        if (!text.isEmpty())
            m_lines.append(std::move(text));
        return;
    }

    qsizetype n = text.size();
    const qsizetype nul = text.indexOf(QChar(u'\0'), p - begin);
    if (nul >= 0)
        n = nul;
    const QStringView view = QStringView(text).first(n);
    qsizetype start = 0;
    for (qsizetype i = p - begin; i < n; ++i) {
        const QChar c = view[i];
        if (c != u'\r' && c != u'\n')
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

QString StringList::takeText()
{
    if (m_lines.size() != 1) {
        QString joined = text();
        m_lines.clear();
        return joined;
    }
    QString out = std::move(m_lines.first());
    m_lines.clear();
    out += QLatin1String("\r\n");
    return out;
}

QString stringReplaceAll(QString text, const QString &pattern, const QString &replacement)
{
    if (!pattern.isEmpty())
        text.replace(pattern, replacement, Qt::CaseSensitive);
    return text;
}

} // namespace velmora
