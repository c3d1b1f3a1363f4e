#pragma once

#include "conversioncache.h"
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
    // Shows Simplified text in a pane, converted for the script; a text shown
    // before in that script comes from the cache. In Simplified the text goes
    // in exactly as given.
    void showInPane(QPlainTextEdit *pane, const QString &simplified);

    // The text in the script shown.
    QString shown(const QString &simplified) const { return m_converter.convert(simplified); }

    // The texts panes may be given later, by number: whenever a Traditional
    // script is chosen they are converted in the background, those nearest
    // current() first, so that showing one then costs no conversion. text()
    // is called in another thread, current() in this one.
    void convertAhead(std::function<QString(int)> text, int count, std::function<int()> current);
    // Pane texts converted so far; for tests and benchmarks.
    ConversionCache &cache() { return m_cache; }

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
    ConversionCache::TextSource m_ahead;
    int m_aheadCount = 0;
    std::function<int()> m_aheadCurrent;
    // Last, so that it goes first: its worker stops before anything else goes.
    ConversionCache m_cache;
};

} // namespace velmora
