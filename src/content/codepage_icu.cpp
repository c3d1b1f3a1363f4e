// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Linux: conversions through ICU.

#include "codepage.h"
#include "codepage_p.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <stdexcept>

namespace velmora {
namespace {

struct ConverterCloser
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's windows-936-2000 table is the one Windows uses for code page 936: the
// user-defined area maps to private-use characters (AA B1 -> U+E010) and 0x80
// to the euro sign. A converter is cheap to open and keeps no state between
// texts, so each call opens its own.
Converter openConverter(const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status) || !converter)
        throw std::runtime_error(std::string("ICU converter not available: ") + name);
    return converter;
}

QString toUnicode(const char *converterName, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    Converter converter = openConverter(converterName);
    // No encoding here yields more UTF-16 units than it has bytes, plus one
    // for a trailing incomplete sequence's substitution.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    UChar *target = reinterpret_cast<UChar *>(out.data());
    UChar *const targetStart = target;
    const char *source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, targetStart + out.size(), &source, bytes.data() + bytes.size(),
                   nullptr, /*flush=*/true, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU conversion failed: ") + u_errorName(status));
    out.truncate(target - targetStart);
    return out;
}

} // namespace

namespace cp936 {

QString decode(QByteArrayView bytes)
{
    return toUnicode("windows-936-2000", bytes);
}

std::optional<QByteArray> encode(QStringView text, Unmappable *where)
{
    Converter converter = openConverter("windows-936-2000");
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QByteArray out(text.size() * 2 + 8, Qt::Uninitialized);
    char *target = out.data();
    const UChar *source = reinterpret_cast<const UChar *>(text.utf16());
    const UChar *const sourceStart = source;
    ucnv_fromUnicode(converter.get(), &target, out.data() + out.size(), &source, sourceStart + text.size(),
                     nullptr, /*flush=*/true, &status);
    if (U_FAILURE(status)) {
        if (where) {
            // ICU stops just past the offending unit(s); step back over them.
            UChar invalid[4];
            int8_t len = sizeof invalid / sizeof invalid[0];
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidUChars(converter.get(), invalid, &len, &ignored);
            where->index = (source - sourceStart) - (U_SUCCESS(ignored) ? len : 0);
        }
        return std::nullopt;
    }
    out.truncate(target - out.data());
    // ICU drops default-ignorable characters it cannot map (U+200B, U+FEFF,
    // variation selectors) instead of stopping; refuse them as Windows does.
    const QString back = decode(out);
    if (back != text) {
        if (where) {
            qsizetype i = 0;
            while (i < back.size() && i < text.size() && back[i] == text[i])
                ++i;
            where->index = i;
        }
        return std::nullopt;
    }
    return out;
}

} // namespace cp936

namespace unicode {

QString fromUtf8(QByteArrayView bytes)
{
    return toUnicode("UTF-8", bytes);
}

QString fromUtf16(QByteArrayView bytes, bool bigEndian)
{
    return toUnicode(bigEndian ? "UTF-16BE" : "UTF-16LE", bytes);
}

} // namespace unicode
} // namespace velmora
