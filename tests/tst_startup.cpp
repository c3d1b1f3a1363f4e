// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program started with a display it cannot open, and with ones it can.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrongDisplayIsSaidInOneLine_data();
    void wrongDisplayIsSaidInOneLine();
    void openDisplayStarts_data();
    void openDisplayStarts();
    void fixedWindowFitsTheScreen_data();
    void fixedWindowFitsTheScreen();
    void cleanupTestCase();

private:
    QProcessEnvironment environment(const QStringList &settings) const;

    QString m_freeDisplay; // a display number with no server
    QTemporaryDir m_runtime; // an XDG_RUNTIME_DIR without a compositor
    std::unique_ptr<QProcess> m_xvfb;
    QString m_xvfbDisplay;
};

namespace {

bool displayTaken(int n)
{
    return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
        || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n));
}

QString unusedDisplay(int from)
{
    for (int n = from; n < from + 400; ++n)
        if (!displayTaken(n))
            return QStringLiteral(":%1").arg(n);
    return {};
}

// An X server on a display it picks itself: choosing a free number first and
// starting the server after races with any other test doing the same. Without
// -noreset it resets when its last client leaves (the readiness probe below),
// refusing whoever connects next for that moment.
QString startXvfb(QProcess &server, const QString &screen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                  QStringLiteral("-screen"), QStringLiteral("0"), screen, QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    if (!server.waitForStarted())
        return {};
    QByteArray number;
    while (!number.contains('\n') && server.state() == QProcess::Running && server.waitForReadyRead(20000))
        number += server.readAllStandardOutput();
    const QByteArray trimmed = number.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The number comes as the server starts listening; wait until it answers.
    const QString display = QStringLiteral(":") + QString::fromLatin1(trimmed);
    for (int tries = 0; tries < 100 && server.state() == QProcess::Running; ++tries) {
        QProcess probe;
        probe.start(QStringLiteral("xwininfo"),
                    {QStringLiteral("-root"), QStringLiteral("-display"), display});
        if (probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0)
            return display;
        QThread::msleep(100);
    }
    return {};
}

} // namespace

void TestStartup::initTestCase()
{
    m_freeDisplay = unusedDisplay(271);
    QVERIFY(!m_freeDisplay.isEmpty());
    QVERIFY(m_runtime.isValid());
}

QProcessEnvironment TestStartup::environment(const QStringList &settings) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Under AddressSanitizer: libxkbcommon-x11 (Qt's keyboard set-up on X)
    // hands strndup a buffer without a terminator, which the strict string
    // checks report; every test on the offscreen platform keeps them.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    for (QString setting : settings) {
        setting.replace(QLatin1String("@free"), m_freeDisplay).replace(QLatin1String("@xvfb"), m_xvfbDisplay);
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    }
    return env;
}

void TestStartup::wrongDisplayIsSaidInOneLine_data()
{
    QTest::addColumn<QStringList>("settings"); // @free: a display with no server
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // what the line must name
    QTest::newRow("nothing at the display") << QStringList{QStringLiteral("DISPLAY=@free")} << QStringList()
                                            << QStringLiteral("X display \"@free\"");
    QTest::newRow("garbage") << QStringList{QStringLiteral("DISPLAY=garbage")} << QStringList()
                             << QStringLiteral("X display \"garbage\"");
    QTest::newRow("xcb asked for, no DISPLAY") << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")}
                                               << QStringList() << QStringLiteral("DISPLAY is not set");
    QTest::newRow("wayland without a compositor")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")} << QStringList()
        << QStringLiteral("Wayland display \"wayland-0\"");
    QTest::newRow("wayland display named, no compositor")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=wayland-7")}
        << QStringList() << QStringLiteral("Wayland display \"wayland-7\"");
    QTest::newRow("wayland session, nothing open")
        << QStringList{QStringLiteral("XDG_SESSION_TYPE=wayland"),
                       QStringLiteral("WAYLAND_DISPLAY=wayland-3"), QStringLiteral("DISPLAY=@free")}
        << QStringList() << QStringLiteral("Wayland display \"wayland-3\"");
    QTest::newRow("-platform xcb, nothing there")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("DISPLAY=@free")}
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")}
        << QStringLiteral("X display \"@free\"");
}

void TestStartup::wrongDisplayIsSaidInOneLine()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    named.replace(QLatin1String("@free"), m_freeDisplay);
    QProcess program;
    program.setProcessEnvironment(environment(settings));
    program.start(QStringLiteral(VELMORA_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // not Qt's abort
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(err.endsWith(u'\n') && err.count(u'\n') == 1, qPrintable(err));
    QVERIFY2(err.startsWith(QStringLiteral("velmora: cannot open")), qPrintable(err));
    QVERIFY2(err.contains(named), qPrintable(err));
}

void TestStartup::openDisplayStarts_data()
{
    QTest::addColumn<QStringList>("settings"); // @xvfb: a display with a server
    QTest::addColumn<bool>("needsX");
    QTest::newRow("offscreen, no display needed")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("DISPLAY=garbage")}
        << false;
    QTest::newRow("X display") << QStringList{QStringLiteral("DISPLAY=@xvfb")} << true;
    QTest::newRow("no compositor, X next")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland;xcb"), QStringLiteral("DISPLAY=@xvfb")}
        << true;
}

