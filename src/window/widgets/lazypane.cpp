// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lazypane.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>

namespace velmora {

namespace {

// Every reader of a block's lines asks for its bounding rectangle first;
// until released it has none, and nothing is shaped.
class HeldLayout : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    bool held = true;

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        if (held)
            return {};
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }
};

HeldLayout *heldLayout(const QPlainTextEdit *pane)
{
    return dynamic_cast<HeldLayout *>(pane->document()->documentLayout());
}

} // namespace

LazyPane::LazyPane(QWidget *parent) : QPlainTextEdit(parent)
{
    auto *doc = new QTextDocument(this);
    doc->setDocumentLayout(new HeldLayout(doc));
    doc->setDefaultFont(font());
    setDocument(doc);
}

bool LazyPane::laidOut() const
{
    const HeldLayout *layout = heldLayout(this);
    return !layout || !layout->held;
}

void LazyPane::release()
{
    HeldLayout *layout = heldLayout(this);
    if (!layout || !layout->held)
        return;
    layout->held = false;
    // Lines, scroll range and the caret as if laid out all along.
    layout->requestUpdate();
    emit layout->documentSizeChanged(layout->documentSize());
    viewport()->update();
}

void LazyPane::showEvent(QShowEvent *event)
{
    release();
    QPlainTextEdit::showEvent(event);
}

} // namespace velmora
