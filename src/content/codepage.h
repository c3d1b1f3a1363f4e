// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// The code page the handbook is stored in (936, Simplified Chinese) and the
// default for text without a byte-order mark.
namespace cp936 {

// Decodes code page 936 bytes; a sequence without a mapping becomes the
// converter's substitution character. Never fails.
QString decode(QByteArrayView bytes);

struct Unmappable
{
    qsizetype index; // position in the UTF-16 text of the first character without a 936 form
};

// Encodes text to code page 936, or names the first character that has no form.
std::optional<QByteArray> encode(QStringView text, Unmappable *where = nullptr);

} // namespace cp936

// Decodes a whole text by its byte-order mark: EF BB BF is UTF-8, FF FE UTF-16
// little-endian, FE FF UTF-16 big-endian (the mark dropped); anything else,
// including a text shorter than a mark, is code page 936.
QString decodeText(QByteArrayView bytes);

} // namespace velmora
