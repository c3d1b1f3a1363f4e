// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace velmora {

// Restyles the window it sits on, and the standard controls of the kinds it
// is told to, from a skin kept in the program's resources. It is declared in
// the window definition like any control but is never shown.
//
// A skin is a Qt style sheet in sections, each opened by a line
// "/* [kind] */": "form" for the window itself and the control kinds
// (xcButton, xcEdit, xcTab, ...). A control whose "tag" property equals
// disableTag is left as it is.
//
// The skin joins the window's own style sheet: each control it restyles is
// marked with its kind (kindProperty), and each section's rules are narrowed
// to the controls so marked and what lies inside them, as a sheet of the
// control's own would reach. The window applies it once its controls are
// made, before any is polished; otherwise it applies itself at the window's
// first polish. A sheet per control, set after that polish, made Qt resolve
// every control's style again.
class SkinData : public QWidget
{
    Q_OBJECT
    // Read by the skin: active, skinFormtype, skinControls, disableTag and
    // skinStream. The others are settings the window definition declares and
    // keeps; nothing in this program acts on them (they are inert).
    Q_PROPERTY(bool active READ active WRITE setActive)
    Q_PROPERTY(QString skinFormtype READ skinFormtype WRITE setSkinFormtype)
    Q_PROPERTY(QStringList skinControls READ skinControls WRITE setSkinControls)
    Q_PROPERTY(QStringList options READ options WRITE setOptions)
    Q_PROPERTY(int disableTag READ disableTag WRITE setDisableTag)
    Q_PROPERTY(bool menuUpdate READ menuUpdate WRITE setMenuUpdate)
    Q_PROPERTY(bool menuMerge READ menuMerge WRITE setMenuMerge)
    Q_PROPERTY(QString skinStream READ skinStream WRITE setSkinStream)
    Q_PROPERTY(QString skinStore READ skinStore WRITE setSkinStore)
    Q_PROPERTY(QString version READ version WRITE setVersion)
    Q_PROPERTY(QStringList skin3rd READ skin3rd WRITE setSkin3rd)

public:
    explicit SkinData(QWidget *parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);
    QString skinStream() const { return m_skinStream; }
    QString skinFormtype() const { return m_skinFormtype; }
    void setSkinFormtype(const QString &value) { m_skinFormtype = value; }
    QStringList skinControls() const { return m_skinControls; }
    void setSkinControls(const QStringList &value) { m_skinControls = value; }
    QStringList options() const { return m_options; }
    void setOptions(const QStringList &value) { m_options = value; }
    int disableTag() const { return m_disableTag; }
    void setDisableTag(int value) { m_disableTag = value; }
    bool menuUpdate() const { return m_menuUpdate; }
    void setMenuUpdate(bool value) { m_menuUpdate = value; }
    bool menuMerge() const { return m_menuMerge; }
    void setMenuMerge(bool value) { m_menuMerge = value; }
    QString skinStore() const { return m_skinStore; }
    void setSkinStore(const QString &value) { m_skinStore = value; }
    QString version() const { return m_version; }
    void setVersion(const QString &value) { m_version = value; }
    QStringList skin3rd() const { return m_skin3rd; }
    void setSkin3rd(const QStringList &value) { m_skin3rd = value; }
    void setSkinStream(const QString &resourcePath);

    // The skin kind of a control ("xcButton", ...; "form" for a window), or
    // an empty string for kinds the skin knows nothing of.
    static QString kindOf(const QWidget *widget);

    // The style sheet section for a kind, empty when the skin has none.
    QString section(const QString &kind) const { return m_sections.value(kind); }

    // Restyles now; done by itself when the window is first polished.
    void apply();

    // The dynamic property that marks a restyled control with its kind.
    static constexpr const char *kindProperty = "velmoraSkin";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore();
    bool wanted(const QWidget *widget, QString *kind) const;

    bool m_active = false;
    QString m_skinFormtype;
    QStringList m_skinControls;
    QStringList m_options;
    int m_disableTag = 0;
    bool m_menuUpdate = false;
    bool m_menuMerge = false;
    QString m_skinStream;
    QString m_skinStore;
    QString m_version;
    QStringList m_skin3rd;

    QHash<QString, QString> m_sections;
    QStringList m_kinds; // the sections in the skin's order
    QPointer<QWidget> m_form;
    QString m_formSheet; // the window's own style sheet, without the skin
    QList<QPointer<QWidget>> m_marked;
    bool m_watching = false;
    bool m_applied = false;
};

} // namespace velmora
