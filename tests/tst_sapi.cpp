// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reader's own Windows speech engine (SAPI) under Wine, against the
// stand-in voice object windows/sapi-check.sh registers for CLSID_SpVoice:
// what the window asks of the voice, as the stand-in recorded it in the file
// VELMORA_SAPI_LOG names, and how the window follows the voice's events.
// Run without the stand-in, it checks what the reader does with Wine's own
// voice, which does nothing it is asked.
#include "Unit1.h"
#include "formfixture.h"
#include "readaloud.h"
#include "sentences.h"
#include "systemspeech.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using velmora::ReadAloud;
using velmora::SpeechEngine;

namespace {

QString markedText(const QPlainTextEdit *pane)
{
    QString marked;
    for (const QTextEdit::ExtraSelection &s : pane->extraSelections())
        if (s.format.background().color() == QColor(0xCD, 0xE8, 0xD9)
            || s.format.background().color() == QColor(0x1F, 0x4A, 0x35))
            marked += s.cursor.selectedText();
    return marked;
}

QStringList logLines()
{
    QFile f(qEnvironmentVariable("VELMORA_SAPI_LOG"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The texts the voice was given to say, in order.
QStringList spoken(const QStringList &lines)
{
    QStringList texts;
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("speak ")) && line.contains(QLatin1String(" | ")))
            texts << line.section(QStringLiteral(" | "), 1);
    return texts;
}

} // namespace

class TestSapi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsAnEntrySentenceBySentence();
    void pauseResumeAndStop();
    void rateOntoSapisRange_data();
    void rateOntoSapisRange();
    void noChineseVoiceSaysHowToAddOne();
    void wineVoiceSaysUnavailable();

private:
    ReadAloud *reader() const { return Form1->readAloud(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    void openEntry(int row)
    {
        Form1->ListBox1->setCurrentRow(row);
        QTextCursor c = Form1->Memo1->textCursor();
        c.setPosition(0);
        Form1->Memo1->setTextCursor(c);
        Form1->Memo1->setFocus();
    }
    bool standIn() const { return qEnvironmentVariableIsSet("VELMORA_SAPI_LOG"); }
    QString sentence(int i) const
    {
        const velmora::TextSpan s = reader()->sentences().at(i);
        return Form1->Memo1->toPlainText().mid(s.start, s.length);
    }
};

void TestSapi::initTestCase()
{
    formfixture::startUp();
    // The one test of the desktop's own engine.
    velmora::Application::setSpeechEngines([] { return new velmora::SystemSpeechEngine; });
}

void TestSapi::init()
{
    if (standIn())
        QFile::remove(qEnvironmentVariable("VELMORA_SAPI_LOG"));
    QVERIFY(formfixture::create(true));
}

void TestSapi::cleanup()
{
    if (Form1)
        formfixture::destroy();
}

void TestSapi::readsAnEntrySentenceBySentence()
{
    if (!standIn())
        QSKIP("needs the stand-in voice");
    qputenv("VELMORA_SAPI_MS", "100");
    openEntry(3);
    press(Qt::Key_F5);
    QTRY_VERIFY(reader()->engine());
    // Each time the voice says a sentence has begun, the mark is on it and it
    // is the last text the voice was given.
    QStringList marks, lastSaid;
    connect(reader()->engine(), &SpeechEngine::stateChanged, this, [&](SpeechEngine::State s) {
        if (s == SpeechEngine::State::Speaking) {
            marks << markedText(Form1->Memo1);
            lastSaid << spoken(logLines()).value(spoken(logLines()).size() - 1);
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(reader()->state(), ReadAloud::State::Reading, 10000);
    QStringList sentences;
    for (int i = 0; i < reader()->sentences().size(); ++i)
        sentences << sentence(i);
    QVERIFY2(sentences.size() >= 3, qPrintable(sentences.join(u'|')));
    QTRY_COMPARE_WITH_TIMEOUT(reader()->state(), ReadAloud::State::Idle, 60000);
    QCOMPARE(Form1->StatusBar1->currentMessage(), QStringLiteral("朗读完毕"));

    const QStringList lines = logLines();
    // One call per sentence, in order, each without waiting and as plain text,
    // and each as it is spoken: without its bullet, indent or 【】.
    QStringList said;
    for (const QString &s : std::as_const(sentences))
        said << velmora::speakableText(s);
    QCOMPARE(spoken(lines), said);
    for (const QString &line : lines)
        if (line.contains(QLatin1String(" | ")))
            QVERIFY2(line.startsWith(QLatin1String("speak async not-xml | ")), qPrintable(line));
    QCOMPARE(marks, sentences);
    QCOMPARE(lastSaid, said);
    QVERIFY(markedText(Form1->Memo1).isEmpty());
    // The voice was set up before the first sentence: events asked for, a
    // Mandarin voice chosen (only the Chinese tokens are offered), normal rate.
    const int first = int(lines.indexOf(QRegularExpression(QStringLiteral("^speak .*"))));
    const QStringList setUp = lines.mid(0, first);
    QVERIFY2(setUp.contains(QStringLiteral("interest start-stream,end-stream,sentence")),
             qPrintable(setUp.join(u'\n')));
    QVERIFY2(setUp.contains(QStringLiteral("rate 0")), qPrintable(setUp.join(u'\n')));
    const QStringList voices = setUp.filter(QRegularExpression(QStringLiteral("^voice ")));
    QCOMPARE(voices.size(), 1);
    QVERIFY2(voices.first().endsWith(QLatin1String("VelmoraStandInHanhan")), qPrintable(voices.first()));
    QStringList offered;
    for (const velmora::SpeechVoice &v : reader()->voices())
        offered << v.name + u' ' + v.locale.name();
    QCOMPARE(offered, (QStringList{"Stand-in Hanhan zh_TW", "Stand-in Huihui zh_CN"}));
    QVERIFY2(lines.filter(QStringLiteral("unexpected")).isEmpty(), qPrintable(lines.join(u'\n')));
}

void TestSapi::pauseResumeAndStop()
{
    if (!standIn())
        QSKIP("needs the stand-in voice");
    qputenv("VELMORA_SAPI_MS", "1500");
    openEntry(3);
    press(Qt::Key_F5);
    QTRY_VERIFY(reader()->engine());
    QTRY_COMPARE_WITH_TIMEOUT(reader()->engine()->state(), SpeechEngine::State::Speaking, 10000);
    const QString first = sentence(0);
    QCOMPARE(markedText(Form1->Memo1), first);

    press(Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(reader()->state(), ReadAloud::State::Paused);
    QCOMPARE(logLines().last(), QStringLiteral("pause"));
    // Paused past the sentence's length: nothing more is said, the mark stays.
    QTest::qWait(2000);
    QCOMPARE(spoken(logLines()), QStringList{first});
    QCOMPARE(markedText(Form1->Memo1), first);

    press(Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(reader()->state(), ReadAloud::State::Reading);
    QCOMPARE(logLines().last(), QStringLiteral("resume"));
    QTRY_COMPARE_WITH_TIMEOUT(spoken(logLines()).size(), 2, 5000);
    QTRY_COMPARE(markedText(Form1->Memo1), sentence(1));

    press(Qt::Key_Escape);
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QCOMPARE(logLines().last(), QStringLiteral("speak async purge"));
    QVERIFY(markedText(Form1->Memo1).isEmpty());
    // The purged sentence's end changes nothing and nothing more is said.
    QTest::qWait(2500);
    QCOMPARE(spoken(logLines()).size(), 2);
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QVERIFY(markedText(Form1->Memo1).isEmpty());

    // Read again after the stop: from the caret, at once.
    press(Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(spoken(logLines()).size(), 3, 5000);
    QCOMPARE(spoken(logLines()).last(), first);
    press(Qt::Key_Escape);
}

void TestSapi::rateOntoSapisRange_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("call");
    QTest::newRow("one step faster") << 1 << "rate 1";
    QTest::newRow("three slower") << -3 << "rate -3";
    QTest::newRow("fastest") << 10 << "rate 10";
    QTest::newRow("past the slowest") << -15 << "rate -10";
}

void TestSapi::rateOntoSapisRange()
{
    if (!standIn())
        QSKIP("needs the stand-in voice");
    QFETCH(int, steps);
    QFETCH(QString, call);
    reader()->connectEngine();
    QTRY_COMPARE_WITH_TIMEOUT(reader()->engine()->state(), SpeechEngine::State::Ready, 10000);
    reader()->changeRate(steps);
    QCOMPARE(logLines().last(), call);
}

void TestSapi::noChineseVoiceSaysHowToAddOne()
{
    if (!standIn())
        QSKIP("needs the stand-in voice");
    openEntry(3);
    press(Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(reader()->state(), ReadAloud::State::Idle, 10000);
    const QString message = Form1->StatusBar1->currentMessage();
    QVERIFY2(message.contains(QStringLiteral("设置 → 时间和语言 → 语音")), qPrintable(message));
    QVERIFY(spoken(logLines()).isEmpty());
    QVERIFY(logLines().filter(QRegularExpression(QStringLiteral("^voice "))).isEmpty());
}

void TestSapi::wineVoiceSaysUnavailable()
{
    if (standIn())
        QSKIP("for Wine's own voice");
    openEntry(3);
    const QString text = Form1->Memo1->toPlainText();
    for (int attempt = 0; attempt < 2; ++attempt) {
        press(Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(reader()->state(), ReadAloud::State::Idle, 10000);
        QTRY_VERIFY2(
            Form1->StatusBar1->currentMessage().contains(QStringLiteral("Windows 的语音服务（SAPI）不可用")),
            qPrintable(Form1->StatusBar1->currentMessage()));
        QVERIFY(Form1->Memo1->extraSelections().isEmpty());
        QCOMPARE(Form1->Memo1->toPlainText(), text);
    }
    // And the reader goes on.
    Form1->ListBox1->setCurrentRow(4);
    QVERIFY(Form1->Memo1->toPlainText() != text);
}

QTEST_MAIN(TestSapi)
#include "tst_sapi.moc"
