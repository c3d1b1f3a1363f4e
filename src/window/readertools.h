#pragma once

#include "search.h"

#include <QObject>
#include <QPointer>

class QPlainTextEdit;
class QPrinter;
class TForm1;

namespace velmora {

class SearchPopup;

// The reading aids over the fixed window: search across the handbook with
// hit highlighting, zoom of both panes, keys for entries and pages, printing
// and the reading pane's context menu. Everything lives in memory only.
class ReaderTools : public QObject
{
    Q_OBJECT

public:
    static constexpr int MinZoom = 50;
    static constexpr int MaxZoom = 300;
    static constexpr int ZoomStep = 10;

    explicit ReaderTools(TForm1 *form);

    void openSearch();
    // Shows a document found by the search: the entry through the contents
    // list, as a user's choice would, or the timetable page; then marks every
    // hit and scrolls to the first.
    void showFound(int document, const QString &query);
    void nextHit(int direction);

    void zoom(QPlainTextEdit *pane, int steps); // steps 0: back to the declared size
    int zoomPercent(const QPlainTextEdit *pane) const;

    void stepEntry(int direction);
    void showPage(int index);
    void toggleListAndPane();

    void print();                       // through the system print dialog
    void printEntry(QPrinter &printer); // the reading pane as it stands

    SearchPopup *searchPopup() const { return m_popup; }
    const HandbookSearch &search() const { return m_search; }
    QList<qsizetype> hits() const { return m_hits; }
    int currentHit() const { return m_current; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *currentPane() const;
    void buildIndex();
    void markHits(QPlainTextEdit *pane, const QString &query);
    void clearHits();
    void paintHits();
    void showContextMenu(const QPoint &pos);

    TForm1 *m_form;
    HandbookSearch m_search;
    SearchPopup *m_popup;
    QPointer<QPlainTextEdit> m_hitPane;
    QList<qsizetype> m_hits;
    qsizetype m_hitLength = 0;
    int m_current = -1;
    bool m_marking = false;
};

} // namespace velmora
