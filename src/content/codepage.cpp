// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "codepage.h"

#include "codepage_p.h"

#include <initializer_list>

namespace velmora {

QString decodeText(QByteArrayView bytes)
{
    const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : mark)
            if (static_cast<unsigned char>(bytes[i++]) != b)
                return false;
        return true;
    };
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return unicode::fromUtf8(bytes.sliced(3));
    if (startsWith({0xFF, 0xFE}))
        return unicode::fromUtf16(bytes.sliced(2), false);
    if (startsWith({0xFE, 0xFF}))
        return unicode::fromUtf16(bytes.sliced(2), true);
    return cp936::decode(bytes);
}

} // namespace velmora
