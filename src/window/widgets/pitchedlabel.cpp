// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pitchedlabel.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace velmora {

PitchedLabel::PitchedLabel(QWidget *parent) : QLabel(parent)
{
}

int PitchedLabel::pitch() const
{
    return int(std::ceil(QFontInfo(font()).pixelSize() * LinePitch));
}

int PitchedLabel::layOut(int width, QList<QTextLayout *> *layouts) const
{
    const int step = pitch();
    int lines = 0;
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    for (const QString &paragraph : text().split(u'\n')) {
        auto *layout = new QTextLayout(paragraph, font());
        layout->setTextOption(option);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // The baseline four fifths down the pitch, as fixed line heights
            // in Qt's rich text have it: ideographs sit inside the pitch.
            line.setPosition(QPointF(0, lines * step + step * 0.8 - line.ascent()));
            ++lines;
        }
        layout->endLayout();
        if (layouts)
            layouts->append(layout);
        else
            delete layout;
    }
    return lines * step;
}

int PitchedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return layOut(width - m.left() - m.right(), nullptr) + m.top() + m.bottom();
}

QSize PitchedLabel::sizeHint() const
{
    const int width = wordWrap() && this->width() > 0 ? this->width() : QLabel::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize PitchedLabel::minimumSizeHint() const
{
    return sizeHint();
}

void PitchedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event); // the frame and background, as the style has them
    QPainter painter(this);
    const QRect area = contentsRect();
    QList<QTextLayout *> layouts;
    layOut(area.width(), &layouts);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    for (QTextLayout *layout : std::as_const(layouts)) {
        layout->draw(&painter, area.topLeft());
        delete layout;
    }
}

} // namespace velmora
