// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What each platform provides for the program's own resources
// (resourcestream_qt.cpp or resourcestream_win.cpp).

#include "resourcestream.h"

#include <optional>

namespace velmora::image {

// Whether the module is the executable's own resource section rather than a
// root in Qt's resource tree.
bool holds(const Module &module);

// Raw bytes of a resource by its stored (upper-case ASCII) name; they stay
// valid for the process's life.
std::optional<QByteArray> find(const QString &storedName, int type);

// Stored names of every named resource of one type.
QStringList names(int type);

} // namespace velmora::image
