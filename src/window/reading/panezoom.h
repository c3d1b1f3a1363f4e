// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QPlainTextEdit;

namespace velmora {

// The zoom of one text pane, in percent of the size its definition gives it.
// Ctrl+wheel over the pane asks for a step; the owner decides and applies it
// through zoomBy(), so keys, wheel and menus go one way.
class PaneZoom : public QObject
{
    Q_OBJECT

public:
    static constexpr int Min = 50;
    static constexpr int Max = 300;
    static constexpr int Step = 10;

    explicit PaneZoom(QPlainTextEdit *pane);

    int percent() const { return m_percent; }
    // steps 0 goes back to the declared size. The first line in view stays first.
    void zoomBy(int steps);

signals:
    void wheelStepRequested(int steps);
    void zoomed(int percent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_pane;
    int m_declaredPixels = 0; // read when first zoomed: the definition's size
    int m_percent = 100;
    int m_place = 0; // where the reader was when zooming began
    int m_lastTop = -1; // the top as the last zoom left it
};

} // namespace velmora
