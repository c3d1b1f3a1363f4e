// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "panezoom.h"

#include "paneplace.h"

#include <QPlainTextEdit>
#include <QWheelEvent>

namespace velmora {

PaneZoom::PaneZoom(QPlainTextEdit *pane) : QObject(pane), m_pane(pane)
{
    pane->viewport()->installEventFilter(this);
}

void PaneZoom::zoomBy(int steps)
{
    if (m_declaredPixels == 0)
        m_declaredPixels = m_pane->font().pixelSize();
    m_percent = steps == 0 ? 100 : qBound(Min, m_percent + steps * Step, Max);
    // The pane's own font comes from the window's style sheet, which would
    // win over a font set here; its document's font is what is drawn.
    QFont font = m_pane->font();
    font.setPixelSize(qMax(1, (m_declaredPixels * m_percent + 50) / 100));
    // The line that was first in view stays first: the reader keeps the place.
    // Zoomed again without scrolling, the place is still the first one, so
    // steps in and out do not drift.
    const int top = topPosition(m_pane);
    if (top != m_lastTop)
        m_place = top;
    m_pane->document()->setDefaultFont(font);
    scrollToTop(m_pane, m_place);
    m_lastTop = topPosition(m_pane);
    emit zoomed(m_percent);
}

bool PaneZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta != 0)
                emit wheelStepRequested(delta > 0 ? 1 : -1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
