// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scriptconverter.h"
#include "textspan.h"

#include <QObject>

#include <functional>
#include <vector>

class QPlainTextEdit;

namespace velmora {

// Shows the window's Chinese in one script. It is handed each text as
// declared (Simplified) together with a way to show it, and each pane whose
// text it converts; switching the script shows every one of them again from
// its declared form, so switching back restores them exactly. It knows no
// control by name.
class ScriptDisplay : public QObject
{
    Q_OBJECT

public:
    explicit ScriptDisplay(QObject *parent);

    Script script() const { return m_converter.script(); }
    // Switches and shows everything again; on failure nothing changes and
    // errorString() says why.
    bool setScript(Script script);
    QString errorString() const { return m_converter.errorString(); }

    // A text taken as it is declared now, shown through show() in every script.
    void addText(const QString &declared, std::function<void(const QString &)> show);
    // A pane whose declared text is taken now; later texts come through showInPane().
    void addPane(QPlainTextEdit *pane);
    // Shows Simplified text in a pane, converted for the script: a stored
    // entry comes from its edition, read afresh. In Simplified the text goes
    // in exactly as given.
    void showInPane(QPlainTextEdit *pane, const QString &simplified);

    // The text in the script shown.
    QString shown(const QString &simplified) const { return m_converter.convert(simplified); }

    // The hits of a search in a pane, in the pane's own positions: found in
    // the Simplified text it was given and carried over to the converted one,
    // or found in the pane's text as it stands when the reader has edited it.
    QList<TextSpan> hitsInPane(const QPlainTextEdit *pane,
                               const std::function<QList<TextSpan>(QStringView)> &find) const;

signals:
    void scriptChanged(velmora::Script script);

private:
    struct Pane
    {
        QPlainTextEdit *pane;
        QString source; // Simplified, with the pane's line breaks
        QString shown;
        ConversionMap map;
    };
    Pane *paneRecord(const QPlainTextEdit *pane);
    const Pane *paneRecord(const QPlainTextEdit *pane) const;
    void show(Pane &p, const QString *exactly = nullptr);

    ScriptConverter m_converter;
    std::vector<std::pair<QString, std::function<void(const QString &)>>> m_texts;
    std::vector<Pane> m_panes;
};

} // namespace velmora
