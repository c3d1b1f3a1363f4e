// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "findbar.h"

#include "accessibleroles.h"
#include "hitmarker.h"
#include "paneplace.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

namespace velmora {

FindBar::FindBar(QPlainTextEdit *pane, HitMarker *hits)
    : QFrame(pane), m_pane(pane), m_hits(hits), m_field(new QLineEdit(this))
{
    // A tool bar of the window, not a frame: Orca takes a frame for a window
    // of its own and, as it is never active, drops what happens in it.
    accessibleroles::setRole(this, QAccessible::ToolBar);
    setObjectName(QStringLiteral("FindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_field->setObjectName(QStringLiteral("FindField"));
    m_field->setClearButtonEnabled(true);

    const auto button = [this](const QString &text) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus); // the keys do the same; the field keeps the focus
        b->setAutoRaise(true);
        return b;
    };
    QToolButton *previous = m_previous = button(QStringLiteral("▲"));
    QToolButton *next = m_next = button(QStringLiteral("▼"));
    QToolButton *closer = m_closer = button(QStringLiteral("×"));
    showOwnTexts();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(2);
    layout->addWidget(m_field, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(closer);
    hide();

    connect(m_field, &QLineEdit::textChanged, this, [this] { search(); });
    connect(previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next, &QToolButton::clicked, this, [this] { step(1); });
    connect(closer, &QToolButton::clicked, this, &FindBar::dismiss);
    m_field->installEventFilter(this);
    pane->installEventFilter(this);
    // A new text (another entry, another script) is searched afresh once it
    // is in place, from where the reader then is; an edit of the reader's own
    // is searched again without moving the caret.
    connect(pane->document(), &QTextDocument::contentsChange, this, [this](int at, int removed, int added) {
        if (removed == 0 && added == 0)
            return;
        if (at == 0 && added >= m_pane->document()->characterCount() - 1)
            m_newText = true;
        if (!isOpen() || m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &FindBar::searchAgain, Qt::QueuedConnection);
    });
}

namespace {

// The strip the bar takes above the text is the pane's own margin, so the
// text is laid out below it, never under it. QAbstractScrollArea keeps the
// setter for its subclasses; its member pointer is taken through one.
struct MarginAccess : QPlainTextEdit
{
    using QAbstractScrollArea::setViewportMargins;
};

constexpr int Gap = 3;

} // namespace

void FindBar::showOwnTexts()
{
    setAccessibleName(tr("在本条中查找"));
    m_field->setPlaceholderText(tr("在本条中查找"));
    m_field->setAccessibleName(tr("查找内容"));
    const std::pair<QToolButton *, QString> tips[] = {{m_previous, tr("上一处（Shift+Enter）")},
                                                      {m_next, tr("下一处（Enter）")},
                                                      {m_closer, tr("关闭（Esc）")}};
    for (const auto &[b, tip] : tips) {
        b->setToolTip(tip);
        b->setAccessibleName(tip);
    }
}

void FindBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        showOwnTexts();
    QFrame::changeEvent(event);
}

void FindBar::reveal()
{
    m_from = topPosition(m_pane);
    reserveStrip(true);
    raise();
    show();
}

void FindBar::open()
{
    reveal();
    // Focused before the text is selected, so Orca hears of the focus first.
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
    emit opened();
    if (!m_field->text().isEmpty())
        search();
}

void FindBar::showQuery(const QString &query)
{
    {
        const QSignalBlocker quiet(m_field);
        m_field->setText(query);
    }
    reveal();
    emit opened();
    search();
}

void FindBar::dismiss()
{
    hide();
    reserveStrip(false);
    m_hits->clear();
    m_pane->setFocus(Qt::OtherFocusReason);
}

void FindBar::search(bool follow)
{
    m_searched = m_pane->toPlainText();
    if (m_field->text().trimmed().isEmpty())
        m_hits->clear();
    else
        m_hits->mark(m_field->text(), m_from, follow);
}

void FindBar::searchAgain()
{
    m_pending = false;
    const bool newText = std::exchange(m_newText, false);
    if (!isOpen() || m_field->text().trimmed().isEmpty())
        return;
    // Marks already standing for this very text stay as they are.
    if (!m_hits->hits().isEmpty() && m_pane->toPlainText() == m_searched)
        return;
    if (newText) {
        m_from = topPosition(m_pane);
        search();
    } else {
        m_from = m_pane->textCursor().position();
        search(false);
    }
}

void FindBar::step(int direction)
{
    if (!isOpen()) {
        if (m_field->text().trimmed().isEmpty())
            return;
        reveal();
        emit opened();
        search();
        if (direction < 0)
            m_hits->step(-1);
        return;
    }
    // New text since the last search is searched afresh.
    if (m_hits->hits().isEmpty())
        search();
    else
        m_hits->step(direction);
}

void FindBar::reserveStrip(bool reserve)
{
    const int strip = reserve ? sizeHint().height() + 2 * Gap : 0;
    void (QAbstractScrollArea::*setMargins)(int, int, int, int) = &MarginAccess::setViewportMargins;
    (m_pane->*setMargins)(0, strip, 0, 0);
    if (reserve)
        place();
}

void FindBar::place()
{
    // In the strip above the text, at its right, clear of the scroll bar.
    const QRect text = m_pane->viewport()->geometry();
    const int w = qMin(300, text.width() - 16);
    const int h = sizeHint().height();
    setGeometry(text.right() - w - 8, text.top() - h - Gap, w, h);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pane && event->type() == QEvent::Resize && isOpen())
        place();
    if (watched == m_pane && event->type() == QEvent::KeyPress && isOpen()
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        dismiss();
        return true;
    }
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            dismiss();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            step(key->modifiers() & Qt::ShiftModifier ? -1 : 1);
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

FindBars::FindBars(QStatusBar *status, QObject *parent) : QObject(parent), m_status(status)
{
}

void FindBars::addPane(QPlainTextEdit *pane, HitMarker *hits)
{
    m_panes.append({pane, hits, nullptr, false});
    pane->installEventFilter(this);
    // The first counter in a new text (another entry) names it.
    connect(pane->document(), &QTextDocument::contentsChange, this, [this, pane](int at, int, int added) {
        if (at == 0 && added >= pane->document()->characterCount() - 1)
            paneRecord(pane)->fresh = true;
    });
    connect(hits, &HitMarker::moved, this, [this, hits] { showCounter(hits); });
    connect(hits, &HitMarker::marked, this, [this, hits](int count) {
        paneRecord(hits->pane())->fresh = false;
        if (count == 0 && hits->pane()->isVisible()) {
            dropCounter(m_counting);
            m_status->showMessage(tr("没有找到"), 3000);
        }
    });
    connect(hits, &HitMarker::cleared, this, [this, hits] { dropCounter(hits); });
}

FindBars::Pane *FindBars::paneRecord(const QPlainTextEdit *pane)
{
    for (Pane &p : m_panes)
        if (p.pane == pane)
            return &p;
    return nullptr;
}

FindBar *FindBars::barOf(QPlainTextEdit *pane)
{
    Pane *p = paneRecord(pane);
    if (!p)
        return nullptr;
    if (!p->bar)
        p->bar = new FindBar(pane, p->hits);
    return p->bar;
}

FindBar *FindBars::existingBarOf(const QPlainTextEdit *pane) const
{
    for (const Pane &p : m_panes)
        if (p.pane == pane)
            return p.bar;
    return nullptr;
}

void FindBars::step(QPlainTextEdit *pane, int direction)
{
    if (FindBar *bar = existingBarOf(pane))
        bar->step(direction);
}

void FindBars::showCounter(HitMarker *hits)
{
    // A pane on a page not shown (a new script re-marks it too) says nothing.
    if (!hits->pane()->isVisible() || hits->current() < 0)
        return;
    m_counting = hits;
    m_counter = tr("第 %1 处，共 %2 处").arg(hits->current() + 1).arg(hits->hits().size());
    Pane *p = paneRecord(hits->pane());
    if (p->fresh)
        m_counter = tr("%1：%2").arg(p->pane->document()->firstBlock().text().trimmed(), m_counter);
    p->fresh = false;
    m_status->showMessage(m_counter);
}

void FindBars::dropCounter(HitMarker *hits)
{
    if (!hits || hits != m_counting)
        return;
    // Only the counter itself: a message shown since then stays.
    if (m_status->currentMessage() == m_counter)
        m_status->clearMessage();
    m_counting = nullptr;
}

bool FindBars::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide || event->type() == QEvent::Show)
        for (const Pane &p : std::as_const(m_panes))
            if (p.pane == watched) {
                if (event->type() == QEvent::Hide)
                    dropCounter(p.hits);
                else if (p.bar && p.bar->isOpen() && !p.hits->hits().isEmpty())
                    showCounter(p.hits);
            }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
