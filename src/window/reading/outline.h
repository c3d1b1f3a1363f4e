// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTextDocument;

namespace velmora {

struct SubHeading
{
    int position; // of the line's first character, its indent included
    QString text; // without the indent
};

// The sub-headings of a text as the reading pane sets them in bold, in order.
// A heading entry's short lines list entries and are none.
QList<SubHeading> subHeadingsOf(const QTextDocument *document);

// A long text's outline: the caret moves to the next or previous
// sub-heading, and a panel over the window lists them all, chosen with the
// arrow keys and Enter (or a click). Esc, or the focus going elsewhere,
// closes the panel and leaves the pane as it was.
class EntryOutline : public QFrame
{
    Q_OBJECT

public:
    explicit EntryOutline(QWidget *window);

    // From the reader's place (the caret when it is in view, else the first
    // line in view) to the next (direction 1) or previous (-1) sub-heading,
    // which goes to the top of the pane with the caret at its start. False,
    // with a notice, when there is none that way.
    bool step(QPlainTextEdit *pane, int direction);
    // The panel for the pane's text, the sub-heading the reader is under
    // chosen; a notice instead when the text has none.
    void popup(QPlainTextEdit *pane);
    QListWidget *list() const { return m_list; }
    // Goes to a sub-heading of the pane as step() does.
    void goTo(QPlainTextEdit *pane, const SubHeading &heading);

signals:
    // A line for the status bar: where the caret went, or why it did not.
    void notice(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void choose();
    void close(bool backToPane);
    void showOwnTexts();
    static int placeOf(const QPlainTextEdit *pane);

    QLabel *m_caption;
    QListWidget *m_list;
    QPointer<QPlainTextEdit> m_pane;
    QList<SubHeading> m_headings;
};

} // namespace velmora
