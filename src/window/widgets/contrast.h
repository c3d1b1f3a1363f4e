// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace velmora {

// WCAG 2 relative luminance (0 black .. 1 white) and contrast ratio (1 .. 21).
double relativeLuminance(const QColor &color);
double contrastRatio(const QColor &a, const QColor &b);
// AA: 4.5:1 for text, 3:1 for large text (24 px, or 18.66 px bold).
double minimumContrast(int pixelSize, bool bold);
// The same hue made lighter or darker until it reaches the ratio on the
// background; the colour itself when it already does.
QColor readableOn(const QColor &wanted, const QColor &background, double ratio);
// A dark palette (window background darker than mid grey), or a high-contrast
// one (black on white, white on black).
bool wantsReadableColours(const QColor &window, const QColor &windowText);

// Keeps the window's fixed text colours where they are readable and swaps in
// a readable shade of the same hue only under a dark or high-contrast palette.
// When the desktop's palette changes while the window is open, the style
// sheets that name palette colours are resolved again (Qt resolves them only
// when a sheet is set), and the fixed colours checked again.
class FixedColourGuard : public QObject
{
    Q_OBJECT

public:
    FixedColourGuard(QWidget *window, const QList<QLabel *> &labels);

    // Re-checks now; done by itself after a palette change.
    void update();
    bool adjusted(const QLabel *label) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    void repolish();

    struct Fixed
    {
        QPointer<QLabel> label;
        QColor declared; // from the window's style sheet, read before any change
    };
    QWidget *m_window;
    QList<Fixed> m_labels;
    bool m_scheduled = false;
    bool m_repolishScheduled = false;
};

} // namespace velmora
