// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "history.h"

#include <QObject>

#include <functional>

class QPlainTextEdit;
class QPrinter;
class QTabWidget;
class QTextDocument;
class QWidget;

namespace velmora {

class ListBox;

// Moves the reader around the window: entries through the contents list (as
// a user's choice would), back and forward through the entries read, the
// pages, the focus between list and pane, and printing of the entry shown.
class ReadingNavigator : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        QTabWidget *pages;
        QWidget *readingPage;
        ListBox *list;
        QPlainTextEdit *entryPane;
        QWidget *timetablePage;
        QPlainTextEdit *timetablePane;
    };

    ReadingNavigator(const Parts &parts, QObject *parent);

    // The entry for a contents row, shown and scrolled into the list's view.
    void showEntry(int row);
    void showTimetable();
    void stepEntry(int direction);
    // Shows the page and puts the focus in its text.
    void showPage(int index);
    void toggleListAndPane();

    // The history of this session: told around every entry shown, it keeps
    // the visits and the reader's place in each.
    void leavingEntry();
    void enteredEntry(int row);
    void back();
    void forward();
    const ReadingHistory &history() const { return m_history; }

    // The pane of the page that is shown (the reading pane on other pages).
    QPlainTextEdit *currentPane() const;

    // Prints the pane through the system print dialog, or with no printer
    // installed saves it as a PDF where a file dialog says. Returns what happened
    // for the status bar, empty when the reader cancelled; throws
    // velmora::Exception when printing failed. A PDF replaces the file it is
    // saved as only once it is complete; a failed one leaves that file as it
    // was and nothing else behind. A read-only file is not replaced.
    QString print(QPlainTextEdit *pane, QWidget *dialogParent);
    // Prints the pane as it stands; the same checks as print().
    void printPane(QPrinter &printer, QPlainTextEdit *pane);
    void printEntry(QPrinter &printer) { printPane(printer, m_parts.entryPane); }
    // The pane's pages as they would print, with printing from there.
    void preview(QPlainTextEdit *pane, QWidget *dialogParent);
    // Whether a printer is installed; the question can be replaced (tests).
    bool hasPrinter() const;
    void setPrinterCheck(std::function<bool()> check) { m_hasPrinter = std::move(check); }

    // What the pane prints: its text as the pane shows it (typeset where
    // the pane is), in the pane's pixel sizes for a layout at 96 per inch.
    static void printDocument(const QPlainTextEdit *pane, QTextDocument *doc);

    // Where a PDF of the pane goes by default: its title in the documents
    // folder, or the home folder where there is no documents folder.
    static QString defaultPdfPath(const QPlainTextEdit *pane);

signals:
    void historyChanged();
    // Printing from the preview went through; what happened, for the status bar.
    void printed(const QString &done);

private:
    void travel(const std::optional<ReadingHistory::Visit> &visit);

    Parts m_parts;
    ReadingHistory m_history;
    bool m_travelling = false;
    std::function<bool()> m_hasPrinter;
};

} // namespace velmora
