// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Unit1.h"
#include "application.h"
#include "systemspeech.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif

using velmora::Application;

#ifdef Q_OS_LINUX
namespace {

// Qt aborts with a platform-plugin message when there is no display; say it plainly instead.
bool displayMissing()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The platforms Qt is asked for, by -platform or QT_QPA_PLATFORM, without
// their options; empty when Qt chooses.
QStringList requestedPlatforms(int argc, char *argv[])
{
    QByteArray request = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            request = argv[i + 1];
    QStringList names;
    for (const QString &entry : QString::fromLocal8Bit(request).split(u';', Qt::SkipEmptyParts))
        names.append(entry.section(u':', 0, 0));
    return names;
}

QString xDisplayProblem()
{
    const QByteArray name = qgetenv("DISPLAY");
    xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (!failed)
        return {};
    return name.isEmpty()
        ? QStringLiteral("cannot open an X display: DISPLAY is not set")
        : QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(name));
}

QString waylandDisplayProblem()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return {}; // a connection handed over by whoever started us
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    QString path = name;
    if (!name.startsWith(u'/')) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return QStringLiteral("cannot open the Wayland display \"%1\": XDG_RUNTIME_DIR is not set")
                .arg(name);
        path = runtime + u'/' + name;
    }
    const QByteArray socketPath = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(socketPath.size()) >= sizeof address.sun_path)
        return QStringLiteral("cannot open the Wayland display \"%1\": its path is too long").arg(name);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (connected)
        return {};
    return QStringLiteral("cannot open the Wayland display \"%1\": %2 (%3)")
        .arg(name, QString::fromLocal8Bit(std::strerror(error)), path);
}

// Qt aborts when the display it is given cannot be opened; find that out
// first, for the platforms that have a display to open. Empty when one of
// them opens, or a platform without a display (offscreen, vnc) is asked for.
QString displayProblem(int argc, char *argv[])
{
    QStringList platforms = requestedPlatforms(argc, argv);
    if (platforms.isEmpty()) {
        // Qt's own choice: X, or Wayland first in a Wayland session.
        platforms = {QStringLiteral("xcb")};
        if (qgetenv("XDG_SESSION_TYPE") == "wayland")
            platforms.prepend(QStringLiteral("wayland"));
    }
    QString first;
    for (const QString &platform : platforms) {
        QString problem;
        if (platform == u"xcb")
            problem = xDisplayProblem();
        else if (platform.startsWith(u"wayland"))
            problem = waylandDisplayProblem();
        if (problem.isEmpty())
            return {};
        if (first.isEmpty())
            first = problem;
    }
    return first;
}

// Without a session bus, D-Bus would start one with dbus-launch --autolaunch,
// which writes under $HOME and leaves a daemon running; the reader needs no
// bus it has not been given.
void keepToTheSessionBus()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    // A Windows session always has a desktop and no D-Bus; only X11 and
    // Wayland can be absent.
    if (displayMissing()) {
        std::fputs("velmora: no display found; Velmora is a desktop program: start it from a desktop "
                   "session, or try it with: xvfb-run velmora\n",
                   stderr);
        return 1;
    }
    const QString problem = displayProblem(argc, argv);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    keepToTheSessionBus();
#endif
    // QApplication takes the options it knows out of the arguments: each
    // application made gets its own copy.
    std::vector<char *> arguments;
    int count = 0;
    const auto makeApplication = [&] {
        arguments.assign(argv, argv + argc + 1);
        count = argc;
        return std::make_unique<QApplication>(count, arguments.data());
    };
    auto app = makeApplication();
    // The fixed window at the platform's scale can be larger than the screen
    // (200 % on 1920×1080): then it is made at the largest scale that fits,
    // which Qt takes only as the application is made.
    if (const qreal factor = Application::fittedScaleFactor(TForm1::designSize())) {
        app.reset();
        // Only for this application: what it starts (a browser) gets the desktop's own.
        const QByteArray given = qgetenv("QT_SCALE_FACTOR");
        const bool wasSet = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'f', 4));
        app = makeApplication();
        if (wasSet)
            qputenv("QT_SCALE_FACTOR", given);
        else
            qunsetenv("QT_SCALE_FACTOR");
    }
    // The main form is the only top-level window, so the taskbar entry the
    // desktop gives it is the program's one entry.
    Application::startUp();
    // Reading aloud through the desktop's engine (the tests hand in a stand-in).
    Application::setSpeechEngines([] { return new velmora::SystemSpeechEngine; });
    Application::createForm(Form1);
    const std::unique_ptr<TForm1> form(Form1);
    const int result = Application::run(Form1);
    Form1 = nullptr;
    return result;
}
