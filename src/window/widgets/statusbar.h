// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace velmora {

// A status bar with one text panel. The panel is the last one, so it reaches
// the right edge whatever width it is declared with. It covers the whole bar
// rather than sitting in QStatusBar's layout, which keeps a few pixels above
// its items and would clip a tall CJK line in a 19-pixel bar; a temporary
// message hides it while shown. The message is a label of its own, in the
// same place, exposed as a notification: Orca speaks each message as it
// appears, and "where am I" finds it in the status bar.
class StatusBar : public QStatusBar
{
    Q_OBJECT
    Q_PROPERTY(QString panelText READ panelText WRITE setPanelText)
    Q_PROPERTY(int panelWidth READ panelWidth WRITE setPanelWidth)

public:
    explicit StatusBar(QWidget *parent = nullptr);

    QString panelText() const { return m_panel->text(); }
    void setPanelText(const QString &text) { m_panel->setText(text); }
    int panelWidth() const { return m_panel->minimumWidth(); }
    void setPanelWidth(int width) { m_panel->setMinimumWidth(width); }

    QLabel *panel() const { return m_panel; }
    QLabel *messageLabel() const { return m_message; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_panel;
    QLabel *m_message;
    QTimer m_announce;
};

} // namespace velmora
