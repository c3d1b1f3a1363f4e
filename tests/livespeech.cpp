// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Read-aloud through the desktop's real engine (speech-dispatcher with
// espeak-ng), run by tests/speech.sh on a private speech-dispatcher with no
// sound card. Not part of ctest: it needs that set-up and takes a minute.
#include "formfixture.h"
#include "readaloud.h"
#include "readercommands.h"
#include "systemspeech.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QTest>

#include <clocale>
#include <cstdlib>

#include <libspeechd.h>

using velmora::ReadAloud;
using velmora::SpeechEngine;

namespace {

// Run on its own by tests/speech.sh with speech-dispatcher out of reach.
bool unreachable()
{
    return qEnvironmentVariableIsSet("VELMORA_SPEECH_UNREACHABLE");
}

const QString Sample = QStringLiteral("肠道是人体清除废物的重要通道。每天喝足够的白开水！"
                                      "为什么要定时排便？全天约1.5升水，每晚睡7~8小时。");

const QString LongSentence =
    QStringLiteral("膳食纤维主要来自蔬菜、水果、全谷物和豆类，能增加粪便体积、让大便保持松软，"
                   "成年人每天宜吃蔬菜三百到五百克、水果二百到三百五十克，全谷物和杂豆五十到一百五十克，"
                   "再加上充足的饮水和每周至少一百五十分钟的中等强度身体活动，肠道才能规律、顺畅地工作。");

struct Change
{
    qint64 ms;
    SpeechEngine::State state;
    int sentence;
};

const char *name(SpeechEngine::State s)
{
    switch (s) {
    case SpeechEngine::State::Connecting:
        return "Connecting";
    case SpeechEngine::State::Unavailable:
        return "Unavailable";
    case SpeechEngine::State::Ready:
        return "Ready";
    case SpeechEngine::State::Speaking:
        return "Speaking";
    case SpeechEngine::State::Paused:
        return "Paused";
    case SpeechEngine::State::Failed:
        return "Failed";
    }
    return "?";
}

// A second speech-dispatcher client speaking as Orca does, at priority
// "message": what a screen reader says must go first and never be cut off by
// the reader.
class ScreenReaderStandIn
{
public:
    enum Event { Began, Ended, Cancelled };

    ScreenReaderStandIn()
    {
        char *error = nullptr;
        m_spd = spd_open2("stand-in", "screen-reader", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        std::free(error);
        if (!m_spd)
            return;
        s_self = this;
        m_spd->callback_begin = m_spd->callback_end = m_spd->callback_cancel = &ScreenReaderStandIn::report;
        spd_set_notification_on(m_spd, SPD_BEGIN);
        spd_set_notification_on(m_spd, SPD_END);
        spd_set_notification_on(m_spd, SPD_CANCEL);
        spd_set_language(m_spd, "cmn");
    }
    ~ScreenReaderStandIn()
    {
        if (m_spd)
            spd_close(m_spd);
        s_self = nullptr;
    }
    bool connected() const { return m_spd; }
    int say(const char *text) { return spd_say(m_spd, SPD_MESSAGE, text); }
    bool has(int id, Event event) const
    {
        QMutexLocker lock(&m_mutex);
        return m_events.contains({id, event});
    }

private:
    static void report(size_t msgId, size_t, SPDNotificationType type)
    {
        if (!s_self)
            return;
        QMutexLocker lock(&s_self->m_mutex);
        const Event e = type == SPD_EVENT_BEGIN ? Began : type == SPD_EVENT_END ? Ended : Cancelled;
        s_self->m_events.append({int(msgId), e});
    }

    static inline ScreenReaderStandIn *s_self = nullptr;
    SPDConnection *m_spd = nullptr;
    mutable QMutex m_mutex;
    QList<std::pair<int, Event>> m_events;
};

} // namespace

class LiveSpeech : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void readsSentenceBySentence();
    void pausesAndResumes();
    void stopsAtOnce();
    void fasterRateSpeaksSooner();
    void screenReaderGoesFirst();
    void stopLeavesScreenReaderSpeaking();
    void unreachableEngineIsReported();

private:
    ReadAloud *reader() const { return Form1->readAloud(); }
    void watch();
    void showSample();
    qint64 readAndTime(); // ms from F5 to the end, one reading of the sample

    QElapsedTimer m_clock;
    QList<Change> m_changes;
    QMetaObject::Connection m_watch;
};

