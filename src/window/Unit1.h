#pragma once

#include "ui_Unit1.h"

namespace velmora {
class ReaderTools;
}

#include <QWidget>

// The main window: the contents list and reading pane, the timetable, the
// About page, the publisher links and the exit button. Every control and text
// comes from Unit1.ui; this class holds only the event handlers.
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    // The creation event: raised once the definition is loaded, before the
    // window is first shown.
    void create();

public slots:
    void FormCreate(QObject *Sender);
    void ListBox1Click(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);
    void Label1Click(QObject *Sender);
    void Label3Click(QObject *Sender);

    velmora::ReaderTools *readerTools() const { return m_readerTools; }

private:
    velmora::ReaderTools *m_readerTools;
};

extern TForm1 *Form1;
