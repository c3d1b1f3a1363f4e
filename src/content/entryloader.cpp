// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "entryloader.h"

#include "codepage.h"

#include <QBuffer>

namespace velmora {

QString entryResourceName(int selectionIndex)
{
    // 64-bit arithmetic: the index of a list can be INT_MAX without the
    // entry number wrapping round to a negative one.
    return QStringLiteral("Resource_") + QString::number(qint64(selectionIndex) + 1);
}

int storedEntryCount(const Module &module)
{
    int n = 0;
    while (module.contains(entryResourceName(n), RT_RCDATA))
        ++n;
    return n;
}

namespace {

// What StringList::setText() and text() make of a text, every "<br>" then
// turned into CR LF, in one pass that holds no list of lines: a line ends at
// CR LF, a lone CR or a lone LF, a NUL ends the text, and every line, the last
// one too, is followed by CR LF. Linear in the text whatever it holds.
template <typename Emit> void walkDisplayText(QStringView text, Emit &&put)
{
    static constexpr char16_t Mark[] = u"<br>";
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text = text.first(nul);
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    bool lineOpen = false;
    while (p != end) {
        const char16_t c = *p;
        if (c == u'\r' || c == u'\n') {
            put(nullptr);
            p += c == u'\r' && p + 1 != end && p[1] == u'\n' ? 2 : 1;
            lineOpen = false;
            continue;
        }
        lineOpen = true;
        if (c == u'<' && end - p >= 4 && p[1] == Mark[1] && p[2] == Mark[2] && p[3] == Mark[3]) {
            put(nullptr);
            p += 4;
            continue;
        }
        put(p);
        ++p;
    }
    if (lineOpen)
        put(nullptr);
}

QString toDisplayText(QStringView text)
{
    qsizetype size = 0;
    walkDisplayText(text, [&](const char16_t *c) { size += c ? 1 : 2; });
    QString out(size, Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    walkDisplayText(text, [&](const char16_t *c) {
        if (c) {
            *to++ = *c;
        } else {
            *to++ = u'\r';
            *to++ = u'\n';
        }
    });
    return out;
}

} // namespace

QString displayTextFromBytes(QByteArrayView bytes)
{
    return toDisplayText(decodeText(bytes));
}

QString loadEntryText(int selectionIndex, const Module &module)
{
    ResourceStream stream(module, entryResourceName(selectionIndex), RT_RCDATA);
    QIODevice &device = stream.device();
    // A buffer's bytes can be decoded where they are.
    if (auto *buffer = qobject_cast<QBuffer *>(&device); buffer && buffer->isReadable()) {
        const QByteArray &data = buffer->data();
        const qsizetype from = qBound<qsizetype>(0, buffer->pos(), data.size());
        return displayTextFromBytes(QByteArrayView(data).sliced(from));
    }
    return displayTextFromBytes(device.readAll());
}

} // namespace velmora
