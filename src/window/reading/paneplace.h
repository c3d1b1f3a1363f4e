// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QPlainTextEdit;

namespace velmora {

// The reader's place in a pane: the position of the first character of the
// first line in view. A place survives a new layout (zoom, another width),
// where a scroll bar value, counted in lines, would not.
int topPosition(const QPlainTextEdit *pane);

// Scrolls the line holding the position to the top of the pane (as far as
// the end of the text allows).
void scrollToTop(QPlainTextEdit *pane, int position);

} // namespace velmora