void LiveSpeech::initTestCase()
{
    formfixture::startUp();
    // The one test of the desktop's own engine.
    velmora::Application::setSpeechEngines([] { return new velmora::SystemSpeechEngine; });
    QVERIFY(formfixture::create(false));
    if (unreachable())
        return;
    showSample();
    // The first reading connects: speech-dispatcher lists every voice first.
    m_clock.start();
    QTest::keyClick(Form1, Qt::Key_F5);
    QCOMPARE(reader()->state(), ReadAloud::State::Connecting);
    QTRY_VERIFY_WITH_TIMEOUT(reader()->state() != ReadAloud::State::Connecting, 120000);
    qInfo("locale %s (Qt: %s); engine connected after %lld ms; %lld Mandarin voices; reading with \"%s\"",
          std::setlocale(LC_CTYPE, nullptr), qPrintable(QLocale::system().name()), m_clock.elapsed(),
          qlonglong(reader()->voices().size()), qPrintable(reader()->voice()));
    QVERIFY2(reader()->engine(), qPrintable(Form1->StatusBar1->currentMessage()));
    QVERIFY(reader()->voice().contains(QStringLiteral("Mandarin")));
    reader()->stop();
}

void LiveSpeech::cleanupTestCase()
{
    formfixture::destroy();
}

void LiveSpeech::init()
{
    if (unreachable())
        return;
    // What an earlier test cut off may still be reported for a while; each
    // test counts only its own.
    QTest::qWait(1500);
    QTRY_COMPARE_WITH_TIMEOUT(reader()->engine()->state(), SpeechEngine::State::Ready, 10000);
    m_changes.clear();
    watch();
}

void LiveSpeech::watch()
{
    disconnect(m_watch);
    m_watch = connect(reader()->engine(), &SpeechEngine::stateChanged, this, [this](SpeechEngine::State s) {
        m_changes.append({m_clock.elapsed(), s, reader()->current()});
    });
}

void LiveSpeech::showSample()
{
    Form1->Memo1->setPlainText(Sample);
    Form1->Memo1->moveCursor(QTextCursor::Start);
    Form1->Memo1->setFocus();
}

void LiveSpeech::readsSentenceBySentence()
{
    showSample();
    const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    m_clock.restart();
    QTest::keyClick(Form1, Qt::Key_F5);
    QCOMPARE(reader()->state(), ReadAloud::State::Reading);
    const int count = int(reader()->sentences().size());
    QCOMPARE(count, 4);
    bool shot = false;
    QElapsedTimer limit;
    limit.start();
    while (reader()->state() != ReadAloud::State::Idle && limit.elapsed() < 60000) {
        QTest::qWait(20);
        if (!shot && !shots.isEmpty() && reader()->current() == 1) {
            Form1->grab().save(QDir(shots).filePath(QStringLiteral("live-reading.png")));
            shot = true;
        }
    }
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    // In the script the locale chose: 朗讀完畢 under zh_TW and zh_HK.
    QCOMPARE(Form1->StatusBar1->currentMessage(), ReadAloud::tr("朗读完毕"));

    // Per sentence: the engine began it and ended it while the mark was on it.
    for (const Change &c : std::as_const(m_changes))
        qInfo("%6lld ms  %-9s sentence %d", c.ms, name(c.state), c.sentence + 1);
    for (int i = 0; i < count; ++i) {
        const auto began = std::find_if(m_changes.begin(), m_changes.end(), [i](const Change &c) {
            return c.sentence == i && c.state == SpeechEngine::State::Speaking;
        });
        QVERIFY2(began != m_changes.end(), qPrintable(QStringLiteral("sentence %1 never began").arg(i + 1)));
        const auto ended = std::find_if(
            began, m_changes.end(), [](const Change &c) { return c.state == SpeechEngine::State::Ready; });
        QVERIFY2(ended != m_changes.end(), qPrintable(QStringLiteral("sentence %1 never ended").arg(i + 1)));
        qInfo("sentence %d: began %lld ms after F5, spoken in %lld ms", i + 1, began->ms,
              ended->ms - began->ms);
    }
    // One start and one end a sentence, nothing left over from the stopped first reading.
    QCOMPARE(std::count_if(m_changes.begin(), m_changes.end(),
                           [](const Change &c) { return c.state == SpeechEngine::State::Speaking; }),
             qsizetype(count));
    QCOMPARE(std::count_if(m_changes.begin(), m_changes.end(),
                           [](const Change &c) { return c.state == SpeechEngine::State::Ready; }),
             qsizetype(count));
}

