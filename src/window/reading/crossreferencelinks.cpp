// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crossreferencelinks.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace velmora {

CrossReferenceLinks::CrossReferenceLinks(QPlainTextEdit *pane)
    : QObject(pane), m_pane(pane), m_description(pane->accessibleDescription())
{
    pane->installEventFilter(this);
    m_viewport = pane->viewport();
    pane->viewport()->installEventFilter(this);
    pane->viewport()->setMouseTracking(true);
    connect(pane->document(), &QTextDocument::contentsChanged, this, [this] { m_stale = true; });
    connect(pane, &QPlainTextEdit::selectionChanged, this, &CrossReferenceLinks::describeSelection);
    connect(pane, &QPlainTextEdit::cursorPositionChanged, this, &CrossReferenceLinks::describeSelection);
}

void CrossReferenceLinks::setTitles(const EntryTitles &titles)
{
    m_titles = titles;
    m_stale = true;
}

const QList<CrossReference> &CrossReferenceLinks::links() const
{
    if (m_stale) {
        m_links = findCrossReferences(m_pane->toPlainText(), m_titles);
        m_stale = false;
    }
    return m_links;
}

std::optional<CrossReference> CrossReferenceLinks::linkAt(const QPoint &pos) const
{
    const QTextCursor nearest = m_pane->cursorForPosition(pos);
    const QRect caret = m_pane->cursorRect(nearest);
    if (pos.y() < caret.top() || pos.y() > caret.bottom())
        return std::nullopt; // between lines or below the text
    // The character under the point: left or right of the nearest caret.
    const int at = nearest.position() - (pos.x() < caret.x() ? 1 : 0);
    for (const CrossReference &r : links()) {
        if (at < r.start || at >= r.start + r.length)
            continue;
        // Past the end of a line the nearest caret is the line's end.
        QTextCursor after(m_pane->document());
        after.setPosition(at + 1);
        QTextCursor before(m_pane->document());
        before.setPosition(at);
        const QRect left = m_pane->cursorRect(before), right = m_pane->cursorRect(after);
        const int end = right.top() == left.top() ? right.x() : left.x() + left.height();
        if (pos.x() >= left.x() && pos.x() <= end)
            return r;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<CrossReference> CrossReferenceLinks::selectedLink() const
{
    const QTextCursor c = m_pane->textCursor();
    if (!c.hasSelection())
        return std::nullopt;
    for (const CrossReference &r : links())
        if (c.selectionStart() == r.start && c.selectionEnd() == r.start + r.length)
            return r;
    return std::nullopt;
}

bool CrossReferenceLinks::selectNext(bool forward)
{
    QTextCursor c = m_pane->textCursor();
    // A caret out of view (the reader scrolled, or came back to a place in
    // the entry) counts from the lines shown: the first or last one in view.
    const QRect view = m_pane->viewport()->rect();
    if (!view.intersects(m_pane->cursorRect(c))) {
        c = m_pane->cursorForPosition(forward ? view.topLeft() : view.bottomRight());
        c.movePosition(forward ? QTextCursor::StartOfLine : QTextCursor::EndOfLine);
    }
    const QList<CrossReference> &all = links();
    const CrossReference *to = nullptr;
    if (forward) {
        for (const CrossReference &r : all)
            if (r.start >= c.selectionEnd() && !(c.hasSelection() && r.start == c.selectionStart())) {
                to = &r;
                break;
            }
    } else {
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->start + it->length <= c.selectionStart()) {
                to = &*it;
                break;
            }
    }
    if (!to)
        return false;
    QTextCursor select(m_pane->document());
    select.setPosition(int(to->start));
    select.setPosition(int(to->start + to->length), QTextCursor::KeepAnchor);
    m_pane->setTextCursor(select);
    showWhole(int(to->start), int(to->start + to->length));
    emit selected(select.selectedText());
    return true;
}

// Both ends of a link in view: one that wraps onto the next line shows that
// line whole too (the pane's own scrolling stops at a line cut by the edge),
// and one that starts above the view shows its start.
void CrossReferenceLinks::showWhole(int start, int end)
{
    m_pane->ensureCursorVisible(); // the caret, where the link ends
    QScrollBar *bar = m_pane->verticalScrollBar();
    const int height = m_pane->viewport()->height();
    const auto lineOf = [this](int position) {
        QTextCursor at(m_pane->document());
        at.setPosition(position);
        return m_pane->cursorRect(at);
    };
    // One line at a time, as the scroll bar counts; a link is never taller than the pane.
    for (int guard = 0; guard < 8 && lineOf(end).bottom() >= height && bar->value() < bar->maximum();
         ++guard) {
        const int before = lineOf(start).top();
        bar->setValue(bar->value() + 1);
        if (lineOf(start).top() < 0) { // the start would go: it matters more
            if (before >= 0)
                bar->setValue(bar->value() - 1);
            break;
        }
    }
    for (int guard = 0; guard < 8 && lineOf(start).top() < 0 && bar->value() > bar->minimum(); ++guard)
        bar->setValue(bar->value() - 1);
}

void CrossReferenceLinks::describeSelection()
{
    const auto link = selectedLink();
    QString description = m_description;
    if (link) {
        const QString summary = m_summary ? m_summary(link->entry) : QString();
        description = summary.isEmpty()
            ? tr("链接：%1，按 Enter 打开").arg(m_pane->textCursor().selectedText())
            : tr("链接：%1，按 Enter 打开。%2").arg(m_pane->textCursor().selectedText(), summary);
    }
    if (m_pane->accessibleDescription() == description)
        return;
    m_pane->setAccessibleDescription(description);
    // Screen readers hear of it: not every Qt version sends this itself.
    QAccessibleEvent changed(m_pane, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

bool CrossReferenceLinks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pane && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Tab && mods == Qt::NoModifier) || key->key() == Qt::Key_Backtab
            || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier))
            return selectNext(key->key() == Qt::Key_Tab && mods == Qt::NoModifier);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            if (const auto link = selectedLink()) {
                emit opened(link->entry);
                return true;
            }
        }
        return false;
    }
    // Compared with the viewport kept at the start: while the pane is being
    // destroyed it is no longer a scroll area to ask.
    if (watched != m_viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool over = mouse->buttons() == Qt::NoButton && linkAt(mouse->position().toPoint()).has_value();
        if (over != m_overLink) {
            m_overLink = over;
            m_pane->viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::IBeamCursor);
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed.reset();
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier)
            m_pressed = linkAt(mouse->position().toPoint());
        // A press on a link is the link's: it neither moves the caret nor starts a selection.
        return m_pressed.has_value();
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed || mouse->button() != Qt::LeftButton)
            break;
        const auto pressed = *m_pressed;
        m_pressed.reset();
        const auto released = linkAt(mouse->position().toPoint());
        if (released && *released == pressed)
            emit opened(pressed.entry);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
