// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The desktop engine's thread against a stand-in speech-dispatcher that
// answers the greeting and then never finishes listing: the program must
// neither wait for it when the engine is let go nor exit with it running.
#include "application.h"
#include "systemspeech.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using velmora::Application;
using velmora::SpeechEngine;
using velmora::SystemSpeechEngine;

namespace {

// Threads of this process named as the engine names its own (the client
// library's thread, started from it, takes the same name).
int speechThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "speech")
            ++count;
    }
    return count;
}

// Answers as speech-dispatcher does until the command it stalls at, which
// it never answers (as when it lists 13,000 voices).
class StandInServer : public QObject
{
public:
    StandInServer(const QString &path, const QByteArray &stallAt) : m_stallAt(stallAt)
    {
        m_server.listen(path);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            connect(m_client, &QLocalSocket::readyRead, this, &StandInServer::answer);
        });
    }

    bool listening() const { return m_server.isListening(); }
    bool stalled() const { return m_stalled; }
    // The client has hung up (or never called).
    bool clientGone() const { return !m_client || m_client->state() == QLocalSocket::UnconnectedState; }

private:
    void answer()
    {
        while (m_client->canReadLine()) {
            const QByteArray line = m_client->readLine().trimmed();
            if (line.startsWith(m_stallAt)) {
                m_stalled = true;
                return;
            }
            if (line.startsWith("LIST OUTPUT_MODULES"))
                m_client->write("250-espeak-ng\r\n250 OK MODULE LIST SENT\r\n");
            else
                m_client->write("200 OK\r\n");
        }
    }

    QLocalServer m_server;
    QPointer<QLocalSocket> m_client;
    QByteArray m_stallAt;
    bool m_stalled = false;
};

} // namespace

class TestSpeechThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endsWhileConnecting_data();
    void endsWhileConnecting();

private:
    QTemporaryDir m_dir;
};

void TestSpeechThread::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Never the real server: none is started, whatever happens.
    qputenv("SPEECHD_CMD", "/bin/false");
    Application::startUp();
}

void TestSpeechThread::endsWhileConnecting_data()
{
    QTest::addColumn<QByteArray>("stallAt");
    QTest::addColumn<bool>("quit"); // the program quits; otherwise the engine is let go

    for (const char *command : {"LIST OUTPUT_MODULES", "LIST SYNTHESIS_VOICES"}) {
        QTest::addRow("quit during %s", command) << QByteArray(command) << true;
        QTest::addRow("engine dropped during %s", command) << QByteArray(command) << false;
    }
}

void TestSpeechThread::endsWhileConnecting()
{
    QFETCH(QByteArray, stallAt);
    QFETCH(bool, quit);

    const QString socket = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    StandInServer server(socket, stallAt);
    QVERIFY(server.listening());
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(socket));

    QPointer<SystemSpeechEngine> engine = new SystemSpeechEngine;
    QTRY_VERIFY(server.stalled());
    QCOMPARE(engine->state(), SpeechEngine::State::Connecting);
    QVERIFY(speechThreads() > 0);
    QCOMPARE(Application::ownedThreads(), 1);

    if (quit) {
        // The event loop's end, as the program's own: the engine is still there.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCOMPARE(QCoreApplication::exec(), 0);
        // Joined, not left behind after a timed-out wait.
        QCOMPARE(Application::ownedThreads(), 0);
        QCOMPARE(engine->state(), SpeechEngine::State::Connecting);
        delete engine; // after its thread: nothing left to tell
    } else {
        delete engine;
        // Ends by itself, without anybody waiting for it.
        QTRY_COMPARE(Application::ownedThreads(), 0);
    }
    // The thread's last instructions after Qt has marked it finished.
    QTRY_COMPARE(speechThreads(), 0);
    // The connection is closed, not abandoned.
    QTRY_VERIFY(server.clientGone());
}

QTEST_MAIN(TestSpeechThread)
#include "tst_speechthread.moc"
