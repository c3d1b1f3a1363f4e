// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "outline.h"

#include "accessibleroles.h"
#include "crossreferences.h"
#include "paneplace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace velmora {

QList<SubHeading> subHeadingsOf(const QTextDocument *document)
{
    QList<SubHeading> headings;
    bool chapter = false;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (block.blockNumber() == 0)
            chapter = isChapterTitle(text);
        if (classifyLine(text, block.blockNumber(), chapter) == LineKind::SubHeading)
            headings.append({block.position(), text.trimmed()});
    }
    return headings;
}

EntryOutline::EntryOutline(QWidget *window)
    : QFrame(window), m_caption(new QLabel(this)), m_list(new QListWidget(this))
{
    // A panel of the window, as the search is: Orca drops the events of a
    // frame that is never active.
    accessibleroles::setRole(this, QAccessible::Grouping);
    setObjectName(QStringLiteral("OutlinePopup"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_caption->setObjectName(QStringLiteral("OutlineCaption"));
    m_caption->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("OutlineList"));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_caption->setBuddy(m_list);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(m_caption);
    layout->addWidget(m_list);
    showOwnTexts();
    hide();
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this, &EntryOutline::choose);
    // A click elsewhere, or Tab out of the list, closes it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (isVisible() && now && !isAncestorOf(now))
            close(false);
    });
}

void EntryOutline::showOwnTexts()
{
    setAccessibleName(tr("本条小标题"));
    m_list->setAccessibleName(tr("小标题列表"));
}

void EntryOutline::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        showOwnTexts();
        if (isVisible())
            close(true); // its rows are the text of the pane as it was shown
    }
    QFrame::changeEvent(event);
}

int EntryOutline::placeOf(const QPlainTextEdit *pane)
{
    if (pane->viewport()->rect().intersects(pane->cursorRect()))
        return pane->textCursor().position();
    return topPosition(pane);
}

void EntryOutline::goTo(QPlainTextEdit *pane, const SubHeading &heading)
{
    QTextCursor at(pane->document());
    at.setPosition(heading.position);
    pane->setTextCursor(at);
    scrollToTop(pane, heading.position);
    pane->setFocus(Qt::OtherFocusReason);
}

bool EntryOutline::step(QPlainTextEdit *pane, int direction)
{
    const QList<SubHeading> headings = subHeadingsOf(pane->document());
    if (headings.isEmpty()) {
        emit notice(tr("本条没有小标题"));
        return false;
    }
    // From the start of the reader's line: a caret inside a sub-heading
    // goes on to the next one, or back to the one before.
    const int from = pane->document()->findBlock(placeOf(pane)).position();
    int to = -1;
    if (direction > 0) {
        for (int i = 0; i < headings.size() && to < 0; ++i)
            if (headings[i].position > from)
                to = i;
    } else {
        for (int i = int(headings.size()) - 1; i >= 0 && to < 0; --i)
            if (headings[i].position < from)
                to = i;
    }
    if (to < 0) {
        emit notice(direction > 0 ? tr("后面没有小标题了") : tr("前面没有小标题了"));
        return false;
    }
    goTo(pane, headings[to]);
    emit notice(tr("第 %1 个小标题，共 %2 个：%3").arg(to + 1).arg(headings.size()).arg(headings[to].text));
    return true;
}

void EntryOutline::popup(QPlainTextEdit *pane)
{
    m_headings = subHeadingsOf(pane->document());
    if (m_headings.isEmpty()) {
        if (isVisible())
            close(true);
        emit notice(tr("本条没有小标题"));
        return;
    }
    m_pane = pane;
    const QString title = pane->document()->firstBlock().text().trimmed();
    m_caption->setText(tr("%1：%n 个小标题", nullptr, int(m_headings.size())).arg(title));
    m_list->setAccessibleDescription(m_caption->text());
    m_list->clear();
    const int from = pane->document()->findBlock(placeOf(pane)).position();
    int current = 0;
    for (int i = 0; i < m_headings.size(); ++i) {
        m_list->addItem(m_headings[i].text);
        if (m_headings[i].position <= from)
            current = i;
    }

    // Over the right part of the pane, clear of its scroll bar; as tall as
    // the rows need, and no taller than the pane.
    QWidget *window = parentWidget();
    const QRect paneRect(pane->mapTo(window, QPoint(0, 0)), pane->size());
    const int width = qMin(300, paneRect.width() - 16);
    layout()->activate();
    const int row = qMax(m_list->sizeHintForRow(0), 1);
    const QMargins margins = layout()->contentsMargins();
    const int wanted = margins.top() + margins.bottom() + m_caption->heightForWidth(width - 16) + 6
        + row * int(m_headings.size()) + 2 * m_list->frameWidth() + 2 * frameWidth();
    const int height = qMin(wanted, paneRect.height() - 16);
    const int scrollBar = pane->verticalScrollBar()->isVisible() ? pane->verticalScrollBar()->width() : 0;
    setGeometry(paneRect.right() - scrollBar - 8 - width, paneRect.top() + 8, width, height);
    raise();
    show();
    m_list->setFocus(Qt::OtherFocusReason);
    m_list->setCurrentRow(current);
    m_list->scrollToItem(m_list->currentItem());
}

void EntryOutline::choose()
{
    const int row = m_list->currentRow();
    QPlainTextEdit *pane = m_pane;
    if (row < 0 || row >= m_headings.size() || !pane)
        return;
    const SubHeading heading = m_headings[row];
    const int count = int(m_headings.size());
    // The pane takes the focus before the panel hides, which would pass it on.
    goTo(pane, heading);
    hide();
    emit notice(tr("第 %1 个小标题，共 %2 个：%3").arg(row + 1).arg(count).arg(heading.text));
}

void EntryOutline::close(bool backToPane)
{
    QPlainTextEdit *pane = m_pane;
    if (backToPane && pane)
        pane->setFocus(Qt::OtherFocusReason);
    hide();
    m_list->clear();
    m_headings.clear();
}

bool EntryOutline::eventFilter(QObject *watched, QEvent *event)
{
    // Esc is the panel's even while reading aloud, whose stop key it is.
    if (watched == m_list && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            close(true);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace velmora
