#include "statusbar.h"

namespace velmora {

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent), m_panel(new QLabel(this))
{
    m_panel->setObjectName(QStringLiteral("Panel0"));
    m_panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_panel->setIndent(4);
    connect(this, &QStatusBar::messageChanged, m_panel,
            [this](const QString &message) { m_panel->setVisible(message.isEmpty()); });
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    m_panel->setGeometry(rect());
}

} // namespace velmora
