#pragma once

#include <QFrame>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace velmora {

class HitMarker;

// A small bar over the top right corner of one pane for finding in the text
// it shows: hits are marked as the user types, from the reader's place on;
// Enter goes to the next hit, Shift+Enter to the previous one, Esc closes the
// bar and gives the focus back to the pane. The marks stay until the text
// changes, so F3 goes on after the bar has closed.
class FindBar : public QFrame
{
    Q_OBJECT

public:
    FindBar(QPlainTextEdit *pane, HitMarker *hits);

    void open();
    void dismiss();

    QLineEdit *field() const { return m_field; }
    HitMarker *hits() const { return m_hits; }

signals:
    void opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showOwnTexts();
    void search();
    void step(int direction);
    void place();

    QPlainTextEdit *m_pane;
    HitMarker *m_hits;
    QLineEdit *m_field;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_closer;
    int m_from = 0; // where the reader was when the bar opened
};

} // namespace velmora
