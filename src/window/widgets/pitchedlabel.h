// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>

class QTextLayout;

namespace velmora {

// Wrapped static text whose lines keep one pitch, 1.2 times the font's
// size, whatever face the system gives: a face with tall line boxes (Noto
// Sans CJK's are nearly 1.5) would otherwise need more lines than the fixed
// layout has. The text itself, and what screen readers get, is the QLabel's.
class PitchedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PitchedLabel(QWidget *parent = nullptr);

    static constexpr qreal LinePitch = 1.2; // in font sizes

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The distance from one line's top to the next, in pixels.
    int pitch() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out at the width; returns the height it takes.
    int layOut(int width, QList<QTextLayout *> *layouts) const;
};

} // namespace velmora
