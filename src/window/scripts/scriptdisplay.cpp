// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scriptdisplay.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace velmora {

namespace {

// What the pane gives back for a text: its line breaks as single \n.
QString asInPane(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

ScriptDisplay::ScriptDisplay(QObject *parent) : QObject(parent)
{
}

bool ScriptDisplay::setScript(Script script)
{
    if (script == m_converter.script())
        return true;
    if (!m_converter.setScript(script))
        return false;
    for (auto &[declared, show] : m_texts)
        show(m_converter.convert(declared));
    for (Pane &p : m_panes) {
        // Keep the reader's place in the pane, roughly.
        QScrollBar *bar = p.pane->verticalScrollBar();
        const double place = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0.0;
        show(p);
        bar->setValue(int(place * bar->maximum() + 0.5));
    }
    emit scriptChanged(script);
    return true;
}

void ScriptDisplay::addText(const QString &declared, std::function<void(const QString &)> show)
{
    if (m_converter.script() != Script::Simplified)
        show(m_converter.convert(declared));
    m_texts.emplace_back(declared, std::move(show));
}

void ScriptDisplay::addPane(QPlainTextEdit *pane)
{
    m_panes.push_back({pane, pane->toPlainText(), {}, {}});
    if (m_converter.script() != Script::Simplified)
        show(m_panes.back());
    else
        m_panes.back().shown = m_panes.back().source;
}

void ScriptDisplay::showInPane(QPlainTextEdit *pane, const QString &simplified)
{
    Pane *p = paneRecord(pane);
    if (!p) {
        pane->setPlainText(m_converter.convert(simplified));
        return;
    }
    p->source = asInPane(simplified);
    show(*p, &simplified);
}

void ScriptDisplay::show(Pane &p, const QString *exactly)
{
    if (m_converter.script() == Script::Simplified) {
        p.map = {};
        p.shown = p.source;
        p.pane->setPlainText(exactly ? *exactly : p.source);
        return;
    }
    p.shown = m_converter.convert(p.source, &p.map);
    p.pane->setPlainText(p.shown);
}

QList<TextSpan> ScriptDisplay::hitsInPane(const QPlainTextEdit *pane,
                                          const std::function<QList<TextSpan>(QStringView)> &find) const
{
    const QString text = pane->toPlainText();
    const Pane *p = paneRecord(pane);
    if (!p || text != p->shown)
        return find(text);
    return p->map.toConverted(find(p->source));
}

ScriptDisplay::Pane *ScriptDisplay::paneRecord(const QPlainTextEdit *pane)
{
    for (Pane &p : m_panes)
        if (p.pane == pane)
            return &p;
    return nullptr;
}

const ScriptDisplay::Pane *ScriptDisplay::paneRecord(const QPlainTextEdit *pane) const
{
    for (const Pane &p : m_panes)
        if (p.pane == pane)
            return &p;
    return nullptr;
}

} // namespace velmora
