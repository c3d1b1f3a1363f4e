// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "skindata.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace velmora {

namespace {

// Narrows every selector of a skin section to where a control's own style
// sheet would reach: the controls marked with its kind (the rule's subject,
// its last compound, gets [velmoraSkin="kind"]) and what lies inside them
// (the whole selector after the mark), such as a find bar in a pane.
QString scoped(const QString &section, const QString &kind, const QString &formName)
{
    static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression leadingType(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*|^#[A-Za-z0-9_]+"));
    const QString mark = QStringLiteral("[%1=\"%2\"]").arg(QLatin1String(SkinData::kindProperty), kind);
    QString text = section;
    text.remove(comments).replace(QLatin1String("$form"), u'#' + formName);
    QString out;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'{', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open);
        if (close < 0)
            break;
        QStringList selectors;
        for (QString selector : text.mid(at, open - at).split(u',')) {
            selector = selector.trimmed();
            if (selector.isEmpty())
                continue;
            const qsizetype subject = std::max(selector.lastIndexOf(u' '), selector.lastIndexOf(u'>')) + 1;
            const auto type = leadingType.match(selector.mid(subject));
            selectors.append(mark + u' ' + selector);
            selector.insert(subject + (type.hasMatch() ? type.capturedLength() : 0), mark);
            selectors.append(selector);
        }
        out += selectors.join(QStringLiteral(", ")) + QStringLiteral(" ") + text.mid(open, close + 1 - open)
            + u'\n';
        at = close + 1;
    }
    return out;
}

} // namespace

SkinData::SkinData(QWidget *parent) : QWidget(parent)
{
    setVisible(false);
    setAttribute(Qt::WA_DontShowOnScreen);
    setFocusPolicy(Qt::NoFocus);
}

void SkinData::setActive(bool active)
{
    m_active = active;
    if (!active) {
        restore();
        return;
    }
    // Controls may still be on their way when the definition sets this, so
    // wait for the window's first polish unless it already happened.
    if (QWidget *form = window(); form && form != this && form->testAttribute(Qt::WA_WState_Polished))
        apply();
    else if (form && form != this && !m_watching) {
        form->installEventFilter(this);
        m_watching = true;
    }
}

void SkinData::setSkinStream(const QString &resourcePath)
{
    m_skinStream = resourcePath;
    m_sections.clear();
    m_kinds.clear();
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    static const QRegularExpression marker(QStringLiteral("/\\*\\s*\\[([A-Za-z0-9]+)\\]\\s*\\*/"));
    const QString sheet = QString::fromUtf8(file.readAll());
    QString kind;
    qsizetype from = 0;
    auto it = marker.globalMatch(sheet);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!kind.isEmpty())
            m_sections[kind] += sheet.mid(from, m.capturedStart() - from);
        kind = m.captured(1);
        if (!m_kinds.contains(kind))
            m_kinds.append(kind);
        from = m.capturedEnd();
    }
    if (!kind.isEmpty())
        m_sections[kind] += sheet.mid(from);
    if (m_applied)
        apply();
}

QString SkinData::kindOf(const QWidget *w)
{
    if (w->isWindow())
        return QStringLiteral("form");
    // Most specific first: a spin box's line edit is part of the spin box.
    if (qobject_cast<const QAbstractSpinBox *>(w))
        return QStringLiteral("xcSpin");
    if (qobject_cast<const QComboBox *>(w))
        return QStringLiteral("xcCombo");
    if (qobject_cast<const QCheckBox *>(w))
        return QStringLiteral("xcCheckBox");
    if (qobject_cast<const QRadioButton *>(w))
        return QStringLiteral("xcRadioButton");
    if (qobject_cast<const QPushButton *>(w))
        return QStringLiteral("xcButton");
    if (qobject_cast<const QToolButton *>(w))
        return QStringLiteral("xcSpeedButton");
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QTextEdit *>(w))
        return QStringLiteral("xcEdit");
    if (qobject_cast<const QScrollBar *>(w))
        return QStringLiteral("xcScrollbar");
    if (qobject_cast<const QSlider *>(w))
        return QStringLiteral("xcTrackBar");
    if (qobject_cast<const QProgressBar *>(w))
        return QStringLiteral("xcProgress");
    if (qobject_cast<const QTabWidget *>(w) || qobject_cast<const QTabBar *>(w))
        return QStringLiteral("xcTab");
    if (qobject_cast<const QGroupBox *>(w))
        return QStringLiteral("xcGroupBox");
    if (qobject_cast<const QStatusBar *>(w))
        return QStringLiteral("xcStatusBar");
    if (qobject_cast<const QMenuBar *>(w))
        return QStringLiteral("xcMainMenu");
    if (qobject_cast<const QMenu *>(w))
        return QStringLiteral("xcPopupMenu");
    if (qobject_cast<const QToolBar *>(w))
        return QStringLiteral("xcToolbar");
    return QString();
}

bool SkinData::wanted(const QWidget *w, QString *kind) const
{
    if (w == this)
        return false;
    const QVariant tag = w->property("tag");
    if (tag.isValid() && tag.toInt() == m_disableTag)
        return false;
    *kind = kindOf(w);
    if (kind->isEmpty() || !m_sections.contains(*kind))
        return false;
    if (*kind == u"form")
        return m_skinFormtype == u"sfMainform";
    return m_skinControls.contains(*kind);
}

void SkinData::apply()
{
    QWidget *form = window();
    if (!m_active || !form || form == this)
        return;
    // The window's own sheet, without the skin.
    const QString own = m_form == form ? m_formSheet : form->styleSheet();
    restore();
    QList<QWidget *> widgets = form->findChildren<QWidget *>();
    widgets.prepend(form);
    QSet<QString> used;
    for (QWidget *w : std::as_const(widgets)) {
        QString kind;
        if (!wanted(w, &kind))
            continue;
        w->setProperty(kindProperty, kind);
        m_marked.append(w);
        used.insert(kind);
    }
    QString sheet = own;
    for (const QString &kind : std::as_const(m_kinds))
        if (used.contains(kind))
            sheet += u'\n' + scoped(m_sections.value(kind), kind, form->objectName());
    m_form = form;
    m_formSheet = own;
    // Dropped first: a window that has a style sheet resolves every control's
    // style again when its sheet changes once one control is polished (the
    // scroll bars are, as the definition is loaded). One without hands the
    // new sheet down to the controls, to be resolved when each is polished.
    form->setStyleSheet(QString());
    form->setStyleSheet(sheet);
    m_applied = true;
}

void SkinData::restore()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_marked))
        if (widget)
            widget->setProperty(kindProperty, QVariant());
    m_marked.clear();
    // Set again, so that the controls unmarked are styled again.
    if (m_form)
        m_form->setStyleSheet(m_formSheet);
    m_form = nullptr;
    m_applied = false;
}

bool SkinData::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && watched == window()) {
        watched->removeEventFilter(this);
        m_watching = false;
        if (!m_applied)
            apply();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
