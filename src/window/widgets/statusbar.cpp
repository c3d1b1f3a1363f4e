// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "statusbar.h"

#include "accessibleroles.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace velmora {

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent), m_panel(new QLabel(this)), m_message(new QLabel(this))
{
    // Before anything asks for the label's interface.
    accessibleroles::makeNotification(m_message);
    m_panel->setObjectName(QStringLiteral("Panel0"));
    m_message->setObjectName(QStringLiteral("StatusMessage"));
    for (QLabel *label : {m_panel, m_message}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setIndent(4);
    }
    m_message->hide();
    // Messages shown one after another at once (a hit counter, then the
    // entry it is in) are announced once, as the last of them.
    m_announce.setSingleShot(true);
    m_announce.setInterval(0);
    connect(&m_announce, &QTimer::timeout, this,
            [this] { accessibleroles::announce(m_message, currentMessage()); });
    connect(this, &QStatusBar::messageChanged, this, [this](const QString &message) {
        m_panel->setVisible(message.isEmpty());
        m_message->setText(message);
        m_message->setVisible(!message.isEmpty());
        m_announce.start();
    });
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    m_panel->setGeometry(rect());
    m_message->setGeometry(rect());
}

void StatusBar::paintEvent(QPaintEvent *)
{
    // The bar's own background only: the message label draws the message.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
}

} // namespace velmora
