#include "statusbar.h"

#include "accessibleroles.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace velmora {

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent), m_panel(new QLabel(this)), m_message(new QLabel(this))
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
    connect(this, &QStatusBar::messageChanged, this, [this](const QString &message) {
        m_panel->setVisible(message.isEmpty());
        accessibleroles::announce(m_message, message);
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
