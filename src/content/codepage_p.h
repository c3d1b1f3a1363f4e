// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What each platform provides for decodeText (codepage_icu.cpp or
// codepage_win.cpp): the Unicode forms a byte-order mark selects. Malformed
// input becomes U+FFFD, one per maximal ill-formed subpart, as ICU does.

#include <QByteArrayView>
#include <QString>

namespace velmora::unicode {

QString fromUtf8(QByteArrayView bytes);
QString fromUtf16(QByteArrayView bytes, bool bigEndian);

} // namespace velmora::unicode
