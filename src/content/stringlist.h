// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace velmora {

// An ordered list of text lines, loaded from a byte stream and read back as
// one text with CR LF after every line.
class StringList
{
public:
    void clear() { m_lines.clear(); }

    // Reads every byte from the stream's position to its end, decodes it by its
    // byte-order mark and replaces the lines with the result.
    void loadFromStream(QIODevice &stream);
    void loadFromBytes(QByteArrayView bytes);

    // Replaces the lines with those of a text: a line ends at CR LF, a lone CR
    // or a lone LF; a NUL ends the text; a break at the very end makes no
    // empty last line.
    void setText(QString text);

    // Every line followed by CR LF, the last one too; no lines give "".
    QString text() const;
    // The same text, leaving the list empty; saves copying a long single line.
    QString takeText();

    const QStringList &lines() const noexcept { return m_lines; }

private:
    QStringList m_lines;
};

// Every occurrence of the pattern, case-sensitively, left to right without overlap.
QString stringReplaceAll(QString text, const QString &pattern, const QString &replacement);

} // namespace velmora
