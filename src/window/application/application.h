// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <utility>

class QThread;

namespace velmora {

class SpeechEngine;

// The program-wide application object: its title, the creation of forms,
// the event loop, and the error box for anything a handler lets escape.
class Application
{
public:
    // Font substitutions and other once-per-process settings; call after the
    // QApplication exists.
    static void initialize();

    // What the window's face "微软雅黑" is mapped to, given the installed
    // families, each as listed followed by its other names: nothing where it
    // is listed under that name, the name it is listed by where it carries
    // it as another, else the installed CJK faces by preference, as listed
    // (all of them when none is installed).
    static QStringList faceSubstitutes(const QList<QStringList> &installed);

    // Each family as QFontDatabase lists it, followed by the other family
    // names its face carries where the listed one is not ASCII.
    static QList<QStringList> installedFamilyNames();

    // The family names (IDs 1 and 16) of an OpenType 'name' table, in the
    // table's order, each once.
    static QStringList familyNames(const QByteArray &nameTable);

    // The program's one start-up sequence, shared by main, the tests, the
    // benchmarks and the soak run: initialize(), the application title and
    // the desktop entry the windows belong to.
    static void startUp();

    // The engine the forms read aloud with, chosen by whoever starts the
    // program (main the desktop's, the tests a stand-in); none is chosen
    // otherwise, and reading aloud says so.
    using SpeechEngineFactory = std::function<SpeechEngine *()>;
    static void setSpeechEngines(SpeechEngineFactory factory);
    static SpeechEngineFactory speechEngines();

    // A thread the program started is the application's from then on: it is
    // deleted once it has finished, and one still running as the application
    // quits is interrupted (interrupt may be called from then on, even after
    // the thread's work is done) and joined, so none outlives the program.
    static void ownThread(QThread *thread, std::function<void()> interrupt);
    // What quitting does (startUp() arranges it): interrupts every owned
    // thread and waits for each.
    static void joinThreads();
    // Owned threads not yet finished.
    static int ownedThreads();

    // Caption of the program's message boxes.
    static void setTitle(const QString &title);
    static QString title();

    // Sets the reference first, then raises the form's creation event, so the
    // creation handler may use the reference.
    template <class Form> static void createForm(Form *&reference)
    {
        reference = new Form;
        reference->create();
    }

    // Shows the main form centred on its screen and runs the event loop until
    // it closes.
    static int run(QWidget *mainForm);

    // Where a window's frame of the given size goes on a screen's available
    // area: centred, but never with its top-left corner (the title bar) off
    // the area, even when the window is larger than the screen.
    static QPoint placement(const QSize &frameSize, const QRect &available);

    // The largest scale, in device pixels per design pixel, at which a
    // window of the design's client size and the given frame (title bar and
    // borders, in device pixels) fits the available area (device pixels):
    // the platform's scale where it fits, never more, and never below 1
    // unless the platform's scale is. In steps of 1/100, so the window's
    // rounded size still fits.
    static qreal fittingScale(const QSize &design, const QMargins &frame, const QRect &available,
                              qreal scale);

    // The factor for QT_SCALE_FACTOR that keeps the main form on the primary
    // screen, or 0 when the scale Qt uses now fits. Call when the application
    // exists and before any window; a factor means: create the application
    // again with it.
    static qreal fittedScaleFactor(const QSize &design);

    // The default error box: the message with a full stop added, an error
    // icon, an OK button, the application title as caption. Modal.
    static void showError(const QString &message);

    // Runs an event handler; an exception that leaves it is reported in the
    // error box, so none escapes into Qt's event dispatch.
    template <class Handler> static void guard(Handler &&handler) noexcept
    {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            handleCurrentException();
        }
    }

private:
    static void handleCurrentException() noexcept;
};

} // namespace velmora
