// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "resourcestream.h"

#include <QString>

namespace velmora {

// "Resource_" followed by the entry number (selection index + 1).
QString entryResourceName(int selectionIndex);

// How many entries the module holds: RESOURCE_1 up to the first gap.
int storedEntryCount(const Module &module = Module::program());

// Display text of the bytes of one stored text: decoded by its mark, split
// into lines and joined with CR LF, every "<br>" turned into CR LF.
QString displayTextFromBytes(QByteArrayView bytes);

// Reads the entry for a contents-list selection index afresh from the module
// and returns its display text. Throws EResNotFound when there is no entry.
QString loadEntryText(int selectionIndex, const Module &module = Module::program());

} // namespace velmora
