// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Linux: the program's texts are compiled into Qt's resource tree
// (content/CMakeLists.txt).

#include "resourcestream_p.h"

namespace velmora {

const Module &Module::program()
{
    static const Module module(QStringLiteral(":/velmora/rcdata"));
    return module;
}

namespace image {

bool holds(const Module &)
{
    return false;
}

std::optional<QByteArray> find(const QString &, int)
{
    return std::nullopt;
}

QStringList names(int)
{
    return {};
}

} // namespace image
} // namespace velmora
