#include "findbar.h"

#include "accessibleroles.h"
#include "hitmarker.h"
#include "paneplace.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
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

    connect(m_field, &QLineEdit::textChanged, this, &FindBar::search);
    connect(previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next, &QToolButton::clicked, this, [this] { step(1); });
    connect(closer, &QToolButton::clicked, this, &FindBar::dismiss);
    m_field->installEventFilter(this);
    pane->installEventFilter(this);
}

void FindBar::showOwnTexts()
{
    setAccessibleName(tr("在本条中查找"));
    m_field->setPlaceholderText(tr("在本条中查找"));
    m_field->setAccessibleName(tr("查找内容"));
    const std::pair<QToolButton *, QString> tips[] = {
        {m_previous, tr("上一处（Shift+Enter）")}, {m_next, tr("下一处（Enter）")}, {m_closer, tr("关闭（Esc）")}};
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

void FindBar::open()
{
    m_from = topPosition(m_pane);
    place();
    raise();
    show();
    // Focused before the text is selected, so Orca hears of the focus first.
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
    emit opened();
    if (!m_field->text().isEmpty())
        search();
}

void FindBar::dismiss()
{
    hide();
    m_pane->setFocus(Qt::OtherFocusReason);
}

void FindBar::search()
{
    if (m_field->text().trimmed().isEmpty())
        m_hits->clear();
    else
        m_hits->mark(m_field->text(), m_from);
}

void FindBar::step(int direction)
{
    // New text since the last search (another entry) is searched afresh.
    if (m_hits->hits().isEmpty())
        search();
    else
        m_hits->step(direction);
}

void FindBar::place()
{
    // Over the top right corner of the text, clear of the scroll bar.
    const QRect area = m_pane->viewport()->geometry();
    const int w = qMin(300, area.width() - 16);
    const int h = sizeHint().height();
    setGeometry(area.right() - w - 8, area.top() + 6, w, h);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pane && event->type() == QEvent::Resize)
        place();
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

} // namespace velmora
