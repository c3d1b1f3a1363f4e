// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QAccessibleInterface;
class QPlainTextEdit;

namespace velmora::spokentext {

// What a screen reader is given of a reading pane's text: the text itself,
// character for character, so the caret and selections keep their offsets,
// but with the markup a listener would hear as punctuation names made
// silent. A key-point bullet ("· " after the indent) becomes an ideographic
// space; a line of only ideographic spaces (an empty indent line) becomes
// line breaks, one per character, which Orca reads as a blank line.
QString spoken(const QString &text);

// The pane's interface with the text above and Qt's own other answers
// (visual lines, caret, selections, editing).
QAccessibleInterface *createInterface(QPlainTextEdit *pane);
bool isOurs(const QAccessibleInterface *iface);

} // namespace velmora::spokentext
