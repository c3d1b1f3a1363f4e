// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "paneplace.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace velmora {

// The pane's vertical scroll bar counts lines, each block counted as one line
// until it is laid out; the document's line numbers count the same way.

int topPosition(const QPlainTextEdit *pane)
{
    const QTextDocument *doc = pane->document();
    const int top = pane->verticalScrollBar()->value();
    const QTextBlock block = doc->findBlockByLineNumber(top);
    if (!block.isValid())
        return 0;
    doc->documentLayout()->blockBoundingRect(block); // lays it out
    const QTextLayout *layout = block.layout();
    const int line = top - block.firstLineNumber();
    if (line <= 0 || line >= layout->lineCount())
        return block.position();
    return block.position() + layout->lineAt(line).textStart();
}

void scrollToTop(QPlainTextEdit *pane, int position)
{
    QTextDocument *doc = pane->document();
    const QTextBlock target = doc->findBlock(qBound(0, position, doc->characterCount() - 1));
    if (!target.isValid())
        return;
    // Only the target is laid out. The blocks above keep the line counts the
    // document holds for them, estimates or not, and the scroll bar counts
    // the same way, so the target's first line number finds the target; the
    // pane lays out the rest as it shows it.
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    layout->blockBoundingRect(target);
    // A new default font leaves the scroll range as the old font had it, and
    // the target's line could lie beyond it: the pane counts it again.
    emit layout->documentSizeChanged(layout->documentSize());
    const QTextLine line = target.layout()->lineForTextPosition(position - target.position());
    const int lineNumber = target.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
    pane->verticalScrollBar()->setValue(lineNumber);
}

} // namespace velmora
