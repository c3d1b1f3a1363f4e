// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QWidget;

namespace velmora {

// Every command of the reader as one action with its keys, added to the
// window so the keys work wherever the focus is. Menus reuse the same
// actions, and the key list on the About page is made from them.
class ReaderCommands : public QObject
{
    Q_OBJECT

public:
    explicit ReaderCommands(QWidget *window);

    QAction *findInEntry; // the find bar over the text shown
    QAction *find; // the whole handbook
    QAction *findNext;
    QAction *findPrevious;
    QAction *zoomIn;
    QAction *zoomOut;
    QAction *zoomReset;
    QAction *nextEntry;
    QAction *previousEntry;
    QAction *nextHeading; // the next sub-heading of the text shown
    QAction *previousHeading;
    QAction *outline; // the list of the text's sub-headings
    QList<QAction *> pages; // one per page, in page order
    QAction *switchPane;
    QAction *print;
    QAction *printPreview; // no key of its own: from the pane's menu
    QAction *back;
    QAction *forward;
    QAction *readAloud; // from the caret, or the selection
    QAction *pauseReading; // pauses or resumes
    QAction *stopReading;
    QAction *slower;
    QAction *faster;

    // The script the handbook is shown in: one checkable choice each, in the
    // order of ScriptConverter's scripts, and a key that steps through them.
    // Hidden in a build without Traditional display.
    QActionGroup *scripts;
    QList<QAction *> scriptChoices;
    QAction *nextScript;

    // The commands whose texts follow the script shown: all but the script
    // choices, which name each script in its own.
    QList<QAction *> convertible() const;
    // Gives every command its text again from tr(), after a change of
    // translation: actions get no LanguageChange of their own.
    void retranslate();
    // Whether the pause command now resumes, which its text says.
    void setPauseResumes(bool resumes);

    // One line per group of commands: their keys, then what they do.
    QString keyList() const;

protected:
    // The mouse's back and forward buttons anywhere over the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *add(const QList<QKeySequence> &keys);
    QWidget *m_window;
    bool m_resumes = false;
};

} // namespace velmora
