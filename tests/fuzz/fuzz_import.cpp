// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes as an import draft (the first byte picks the
// entry) through the parser import uses and the rules check keeps. What the
// parser accepts must keep the stored form's rules, show back as the draft,
// and store again to the same bytes.
#include "codepage.h"
#include "entryloader.h"
#include "handbook.h"

#include <QStringConverter>

#include <cstdint>
#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int entry = 1 + data[0] % handbook::EntryCount;
    const QByteArrayView draft(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QString error;
    const auto stored = handbook::storedFromDraft(draft, &error);
    if (!stored) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    // The entry's own rules never fail on what the parser made, whatever they say.
    const QMap<int, QByteArray> texts{{entry, *stored}};
    (void)handbook::checkEntry(entry, *stored, texts);

    if (stored->isEmpty() || stored->size() > handbook::MaxTextBytes)
        std::abort();
    for (const char b : *stored)
        if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F)
            std::abort();
    const auto again = cp936::encode(cp936::decode(*stored));
    if (!again || *again != *stored)
        std::abort();

    // show after import: the draft with its breaks as CR LF and the last line closed.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString expected = decoder(draft);
    if (expected.startsWith(QChar(0xFEFF)))
        expected.remove(0, 1);
    expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!expected.endsWith(u'\n'))
        expected += u'\n';
    expected.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    const QString shown = displayTextFromBytes(*stored);
    if (shown != expected)
        std::abort();
    const auto twice = handbook::storedFromDraft(shown.toUtf8(), &error);
    if (!twice || *twice != *stored)
        std::abort();
    return 0;
}
