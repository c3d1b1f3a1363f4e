// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;

namespace velmora {

class HitMarker;

// A small bar at the top of one pane for finding in the text it shows: hits
// are marked as the user types, from the reader's place on; Enter goes to the
// next hit, Shift+Enter to the previous one, Esc (in the bar or the pane)
// closes it. The bar and the marks go together: while it is open its query is
// marked in whatever text the pane shows (a new entry is searched afresh),
// and closing it takes the marks away. It sits in a strip of its own above
// the text, so it never covers a line.
class FindBar : public QFrame
{
    Q_OBJECT

public:
    FindBar(QPlainTextEdit *pane, HitMarker *hits);

    // Opens the bar with the focus in its field.
    void open();
    // Opens the bar on a query found elsewhere (the whole-handbook search),
    // marked from the reader's place; the focus stays where it is.
    void showQuery(const QString &query);
    // Closes the bar and clears the marks; the pane gets the focus.
    void dismiss();
    // F3 and Shift+F3: the next or previous hit; a closed bar with a query
    // opens again on it, from the reader's place.
    void step(int direction);

    // Open, whether or not its page is shown.
    bool isOpen() const { return !isHidden(); }
    QLineEdit *field() const { return m_field; }
    HitMarker *hits() const { return m_hits; }

signals:
    void opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showOwnTexts();
    void reveal();
    void search(bool follow = true);
    void searchAgain();
    void place();
    void reserveStrip(bool reserve);

    QPlainTextEdit *m_pane;
    HitMarker *m_hits;
    QLineEdit *m_field;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_closer;
    int m_from = 0; // where the reader was when the bar opened
    QString m_searched; // the text the marks were found in
    bool m_pending = false;
    bool m_newText = false;
};

// The find bars of the window's panes, made when first needed, and the hit
// counter they give the status bar. The counter speaks only of a pane that
// is shown: it goes when its page does and comes back with it.
class FindBars : public QObject
{
    Q_OBJECT

public:
    FindBars(QStatusBar *status, QObject *parent);

    void addPane(QPlainTextEdit *pane, HitMarker *hits);
    FindBar *barOf(QPlainTextEdit *pane);
    // The bar of a pane only if it was made.
    FindBar *existingBarOf(const QPlainTextEdit *pane) const;

    void open(QPlainTextEdit *pane) { barOf(pane)->open(); }
    void showQuery(QPlainTextEdit *pane, const QString &query) { barOf(pane)->showQuery(query); }
    void step(QPlainTextEdit *pane, int direction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pane
    {
        QPlainTextEdit *pane;
        HitMarker *hits;
        QPointer<FindBar> bar;
        bool fresh; // a new text, not yet counted in
    };
    Pane *paneRecord(const QPlainTextEdit *pane);
    void showCounter(HitMarker *hits);
    void dropCounter(HitMarker *hits);

    QStatusBar *m_status;
    QList<Pane> m_panes;
    HitMarker *m_counting = nullptr; // whose counter the status bar shows
    QString m_counter;
};

} // namespace velmora
