// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linkpreview.h"

#include "accessibleroles.h"
#include "crossreferencelinks.h"
#include "exceptions.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QStringView indent = u"\u3000\u3000";
const QStringView bullet = u"· ";

QString cut(QStringView text, int most)
{
    return text.size() <= most ? text.toString() : text.left(most).toString() + QStringLiteral("…");
}

} // namespace

LinkPreview::LinkPreview(CrossReferenceLinks *links, QPlainTextEdit *pane, QWidget *window,
                         std::function<QString(int)> entryText, std::function<QString(const QString &)> shown)
    : QFrame(window),
      m_links(links),
      m_pane(pane),
      m_viewport(pane->viewport()),
      m_entryText(std::move(entryText)),
      m_shownText(std::move(shown)),
      m_title(new QLabel(this)),
      m_points(new QLabel(this))
{
    // Heard as a tooltip when it shows; it never takes the focus or the mouse.
    accessibleroles::setRole(this, QAccessible::ToolTip);
    setObjectName(QStringLiteral("LinkPreview"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Bold by markup: the skin's style sheet sets the labels' fonts.
    m_title->setTextFormat(Qt::RichText);
    m_title->setWordWrap(true);
    m_points->setWordWrap(true);
    m_points->setTextFormat(Qt::RichText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_points);
    hide();

    m_delay.setSingleShot(true);
    m_delay.setInterval(Delay);
    connect(&m_delay, &QTimer::timeout, this, &LinkPreview::showPending);
    pane->installEventFilter(this);
    m_viewport->installEventFilter(this);
    // A shown preview no longer sits by its link once the text moves; one
    // still waiting is placed when it shows (Tab scrolls a link into view).
    connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (isVisible())
            dismiss();
    });
    connect(pane->document(), &QTextDocument::contentsChanged, this, &LinkPreview::dismiss);
    // Tab selects a link; a caret moved off it takes its preview away.
    connect(pane, &QPlainTextEdit::selectionChanged, this, [this] {
        if (const auto link = m_links->selectedLink(); link && m_pane->hasFocus())
            schedule(*link, Source::Keyboard);
        else if (m_source == Source::Keyboard)
            dismiss();
    });
}

LinkPreview::Summary LinkPreview::summarise(QStringView text)
{
    Summary s;
    bool chapter = false;
    QStringList listed;
    QString paragraph;
    int number = 0;
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (number == 0)
            chapter = isChapterTitle(line);
        const LineKind kind = classifyLine(line, number++, chapter);
        if (kind == LineKind::Title) {
            s.title = line.trimmed().toString();
        } else if (kind == LineKind::KeyPoint) {
            if (s.points.size() < MostPoints)
                s.points.append(line.mid(indent.size() + bullet.size()).trimmed().toString());
        } else if (!s.points.isEmpty() && !line.trimmed().isEmpty()) {
            break; // only the first run of key points
        } else if (kind == LineKind::ListItem) {
            listed.append(line.trimmed().toString());
        } else if (kind == LineKind::Paragraph && paragraph.isEmpty()) {
            paragraph = line.trimmed().toString();
        }
    }
    if (s.points.isEmpty())
        s.lead = listed.isEmpty() ? cut(paragraph, 80) : cut(listed.join(QStringLiteral("、")), 80);
    return s;
}

LinkPreview::Summary LinkPreview::summaryOf(int entry) const
{
    QString text;
    try {
        text = m_entryText(entry);
    } catch (const Exception &) {
        return {}; // an entry that cannot be read has nothing to preview
    }
    // Cut before converting: the key points come first, and a long entry's
    // whole text is not needed for them.
    Summary s = summarise(text);
    s.title = m_shownText(s.title);
    for (QString &point : s.points)
        point = m_shownText(point);
    s.lead = m_shownText(s.lead);
    return s;
}

QString LinkPreview::spokenSummary(int entry) const
{
    const Summary s = summaryOf(entry);
    if (s.title.isEmpty())
        return {};
    QStringList parts{s.title};
    if (!s.points.isEmpty())
        parts.append(s.points.join(u' '));
    else if (!s.lead.isEmpty())
        parts.append(s.lead);
    return parts.join(QStringLiteral("："));
}

