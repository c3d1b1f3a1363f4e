// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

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
#include <QRawFont>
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

    const QStringList substitutes = faceSubstitutes(installedFamilyNames());
    if (!substitutes.isEmpty())
        QFont::insertSubstitutions(QStringLiteral("微软雅黑"), substitutes);
}

QList<QStringList> Application::installedFamilyNames()
{
    QList<QStringList> installed;
    for (const QString &family : QFontDatabase::families()) {
        QStringList names{family};
        // A face is listed under its English name or under the name for
        // the system's language (文泉驿微米黑 under a Chinese Windows); only
        // the latter has other names worth reading from the face itself.
        const bool ascii =
            std::all_of(family.begin(), family.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii) {
            QFont font(family);
            font.setStyleStrategy(QFont::NoFontMerging);
            for (const QString &name : familyNames(QRawFont::fromFont(font).fontTable("name")))
                if (!names.contains(name))
                    names.append(name);
        }
        installed.append(names);
    }
    return installed;
}

QStringList Application::familyNames(const QByteArray &nameTable)
{
    // The OpenType 'name' table: a header of three 16-bit fields, then
    // records of six (platform, encoding, language, name ID, length,
    // offset into the strings). Family names are IDs 1 and 16.
    const auto u16 = [&](qsizetype at) {
        return at + 2 <= nameTable.size() ? quint16(quint8(nameTable[at]) << 8 | quint8(nameTable[at + 1]))
                                          : quint16(0);
    };
    QStringList names;
    const int count = u16(2);
    const qsizetype strings = u16(4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (record + 12 > nameTable.size())
            break;
        const quint16 platform = u16(record);
        const quint16 id = u16(record + 6);
        const qsizetype length = u16(record + 8);
        const qsizetype start = strings + u16(record + 10);
        if ((id != 1 && id != 16) || start + length > nameTable.size())
            continue;
        QString name;
        if (platform == 0 || platform == 3) { // Unicode and Windows: UTF-16, big-endian
            for (qsizetype at = start; at + 1 < start + length; at += 2)
                name.append(QChar(u16(at)));
        } else if (platform == 1 && u16(record + 2) == 0) { // Macintosh Roman: its ASCII part
            const QByteArray bytes = nameTable.mid(start, length);
            if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; }))
                name = QString::fromLatin1(bytes);
        }
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

QStringList Application::faceSubstitutes(const QList<QStringList> &installed)
{
    // The listed family that carries one of these names, if any.
    const auto listedAs = [&](const QStringList &wanted) -> QString {
        for (const QStringList &names : installed)
            for (const QString &name : names)
                if (wanted.contains(name))
                    return names.constFirst();
        return {};
    };
    // Windows has the handbook's face: listed under its own name nothing is
    // needed, listed under another (its English name) that name is added.
    const QString yahei = listedAs({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")});
    if (yahei == QStringLiteral("微软雅黑"))
        return {};
    if (!yahei.isEmpty())
        return {yahei};

    // Linux rarely has it; the CJK faces Debian ships stand in so the text
    // never falls back to boxes. Only installed faces are listed, under the
    // name they are listed by (a Chinese locale lists WenQuanYi Micro Hei as
    // 文泉驿微米黑): each missing one would be looked up again for every
    // font the window resolves. WenQuanYi Micro Hei comes first where both
    // are installed: it reads as well at these sizes and its far smaller
    // file keeps the reader's memory down.
    const QStringList preferred = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                                   QStringLiteral("Noto Sans SC")};
    QStringList substitutes;
    for (const QString &family : preferred) {
        const QString listed = listedAs({family});
        if (!listed.isEmpty() && !substitutes.contains(listed))
            substitutes.append(listed);
    }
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
    QObject::connect(
        thread, &QThread::finished, thread, [thread] { __tsan_release(thread); }, Qt::DirectConnection);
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

qreal Application::fittingScale(const QSize &design, const QMargins &frame, const QRect &available,
                                qreal scale)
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
    const QRect available(screen->availableGeometry().topLeft() * scale,
                          screen->availableGeometry().size() * scale);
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