void TestStartup::openDisplayStarts()
{
    QFETCH(QStringList, settings);
    QFETCH(bool, needsX);
    if (needsX && !m_xvfb) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            QSKIP("needs Xvfb and xwininfo");
        m_xvfb = std::make_unique<QProcess>();
        m_xvfbDisplay = startXvfb(*m_xvfb, QStringLiteral("1280x1024x24"));
        QVERIFY2(!m_xvfbDisplay.isEmpty(), m_xvfb->readAllStandardError().constData());
    }
    QProcess program;
    program.setProcessEnvironment(environment(settings));
    program.start(QStringLiteral(VELMORA_PROGRAM));
    QVERIFY(program.waitForStarted());
    // Past the check the window runs until it is closed.
    const bool ended = program.waitForFinished(3000);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(!ended, qPrintable(QStringLiteral("exit %1: %2").arg(program.exitCode()).arg(err)));
    QVERIFY2(!err.contains(QStringLiteral("cannot open")), qPrintable(err));
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}

namespace {

// The program's main window as the X server has it (no window manager: no frame).
QSize mainWindowSize(const QString &display)
{
    QProcess info;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    info.setProcessEnvironment(env);
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!info.waitForFinished(10000))
        return {};
    static const QRegularExpression line(
        QStringLiteral("\"Velmora[^\"]*\": \\(\"velmora\" \"velmora\"\\)\\s+(\\d+)x(\\d+)"));
    const QRegularExpressionMatch m = line.match(QString::fromLocal8Bit(info.readAllStandardOutput()));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

} // namespace

void TestStartup::fixedWindowFitsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale"); // QT_SCALE_FACTOR
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("100 % on 1280×1024") << QSize(1280, 1024) << QStringLiteral("1") << false;
    QTest::newRow("200 % on 2560×1440") << QSize(2560, 1440) << QStringLiteral("2") << false;
    QTest::newRow("200 % on 1920×1080") << QSize(1920, 1080) << QStringLiteral("2") << true;
    QTest::newRow("125 % on 1366×768") << QSize(1366, 768) << QStringLiteral("1.25") << true;
    QTest::newRow("300 % on 1920×1200") << QSize(1920, 1200) << QStringLiteral("3") << true;
}

void TestStartup::fixedWindowFitsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);
    QFETCH(bool, shrinks);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        QSKIP("needs Xvfb and xwininfo");
    QProcess server;
    const QString display =
        startXvfb(server, QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()));
    QVERIFY2(!display.isEmpty(), server.readAllStandardError().constData());
    QProcess program;
    program.setProcessEnvironment(
        environment({QStringLiteral("DISPLAY=") + display, QStringLiteral("QT_SCALE_FACTOR=") + scale}));
    program.start(QStringLiteral(VELMORA_PROGRAM));
    QVERIFY(program.waitForStarted());
    QSize window;
    QTRY_VERIFY_WITH_TIMEOUT(
        (window = mainWindowSize(display)).isValid() || program.state() == QProcess::NotRunning, 20000);
    // Whether the server was still there says whose fault a failed start was.
    const QString serverState = server.state() == QProcess::Running
        ? QStringLiteral("server %1 still running").arg(display)
        : QStringLiteral("server %1 gone (exit %2)").arg(display).arg(server.exitCode());
    program.terminate();
    program.waitForFinished(10000);
    server.terminate();
    server.waitForFinished(10000);

    const QSize design(761, 598);
    QVERIFY2(window.isValid(),
             qPrintable(serverState + QStringLiteral("; ")
                        + QString::fromLocal8Bit(program.readAllStandardError())));
    const QString seen = QStringLiteral("%1×%2").arg(window.width()).arg(window.height());
    QVERIFY2(window.width() <= screen.width() && window.height() <= screen.height(), qPrintable(seen));
    if (!shrinks) {
        QCOMPARE(window, design * scale.toDouble());
        return;
    }
    // The fixed layout at the largest scale that leaves room for a title bar,
    // and never below the design's own size.
    QVERIFY2(window.width() < qRound(design.width() * scale.toDouble()), qPrintable(seen));
    QVERIFY2(window.height() >= screen.height() * 0.9 || window == design, qPrintable(seen));
    QVERIFY2(window.width() >= design.width() && window.height() >= design.height(), qPrintable(seen));
    QVERIFY2(qAbs(window.width() * design.height() - window.height() * design.width())
                 <= design.width() + design.height(),
             qPrintable(seen)); // the same proportions, within a pixel
}

void TestStartup::cleanupTestCase()
{
    if (m_xvfb) {
        m_xvfb->terminate();
        m_xvfb->waitForFinished(10000);
    }
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