void LinkPreview::schedule(const CrossReference &link, Source source)
{
    if ((isVisible() && m_shown == link) || (m_delay.isActive() && m_pending == link)) {
        m_source = source;
        return;
    }
    hide();
    m_shown.reset();
    m_pending = link;
    m_source = source;
    // Filters installed later run first: a find bar opened since would take
    // the Esc that belongs to the preview in front of it.
    m_pane->removeEventFilter(this);
    m_pane->installEventFilter(this);
    m_delay.start();
}

void LinkPreview::dismiss()
{
    m_delay.stop();
    m_pending.reset();
    m_shown.reset();
    hide();
}

void LinkPreview::showPending()
{
    if (!m_pending || !m_pane->isVisible())
        return;
    const CrossReference link = *m_pending;
    m_pending.reset();
    if (m_source == Source::Keyboard && m_links->selectedLink() != link)
        return;
    const Summary s = summaryOf(link.entry);
    if (s.title.isEmpty())
        return;
    m_title->setText(QStringLiteral("<b>%1</b>").arg(s.title.toHtmlEscaped()));
    // Each point's wrapped lines start past its bullet; its lead-in in bold,
    // as the pane sets them.
    const int hang = m_points->fontMetrics().horizontalAdvance(bullet.toString());
    QString html;
    for (const QString &point : s.points) {
        const QString full = QStringLiteral("\u3000\u3000· ") + point;
        const qsizetype lead = qMax<qsizetype>(0, keyPointLeadLength(full) - indent.size() - bullet.size());
        html +=
            QStringLiteral("<p style=\"margin:0px; margin-left:%1px; text-indent:-%1px\">· <b>%2</b>%3</p>")
                .arg(hang)
                .arg(point.left(lead).toHtmlEscaped(), point.mid(lead).toHtmlEscaped());
    }
    if (s.points.isEmpty())
        html = s.lead.toHtmlEscaped();
    m_points->setText(html);
    m_points->setVisible(!html.isEmpty());
    setAccessibleName(s.title);
    setAccessibleDescription(s.points.isEmpty() ? s.lead : s.points.join(u' '));

    // Under the link's line, or above it where the window ends; never past
    // the window's sides.
    QWidget *window = parentWidget();
    QTextCursor start(m_pane->document());
    start.setPosition(int(link.start));
    QTextCursor end(m_pane->document());
    end.setPosition(int(link.start + link.length));
    const QRect first = m_pane->cursorRect(start), last = m_pane->cursorRect(end);
    if (!m_viewport->rect().intersects(first))
        return;
    const QPoint topLeft = m_viewport->mapTo(window, QPoint(first.left(), first.top()));
    const QPoint bottom = m_viewport->mapTo(window, QPoint(last.left(), last.bottom()));
    const int width = qMin(420, window->width() - 16);
    const int height = layout()->totalHeightForWidth(width);
    int y = bottom.y() + 6;
    if (y + height > window->height() - 4)
        y = qMax(4, topLeft.y() - 6 - height);
    const int x = qBound(4, topLeft.x(), window->width() - width - 4);
    setGeometry(x, y, width, height);
    m_shown = link;
    raise();
    show();
}

bool LinkPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pane) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            // Esc closes the preview before anything else takes it.
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier
                && (isVisible() || m_pending)) {
                event->accept();
                if (event->type() == QEvent::KeyPress)
                    dismiss();
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            if (m_source == Source::Keyboard)
                dismiss();
            break;
        case QEvent::Hide:
            dismiss();
            break;
        default:
            break;
        }
        return QFrame::eventFilter(watched, event);
    }
    // Compared with the viewport kept at the start, as the links do.
    if (watched != m_viewport)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto link =
            mouse->buttons() == Qt::NoButton ? m_links->linkAt(mouse->position().toPoint()) : std::nullopt;
        if (link)
            schedule(*link, Source::Pointer);
        else if (m_source == Source::Pointer || !m_links->selectedLink())
            dismiss();
        break;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        if (m_source == Source::Pointer || event->type() != QEvent::Leave)
            dismiss();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace velmora
