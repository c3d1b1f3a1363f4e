// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes through the same conversion the reading pane
// gets (mark choice, decoding, lines, NUL, "<br>"). Checks what must hold for
// every input, beyond not crashing.
#include "entryloader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = velmora::displayTextFromBytes(bytes);
    // Every non-empty result ends with a line break, holds no NUL, no "<br>"
    // and no lone CR or LF: breaks come only as CR LF.
    if (!text.isEmpty() && !text.endsWith(QLatin1String("\r\n")))
        std::abort();
    if (text.contains(QChar(u'\0')) || text.contains(QLatin1String("<br>")))
        std::abort();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))
            std::abort();
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            std::abort();
    }
    return 0;
}
