// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "contrast.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

#include <cmath>

namespace velmora {

namespace {

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double minimumContrast(int pixelSize, bool bold)
{
    return pixelSize >= 24 || (bold && pixelSize * 3 >= 56) ? 3.0 : 4.5;
}

QColor readableOn(const QColor &wanted, const QColor &background, double ratio)
{
    if (contrastRatio(wanted, background) >= ratio)
        return wanted;
    const bool lighten = relativeLuminance(background) < 0.18;
    float h, s, l, a;
    wanted.toHsl().getHslF(&h, &s, &l, &a);
    // Small steps keep the colour as near the declared one as the ratio allows.
    for (int i = 0; i <= 100; ++i) {
        l = std::clamp(lighten ? l + 0.01f : l - 0.01f, 0.0f, 1.0f);
        const QColor candidate = QColor::fromHslF(h < 0 ? 0 : h, s, l, a).toRgb();
        if (contrastRatio(candidate, background) >= ratio)
            return candidate;
    }
    return lighten ? QColor(Qt::white) : QColor(Qt::black);
}

bool wantsReadableColours(const QColor &window, const QColor &windowText)
{
    return relativeLuminance(window) < 0.18 || contrastRatio(window, windowText) >= 19.5;
}

FixedColourGuard::FixedColourGuard(QWidget *window, const QList<QLabel *> &labels)
    : QObject(window), m_window(window)
{
    for (QLabel *label : labels)
        m_labels.append({label, QColor()});
    window->installEventFilter(this);
}

bool FixedColourGuard::adjusted(const QLabel *label) const
{
    return label && !label->styleSheet().isEmpty();
}

void FixedColourGuard::update()
{
    m_scheduled = false;
    const QPalette palette = m_window->palette();
    const QColor background = palette.color(QPalette::Window);
    const bool wanted = wantsReadableColours(background, palette.color(QPalette::WindowText));
    for (Fixed &fixed : m_labels) {
        QLabel *label = fixed.label;
        if (!label)
            continue;
        if (!fixed.declared.isValid()) {
            label->ensurePolished();
            fixed.declared = label->palette().color(QPalette::WindowText);
        }
        const QFont font = label->font();
        const double ratio =
            minimumContrast(font.pixelSize(), font.bold()) + 0.1; // a little to spare for rounding
        // The label's own sheet wins over the window's rule for its colour.
        const QString sheet = wanted && contrastRatio(fixed.declared, background) < ratio
            ? QStringLiteral("color: %1;").arg(readableOn(fixed.declared, background, ratio).name())
            : QString();
        if (label->styleSheet() != sheet)
            label->setStyleSheet(sheet);
    }
}

void FixedColourGuard::schedule()
{
    // After the change has reached every control.
    if (!m_scheduled) {
        m_scheduled = true;
        QTimer::singleShot(0, this, &FixedColourGuard::update);
    }
}

void FixedColourGuard::repolish()
{
    m_repolishScheduled = false;
    QList<QWidget *> widgets = m_window->findChildren<QWidget *>();
    widgets.prepend(m_window);
    for (QWidget *w : std::as_const(widgets))
        if (!w->styleSheet().isEmpty())
            w->setStyleSheet(w->styleSheet());
    update();
}

bool FixedColourGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::ApplicationPaletteChange:
            if (!m_repolishScheduled) {
                m_repolishScheduled = true;
                QTimer::singleShot(0, this, &FixedColourGuard::repolish);
            }
            break;
        case QEvent::Polish:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            schedule();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
