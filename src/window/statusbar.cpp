#include "statusbar.h"

namespace velmora {

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent), m_panel(new QLabel(this))
{
    m_panel->setObjectName(QStringLiteral("Panel0"));
    addWidget(m_panel, 1);
}

} // namespace velmora
