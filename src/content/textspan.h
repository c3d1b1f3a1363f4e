// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

namespace velmora {

// A piece of a text by position, so it can be marked where it stands.
struct TextSpan
{
    qsizetype start;
    qsizetype length;

    qsizetype end() const { return start + length; }
    bool operator==(const TextSpan &) const = default;
};

} // namespace velmora
