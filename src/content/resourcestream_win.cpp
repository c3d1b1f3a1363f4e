// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows: the program's texts are RCDATA resources in the executable's own
// resource section (content/handbook.rc.in, compiled by windres). Fixture
// modules under ":/" stay in Qt's resource tree.

#include "resourcestream_p.h"

#include <windows.h>

namespace velmora {

const Module &Module::program()
{
    static const Module module{QString()};
    return module;
}

namespace image {

bool holds(const Module &module)
{
    return !module.root().startsWith(QLatin1String(":/"));
}

namespace {

// The names the loader asks for are ASCII; anything else cannot be a stored
// name, and leaving it out keeps Windows' own case folding (which reaches
// beyond ASCII) and its "#123" numeric form out of the lookup.
bool plainName(const QString &name)
{
    for (QChar c : name)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E || c == u'#')
            return false;
    return true;
}

} // namespace

std::optional<QByteArray> find(const QString &storedName, int type)
{
    if (!plainName(storedName) || type <= 0 || type > 0xFFFF)
        return std::nullopt;
    const HRSRC info =
        FindResourceW(nullptr, reinterpret_cast<LPCWSTR>(storedName.utf16()), MAKEINTRESOURCEW(type));
    if (!info)
        return std::nullopt;
    const HGLOBAL loaded = LoadResource(nullptr, info);
    const void *data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return std::nullopt;
    // A resource stays mapped with the executable; no copy is made.
    return QByteArray::fromRawData(static_cast<const char *>(data),
                                   static_cast<qsizetype>(SizeofResource(nullptr, info)));
}

namespace {

BOOL CALLBACK collectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out)
{
    if (!IS_INTRESOURCE(name))
        reinterpret_cast<QStringList *>(out)->append(QString::fromWCharArray(name));
    return TRUE;
}

} // namespace

QStringList names(int type)
{
    QStringList out;
    if (type > 0 && type <= 0xFFFF)
        EnumResourceNamesW(nullptr, MAKEINTRESOURCEW(type), collectName, reinterpret_cast<LONG_PTR>(&out));
    return out;
}

} // namespace image
} // namespace velmora
