#include "application.h"

#include "accessibleroles.h"
#include "exceptions.h"
#include "linklabel.h"
#include "programlanguage.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include <algorithm>
#include <cmath>

#if defined(__SANITIZE_THREAD__)
// Qt hands a finished thread over through its own futex wait, which
// ThreadSanitizer cannot see; these say so where the handover happens.
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace velmora {

void Application::initialize()
{
    LinkLabel::installAccessibility();
    accessibleroles::install();

    // The handbook is Chinese: Qt's own dialogs and menus (print, copy,
    // select all) speak it too when the translations are installed. The
    // window switches them with the script.
    ProgramLanguage::show(Script::Simplified);

    const QStringList substitutes = faceSubstitutes(QFontDatabase::families());
    if (!substitutes.isEmpty())
        QFont::insertSubstitutions(QStringLiteral("微软雅黑"), substitutes);
}

QStringList Application::faceSubstitutes(const QStringList &installed)
{
    // Windows has the handbook's face: listed under its own name nothing is
    // needed, listed under its English name only that name is added.
    if (installed.contains(QStringLiteral("微软雅黑")))
        return {};
    if (installed.contains(QStringLiteral("Microsoft YaHei")))
        return {QStringLiteral("Microsoft YaHei")};

    // Linux rarely has it; the CJK faces Debian ships stand in so the text
    // never falls back to boxes. Only installed faces are listed: each
    // missing one would be looked up again for every font the window
    // resolves. WenQuanYi Micro Hei comes first where both are installed: it
    // reads as well at these sizes and its far smaller file keeps the
    // reader's memory down.
    const QStringList preferred = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                                   QStringLiteral("Noto Sans SC")};
    QStringList substitutes;
    for (const QString &family : preferred)
        if (installed.contains(family))
            substitutes.append(family);
    return substitutes.isEmpty() ? preferred : substitutes;
}

void Application::startUp()
{
    initialize();
    setTitle(QStringLiteral("Velmora"));
    // Lets the desktop match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    // The event loop's end, while the application still exists; the tests
    // never run the loop, and their application's end does it instead.
    static const QCoreApplication *joinedBy = nullptr;
    if (std::exchange(joinedBy, qApp) == qApp)
        return;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &Application::joinThreads);
    qAddPostRoutine(&Application::joinThreads);
}

namespace {

Application::SpeechEngineFactory &speechEngineFactory()
{
    static Application::SpeechEngineFactory factory;
    return factory;
}

struct OwnedThread
{
    QThread *thread;
    std::function<void()> interrupt;
};

QList<OwnedThread> &owned()
{
    static QList<OwnedThread> threads;
    return threads;
}

// Only finished threads: deleting a running QThread aborts the program.
void deleteFinished()
{
    owned().removeIf([](const OwnedThread &t) {
        if (!t.thread->isFinished())
            return false;
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(t.thread);
#endif
        delete t.thread;
        return true;
    });
}

} // namespace

void Application::setSpeechEngines(SpeechEngineFactory factory)
{
    speechEngineFactory() = std::move(factory);
}

Application::SpeechEngineFactory Application::speechEngines()
{
    return speechEngineFactory();
}

void Application::ownThread(QThread *thread, std::function<void()> interrupt)
{
    thread->setParent(nullptr);
    owned().append({thread, std::move(interrupt)});
    // Queued to this thread; a thread that finished before this connect is
    // found by the next one's, or by joinThreads().
    QObject::connect(thread, &QThread::finished, qApp, &deleteFinished, Qt::QueuedConnection);
#if defined(__SANITIZE_THREAD__)
    QObject::connect(thread, &QThread::finished, thread, [thread] { __tsan_release(thread); }, Qt::DirectConnection);
#endif
}

void Application::joinThreads()
{
    for (const OwnedThread &t : std::as_const(owned()))
        t.interrupt();
    // Interrupted work ends within milliseconds; the bound is for a server
    // that stops answering half-way through a reply.
    const QDeadlineTimer deadline(10000);
    for (const OwnedThread &t : std::as_const(owned())) {
        t.thread->quit();
        if (!t.thread->wait(deadline))
            qWarning("velmora: thread \"%s\" did not end", qPrintable(t.thread->objectName()));
    }
    deleteFinished();
}

int Application::ownedThreads()
{
    deleteFinished();
    return int(owned().size());
}

namespace {
// Not Qt's applicationDisplayName: on X11 Qt appends that to every window
// title, and the main window's caption must stay exactly as it is set.
QString &applicationTitle()
{
    static QString title;
    return title;
}
} // namespace

void Application::setTitle(const QString &title)
{
    applicationTitle() = title;
}

QString Application::title()
{
    return applicationTitle();
}

int Application::run(QWidget *mainForm)
{
    const QScreen *screen = mainForm->screen() ? mainForm->screen() : QGuiApplication::primaryScreen();
    if (screen)
        mainForm->move(placement(mainForm->frameGeometry().size(), screen->availableGeometry()));
    mainForm->show();
    return QApplication::exec();
}

QPoint Application::placement(const QSize &frameSize, const QRect &available)
{
    const QRect centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameSize, available);
    return {qMax(centred.left(), available.left()), qMax(centred.top(), available.top())};
}

qreal Application::fittingScale(const QSize &design, const QMargins &frame, const QRect &available, qreal scale)
{
    const qreal across = qreal(available.width() - frame.left() - frame.right()) / design.width();
    const qreal down = qreal(available.height() - frame.top() - frame.bottom()) / design.height();
    const qreal fits = std::floor(std::min(across, down) * 100.0) / 100.0;
    if (fits >= scale)
        return scale;
    return std::max(fits, std::min(scale, 1.0));
}

qreal Application::fittedScaleFactor(const QSize &design)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const qreal scale = screen->devicePixelRatio();
    const QRect available(screen->availableGeometry().topLeft() * scale, screen->availableGeometry().size() * scale);
    // The frame is the window manager's and is known only once a window is
    // shown: a title bar and borders as the style draws them stand in.
    const int border = qApp->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int title = qApp->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QMargins frame = QMargins(border, title + border, border, border) * scale;
    const qreal fitted = fittingScale(design, frame, available, scale);
    if (fitted >= scale)
        return 0;
    bool set = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&set);
    return (set && factor > 0 ? factor : 1.0) * fitted / scale;
}

void Application::showError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, title(), withFullStop(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

void Application::handleCurrentException() noexcept
{
    try {
        try {
            throw;
        } catch (const Exception &e) {
            showError(e.message());
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        } catch (...) {
            showError(QStringLiteral("Unknown error"));
        }
    } catch (...) {
        // Nothing more can be reported if the error box itself fails.
    }
}

} // namespace velmora