void LiveSpeech::pausesAndResumes()
{
    showSample();
    m_clock.restart();
    QTest::keyClick(Form1, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(m_changes.begin(), m_changes.end(),
                    [](const Change &c) { return c.state == SpeechEngine::State::Speaking; }),
        10000);
    const qint64 asked = m_clock.elapsed();
    QTest::keyClick(Form1, Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(reader()->state(), ReadAloud::State::Paused);
    QTest::qWait(3000);
    const int heldAt = reader()->current();
    const int saidWhilePaused =
        int(std::count_if(m_changes.begin(), m_changes.end(), [asked](const Change &c) {
            return c.ms > asked + 500 && c.state == SpeechEngine::State::Speaking;
        }));
    for (const Change &c : std::as_const(m_changes))
        qInfo("%6lld ms  %-9s sentence %d", c.ms, name(c.state), c.sentence + 1);
    qInfo("paused at %lld ms; the engine was %s 3 s later, still on sentence %d", asked,
          name(reader()->engine()->state()), heldAt + 1);
    QCOMPARE(heldAt, 0);
    QCOMPARE(saidWhilePaused, 0); // nothing new began while paused

    QTest::keyClick(Form1, Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(reader()->state(), ReadAloud::State::Reading);
    QTRY_COMPARE_WITH_TIMEOUT(reader()->state(), ReadAloud::State::Idle, 60000);
    // In the script the locale chose: 朗讀完畢 under zh_TW and zh_HK.
    QCOMPARE(Form1->StatusBar1->currentMessage(), ReadAloud::tr("朗读完毕"));
    const int began = int(std::count_if(m_changes.begin(), m_changes.end(), [](const Change &c) {
        return c.state == SpeechEngine::State::Speaking;
    }));
    qInfo("after resuming: %d Speaking reports in all, reading finished at %lld ms", began,
          m_clock.elapsed());
}

void LiveSpeech::stopsAtOnce()
{
    showSample();
    m_clock.restart();
    QTest::keyClick(Form1, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(m_changes.begin(), m_changes.end(),
                    [](const Change &c) { return c.state == SpeechEngine::State::Speaking; }),
        10000);
    const qint64 asked = m_clock.elapsed();
    QTest::keyClick(Form1, Qt::Key_Escape);
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QTRY_COMPARE_WITH_TIMEOUT(reader()->engine()->state(), SpeechEngine::State::Ready, 3000);
    qInfo("Esc at %lld ms: the engine was silent %lld ms later", asked, m_clock.elapsed() - asked);
    QTest::qWait(1500);
    QVERIFY(std::none_of(m_changes.begin(), m_changes.end(), [asked](const Change &c) {
        return c.ms > asked && c.state == SpeechEngine::State::Speaking;
    }));
    QVERIFY(Form1->Memo1->extraSelections().isEmpty());
}

qint64 LiveSpeech::readAndTime()
{
    showSample();
    m_clock.restart();
    QTest::keyClick(Form1, Qt::Key_F5);
    if (!QTest::qWaitFor([this] { return reader()->state() == ReadAloud::State::Idle; }, 60000))
        return -1;
    return m_clock.elapsed();
}

void LiveSpeech::fasterRateSpeaksSooner()
{
    const qint64 normal = readAndTime();
    for (int i = 0; i < 8; ++i)
        Form1->commands()->faster->trigger();
    QCOMPARE(reader()->rate(), 0.8);
    const qint64 fast = readAndTime();
    for (int i = 0; i < 16; ++i)
        Form1->commands()->slower->trigger();
    QCOMPARE(reader()->rate(), -0.8);
    const qint64 slow = readAndTime();
    qInfo("the sample read in %lld ms at normal rate, %lld ms at +80%%, %lld ms at -80%%", normal, fast,
          slow);
    QVERIFY(normal > 0 && fast > 0 && slow > 0);
    QVERIFY(fast < normal);
    QVERIFY(slow > normal);
}

void LiveSpeech::screenReaderGoesFirst()
{
    ScreenReaderStandIn screenReader;
    QVERIFY(screenReader.connected());
    // One long sentence, so that waiting for its end would show.
    Form1->Memo1->setPlainText(LongSentence);
    Form1->Memo1->moveCursor(QTextCursor::Start);
    Form1->Memo1->setFocus();
    m_clock.restart();
    QTest::keyClick(Form1, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(m_changes.begin(), m_changes.end(),
                    [](const Change &c) { return c.state == SpeechEngine::State::Speaking; }),
        10000);
    // Its answer to a key, while the reader's sentence is spoken.
    const qint64 asked = m_clock.elapsed();
    const int id = screenReader.say("第一章");
    QVERIFY(id > 0);
    QTRY_VERIFY_WITH_TIMEOUT(screenReader.has(id, ScreenReaderStandIn::Began), 5000);
    const qint64 began = m_clock.elapsed();
    const auto ended = [this] {
        return std::count_if(m_changes.begin(), m_changes.end(),
                             [](const Change &c) { return c.state == SpeechEngine::State::Ready; });
    };
    // It did not wait for the sentence to end, and nothing of its own was cut off.
    QCOMPARE(ended(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(screenReader.has(id, ScreenReaderStandIn::Ended), 10000);
    QVERIFY(!screenReader.has(id, ScreenReaderStandIn::Cancelled));
    // The interrupted sentence is said again after it, to its end.
    QTRY_COMPARE_WITH_TIMEOUT(reader()->state(), ReadAloud::State::Idle, 60000);
    // In the script the locale chose: 朗讀完畢 under zh_TW and zh_HK.
    QCOMPARE(Form1->StatusBar1->currentMessage(), ReadAloud::tr("朗读完毕"));
    QCOMPARE(ended(), 1);
    qInfo("the screen reader spoke %lld ms after asking; the reader's sentence, said again after it, ended "
          "at %lld ms",
          began - asked, m_changes.last().ms);
}

void LiveSpeech::stopLeavesScreenReaderSpeaking()
{
    ScreenReaderStandIn screenReader;
    QVERIFY(screenReader.connected());
    for (const auto key : {Qt::Key_Escape, Qt::Key_F5}) {
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_F5 ? Qt::ShiftModifier : Qt::NoModifier;
        showSample();
        m_changes.clear();
        QTest::keyClick(Form1, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(m_changes.begin(), m_changes.end(),
                        [](const Change &c) { return c.state == SpeechEngine::State::Speaking; }),
            10000);
        const int id =
            screenReader.say("屏幕阅读器正在说一段较长的话，阅读器停止或暂停朗读时，这段话不应被打断，"
                             "它要一直说到最后一个字，不论阅读器在这时做了什么，也不论用户按下了哪个键，"
                             "屏幕阅读器自己的话总是由它自己决定何时停止。");
        QVERIFY(id > 0);
        QTRY_VERIFY_WITH_TIMEOUT(screenReader.has(id, ScreenReaderStandIn::Began), 5000);
        QVERIFY(!screenReader.has(id, ScreenReaderStandIn::Ended)); // still speaking
        QTest::keyClick(Form1, key, modifiers); // Esc stops, Shift+F5 pauses
        QVERIFY(reader()->state() == ReadAloud::State::Idle || reader()->state() == ReadAloud::State::Paused);
        QTRY_VERIFY_WITH_TIMEOUT(screenReader.has(id, ScreenReaderStandIn::Ended)
                                     || screenReader.has(id, ScreenReaderStandIn::Cancelled),
                                 20000);
        qInfo("%s while the screen reader spoke: its speech %s", key == Qt::Key_Escape ? "Esc" : "Shift+F5",
              screenReader.has(id, ScreenReaderStandIn::Ended) ? "ran to its end" : "was cancelled");
        QVERIFY(screenReader.has(id, ScreenReaderStandIn::Ended));
        QVERIFY(!screenReader.has(id, ScreenReaderStandIn::Cancelled));
        reader()->stop();
        QTest::qWait(1500);
    }
}

void LiveSpeech::unreachableEngineIsReported()
{
    if (!unreachable())
        QSKIP("needs speech-dispatcher out of reach (tests/speech.sh runs it so)");
    showSample();
    QTest::keyClick(Form1, Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(reader()->state(), ReadAloud::State::Idle, 60000);
    const QString message = Form1->StatusBar1->currentMessage();
    qInfo("with speech-dispatcher out of reach the status bar says: %s", qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("speech-dispatcher-espeak-ng")));
    QVERIFY(message.contains(QStringLiteral("speech-dispatcher 和")));
    QVERIFY(Form1->Memo1->extraSelections().isEmpty());
    QCOMPARE(Form1->Memo1->toPlainText(), Sample);
}

QTEST_MAIN(LiveSpeech)
#include "livespeech.moc"
