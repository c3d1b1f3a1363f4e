// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "accessibleroles.h"

#include "spokentext.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVariant>

namespace velmora::accessibleroles {

namespace {

constexpr char RoleProperty[] = "velmoraAccessibleRole";
constexpr char SpokenTextProperty[] = "velmoraSpokenText";

class RoleAccessible : public QAccessibleWidget
{
public:
    RoleAccessible(QWidget *w, QAccessible::Role role) : QAccessibleWidget(w, role) { }

    QString text(QAccessible::Text t) const override
    {
        // A window is named by its title, as window managers show it.
        if (t == QAccessible::Name && role() == QAccessible::Window && !widget()->windowTitle().isEmpty())
            return widget()->windowTitle();
        // A notification says what it shows.
        if (t == QAccessible::Name && role() == QAccessible::Notification)
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Only for the class itself: its base classes' names come later and
    // must not replace another interface.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (object->property(SpokenTextProperty).toBool())
        if (auto *pane = qobject_cast<QPlainTextEdit *>(object))
            return spokentext::createInterface(pane);
    const QVariant role = object->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new RoleAccessible(static_cast<QWidget *>(object), QAccessible::Role(role.toInt()));
}

} // namespace

void install()
{
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed)
}

void setRole(QWidget *widget, QAccessible::Role role)
{
    widget->setProperty(RoleProperty, int(role));
}

void makeNotification(QLabel *label)
{
    setRole(label, QAccessible::Notification);
}

void announce(QLabel *label, const QString &text)
{
    label->setText(text);
    // Hidden and shown again: Orca reads a notification as it is shown.
    label->hide();
    if (!text.isEmpty())
        label->show();
}

void makeSpokenText(QPlainTextEdit *pane)
{
    pane->setProperty(SpokenTextProperty, true);
    // The definition's own settings may have made Qt's interface already:
    // dropped, so the next one asked for is this one.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(pane);
    if (made && !spokentext::isOurs(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace velmora::accessibleroles
