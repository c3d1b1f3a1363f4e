// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakespeechengine.h"
#include "formfixture.h"
#include "hitmarker.h"
#include "readaloud.h"
#include "readercommands.h"
#include "searchpopup.h"
#include "systemspeech.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using velmora::ReadAloud;
using velmora::SpeechEngine;
using velmora::SpeechVoice;

namespace {

const QString Sample = QStringLiteral("第一句。第二句！第三句？\n第四句");

// The text under the reading mark, empty when there is none.
QString markedText(const QPlainTextEdit *pane)
{
    QString marked;
    for (const QTextEdit::ExtraSelection &s : pane->extraSelections())
        if (velmora::isReadingMark(s))
            marked += s.cursor.selectedText();
    return marked;
}

} // namespace

class TestReadAloud : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsAtTheCaret_data();
    void startsAtTheCaret();
    void readsOnlyTheSelection();
    void readsThePaneWithFocus_data();
    void readsThePaneWithFocus();
    void pauseAndResume();
    void pauseWithoutEnginePauseSaysTheSentenceAgain_data();
    void pauseWithoutEnginePauseSaysTheSentenceAgain();
    void pausedAgainBeforeTheEngineIsQuietSaysNothing();
    void sentenceEndingWhilePausedGoesOnAfterResume();
    void stops_data();
    void stops();
    void restartIgnoresTheCutOffSentence_data();
    void restartIgnoresTheCutOffSentence();
    void engineErrorStopsAndReconnectsNextTime();
    void silentEngineTimesOut();
    void missingEngineOrVoiceChangesNothing_data();
    void missingEngineOrVoiceChangesNothing();
    void connectingFirstThenReading();
    void mandarinVoicesOnly();
    void mandarinLanguageCodes_data();
    void mandarinLanguageCodes();
    void panesAreReadInWholeSentences_data();
    void panesAreReadInWholeSentences();
    void rateSteps();
    void markStaysInViewAndCaretStays();
    void searchMarksSurviveReading();
    void contextMenuOffersReading();
#if !VELMORA_HAVE_SPEECH
    void builtWithoutSpeech();
#endif
    void voiceMenuSaysWhatIsMissing_data();
    void voiceMenuSaysWhatIsMissing();
    void formReadsWithTheEngineItIsGiven();

private:
    FakeSpeechEngine *engine() const
    {
        return m_engines.isEmpty() ? nullptr : m_engines.last().data();
    }
    ReadAloud *reader() const
    {
        return Form1->readAloud();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    void showSample(int caret);

    QList<QPointer<FakeSpeechEngine>> m_engines;
    SpeechEngine::State m_initial = SpeechEngine::State::Ready;
    QList<SpeechVoice> m_voices;
};

void TestReadAloud::initTestCase()
{
    formfixture::startUp();
}

void TestReadAloud::init()
{
    QVERIFY(formfixture::create(true, formfixture::StartScript::Simplified));
    m_engines.clear();
    m_initial = SpeechEngine::State::Ready;
    m_voices = FakeSpeechEngine::mandarin();
    reader()->setEngineFactory([this] {
        auto *e = new FakeSpeechEngine(m_initial, m_voices);
        m_engines.append(e);
        return e;
    });
}

void TestReadAloud::cleanup()
{
    formfixture::destroy();
}

void TestReadAloud::showSample(int caret)
{
    Form1->Memo1->setPlainText(Sample);
    QTextCursor c = Form1->Memo1->textCursor();
    c.setPosition(caret);
    Form1->Memo1->setTextCursor(c);
    Form1->Memo1->setFocus();
}

void TestReadAloud::startsAtTheCaret_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<QStringList>("sentences");
    QTest::newRow("at the start") << 0 << QStringList{"第一句。", "第二句！", "第三句？", "第四句"};
    QTest::newRow("inside the second") << 5 << QStringList{"第二句！", "第三句？", "第四句"};
    QTest::newRow("right after a full stop") << 4 << QStringList{"第二句！", "第三句？", "第四句"};
    QTest::newRow("on the last line") << 14 << QStringList{"第四句"};
}

void TestReadAloud::startsAtTheCaret()
{
    QFETCH(int, caret);
    QFETCH(QStringList, sentences);
    showSample(caret);
    QSignalSpy notices(reader(), &ReadAloud::notice);
    QSignalSpy progress(reader(), &ReadAloud::progress);
    press(Qt::Key_F5);
    QVERIFY(engine());
    QCOMPARE(reader()->state(), ReadAloud::State::Reading);
    QCOMPARE(engine()->said, QStringList{sentences.first()});
    QCOMPARE(markedText(Form1->Memo1), sentences.first());
    QVERIFY(Form1->commands()->stopReading->isEnabled());

    // Each end of speech brings the next sentence and moves the mark to it.
    for (int i = 1; i < sentences.size(); ++i) {
        engine()->begin();
        engine()->end();
        QCOMPARE(engine()->said.last(), sentences[i]);
        QCOMPARE(markedText(Form1->Memo1), sentences[i]);
    }
    engine()->begin();
    engine()->end();
    QCOMPARE(engine()->said, sentences);
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QVERIFY(markedText(Form1->Memo1).isEmpty());
    // Which sentence is read is progress, one a sentence; only the end is a
    // notice for a screen reader to say, which would otherwise cut in each time.
    QCOMPARE(progress.size(), sentences.size());
    QCOMPARE(progress.last().first().toString(),
             QStringLiteral("正在朗读：第 %1 句，共 %1 句").arg(sentences.size()));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().first().toString(), QStringLiteral("朗读完毕"));
    QCOMPARE(Form1->Memo1->textCursor().position(), caret);
    QCOMPARE(Form1->StatusBar1->currentMessage(), QStringLiteral("朗读完毕"));
    QVERIFY(!Form1->commands()->stopReading->isEnabled());
}

void TestReadAloud::readsOnlyTheSelection()
{
    showSample(0);
    QTextCursor c = Form1->Memo1->textCursor();
    c.setPosition(5);
    c.setPosition(11, QTextCursor::KeepAnchor); // 二句！第三句
    Form1->Memo1->setTextCursor(c);
    press(Qt::Key_F5);
    engine()->speakOut();
    QCOMPARE(engine()->said, (QStringList{"二句！", "第三句"}));
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QCOMPARE(Form1->Memo1->textCursor().selectedText(), QStringLiteral("二句！第三句"));
}

void TestReadAloud::readsThePaneWithFocus_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("pane");
    QTest::newRow("reading pane") << 0 << "Memo1"
                                  << "Memo1";
    QTest::newRow("contents list reads the entry") << 0 << "ListBox1"
                                                   << "Memo1";
    QTest::newRow("timetable pane") << 1 << "Memo2"
                                    << "Memo2";
    QTest::newRow("timetable tab") << 1 << ""
                                   << "Memo2";
    QTest::newRow("About page") << 2 << ""
                                << "";
}

void TestReadAloud::readsThePaneWithFocus()
{
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(QString, pane);
    Form1->PageControl1->setCurrentIndex(page);
    if (focus.isEmpty())
        Form1->PageControl1->tabBar()->setFocus();
    else
        Form1->findChild<QWidget *>(focus)->setFocus();
    const QString source =
        pane.isEmpty() ? Form1->Label2->text() : Form1->findChild<QPlainTextEdit *>(pane)->toPlainText();
    const velmora::TextSpan first = velmora::splitSentences(source).first();
    press(Qt::Key_F5);
    QVERIFY(engine());
    QCOMPARE(engine()->said.value(0), source.mid(first.start, first.length));
    QCOMPARE(reader()->pane() ? reader()->pane()->objectName() : QString(), pane);
    if (page == 2) {
        // The About texts in order, the key list, then the version and licence.
        engine()->speakOut();
        const QString all = engine()->said.join(QString());
        QVERIFY(all.contains(QStringLiteral("请使用其他搜索引擎")));
        QVERIFY(all.indexOf(QStringLiteral("减慢、加快朗读语速"))
                < all.indexOf(QStringLiteral("GPL-3.0-or-later")));
        QVERIFY(engine()->said.last().endsWith(QStringLiteral("不能代替医生的诊治。")));
    }
}

void TestReadAloud::pauseAndResume()
{
    showSample(0);
    press(Qt::Key_F5);
    engine()->begin();
    press(Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(engine()->pauses, 1);
    QCOMPARE(engine()->state(), SpeechEngine::State::Paused);
    QCOMPARE(reader()->state(), ReadAloud::State::Paused);
    QCOMPARE(Form1->commands()->pauseReading->text(), QStringLiteral("继续朗读"));
    QCOMPARE(markedText(Form1->Memo1), QStringLiteral("第一句。"));

    press(Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(engine()->resumes, 1);
    QCOMPARE(reader()->state(), ReadAloud::State::Reading);
    QCOMPARE(Form1->commands()->pauseReading->text(), QStringLiteral("暂停朗读"));
    QCOMPARE(engine()->said.size(), 1); // resumed, not said again
    engine()->end();
    QCOMPARE(engine()->said.last(), QStringLiteral("第二句！"));

    // A pause asked before the engine began is applied when it begins.
    press(Qt::Key_F5, Qt::ShiftModifier);
    engine()->begin();
    QCOMPARE(engine()->pauses, 3);
    QCOMPARE(engine()->state(), SpeechEngine::State::Paused);
}

void TestReadAloud::pauseWithoutEnginePauseSaysTheSentenceAgain_data()
{
    QTest::addColumn<bool>("late");
    QTest::newRow("stop reported at once") << false;
    QTest::newRow("stop reported after resuming") << true;
}

void TestReadAloud::pauseWithoutEnginePauseSaysTheSentenceAgain()
{
    // An engine whose pause cannot be trusted is stopped instead.
    QFETCH(bool, late);
    showSample(0);
    press(Qt::Key_F5);
    engine()->pausable = false;
    engine()->stopReportedLate = late;
    engine()->begin();
    engine()->end();
    engine()->begin(); // the second sentence
    press(Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(reader()->state(), ReadAloud::State::Paused);
    QCOMPARE(engine()->pauses, 0);
    QCOMPARE(engine()->stops, 1);
    QCOMPARE(markedText(Form1->Memo1), QStringLiteral("第二句！"));
    press(Qt::Key_F5, Qt::ShiftModifier);
    if (late)
        engine()->end(); // the cut-off sentence's end
    QCOMPARE(engine()->resumes, 0);
    QTRY_COMPARE(engine()->said, (QStringList{"第一句。", "第二句！", "第二句！"}));
    QCOMPARE(reader()->state(), ReadAloud::State::Reading);
    engine()->begin();
    engine()->end();
    QCOMPARE(engine()->said.last(), QStringLiteral("第三句？"));
}

void TestReadAloud::pausedAgainBeforeTheEngineIsQuietSaysNothing()
{
    showSample(0);
    press(Qt::Key_F5);
    engine()->pausable = false;
    engine()->begin();
    press(Qt::Key_F5, Qt::ShiftModifier);
    press(Qt::Key_F5, Qt::ShiftModifier); // resumed: waits for the engine to be quiet
    press(Qt::Key_F5, Qt::ShiftModifier); // and paused again meanwhile
    QTest::qWait(ReadAloud::SettleMs * 3);
    QCOMPARE(engine()->said, QStringList{"第一句。"});
    QCOMPARE(reader()->state(), ReadAloud::State::Paused);
    press(Qt::Key_F5, Qt::ShiftModifier);
    QTRY_COMPARE(engine()->said, (QStringList{"第一句。", "第一句。"}));
}

void TestReadAloud::sentenceEndingWhilePausedGoesOnAfterResume()
{
    // Some engines pause only at the end of what they were given.
    showSample(0);
    press(Qt::Key_F5);
    engine()->begin();
    press(Qt::Key_F5, Qt::ShiftModifier);
    engine()->end();
    QCOMPARE(engine()->said.size(), 1);
    QCOMPARE(reader()->state(), ReadAloud::State::Paused);
    press(Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(engine()->resumes, 0);
    QCOMPARE(engine()->said, (QStringList{"第一句。", "第二句！"}));
}

void TestReadAloud::stops_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("another entry") << "entry";
    QTest::newRow("text edited") << "edit";
    QTest::newRow("window closed") << "close";
    QTest::newRow("context menu stop") << "action";
}

void TestReadAloud::stops()
{
    QFETCH(QString, how);
    showSample(0);
    press(Qt::Key_F5);
    engine()->begin();
    if (how == u"Esc")
        press(Qt::Key_Escape);
    else if (how == u"entry")
        Form1->ListBox1->setCurrentRow(3);
    else if (how == u"edit")
        QTest::keyClicks(Form1->Memo1, QStringLiteral("x"));
    else if (how == u"close")
        Form1->close();
    else
        Form1->commands()->stopReading->trigger();
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QCOMPARE(engine()->stops, 1);
    QCOMPARE(engine()->state(), SpeechEngine::State::Ready);
    QCOMPARE(engine()->said.size(), 1); // the stop's own end of speech reads nothing more
    QVERIFY(markedText(Form1->Memo1).isEmpty());
    QVERIFY(!Form1->commands()->stopReading->isEnabled());
    QVERIFY(!Form1->commands()->pauseReading->isEnabled());
    engine()->begin();
    engine()->end();
    QCOMPARE(engine()->said.size(), 1);
}

void TestReadAloud::restartIgnoresTheCutOffSentence_data()
{
    QTest::addColumn<bool>("late");
    QTest::addColumn<bool>("lateStart");
    QTest::newRow("stop reported at once") << false << false;
    QTest::newRow("end reported after the restart") << true << false;
    // What speech-dispatcher did here: the cut-off text's start and end came
    // after the new reading had begun.
    QTest::newRow("start and end reported after the restart") << true << true;
}

void TestReadAloud::restartIgnoresTheCutOffSentence()
{
    QFETCH(bool, late);
    QFETCH(bool, lateStart);
    showSample(0);
    press(Qt::Key_F5);
    engine()->stopReportedLate = late;
    if (!lateStart)
        engine()->begin();
    QTextCursor c = Form1->Memo1->textCursor();
    c.setPosition(9); // in the third sentence
    Form1->Memo1->setTextCursor(c);
    press(Qt::Key_F5);
    QCOMPARE(markedText(Form1->Memo1), QStringLiteral("第三句？"));
    if (lateStart)
        engine()->begin();
    if (late)
        engine()->end();
    QCOMPARE(engine()->said, QStringList{"第一句。"}); // nothing new until the engine is quiet
    QTRY_COMPARE(engine()->said, (QStringList{"第一句。", "第三句？"}));
    engine()->begin();
    engine()->end();
    QCOMPARE(engine()->said.last(), QStringLiteral("第四句"));
    QCOMPARE(m_engines.size(), 1);
}

void TestReadAloud::engineErrorStopsAndReconnectsNextTime()
{
    showSample(0);
    press(Qt::Key_F5);
    engine()->begin();
    engine()->fail(QStringLiteral("audio device lost"));
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QVERIFY(markedText(Form1->Memo1).isEmpty());
    const QString message = Form1->StatusBar1->currentMessage();
    QVERIFY2(message.contains(QStringLiteral("朗读出错"))
                 && message.contains(QStringLiteral("audio device lost")),
             qPrintable(message));
    QTRY_VERIFY(m_engines.first().isNull()); // the broken engine is let go
    press(Qt::Key_F5);
    QCOMPARE(m_engines.size(), 2);
    QCOMPARE(engine()->said, QStringList{"第一句。"});
}

void TestReadAloud::silentEngineTimesOut()
{
    reader()->setStartTimeout(50);
    showSample(0);
    press(Qt::Key_F5);
    QCOMPARE(reader()->state(), ReadAloud::State::Reading);
    QTRY_COMPARE_WITH_TIMEOUT(reader()->state(), ReadAloud::State::Idle, 2000);
    QVERIFY(Form1->StatusBar1->currentMessage().contains(QStringLiteral("没有响应")));
    QVERIFY(markedText(Form1->Memo1).isEmpty());
}

void TestReadAloud::missingEngineOrVoiceChangesNothing_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<bool>("laterUnavailable");
    QTest::addColumn<QList<SpeechVoice>>("voices");
    QTest::addColumn<QStringList>("mentions");
    const QList<SpeechVoice> none;
    const QList<SpeechVoice> others = {
        {"English (Great Britain)", QLocale(QLocale::English, QLocale::UnitedKingdom)},
        {"Chinese (Cantonese)", QLocale(QLocale::Cantonese)},
        {"Hakka Chinese", QLocale::c()}};
    // Built without speech there is nothing to install; nor is there on Windows.
#if defined(Q_OS_WIN)
    const QStringList both{"Windows 的语音服务"};
    const QStringList addVoice{"中文", "设置 → 时间和语言 → 语音"};
#else
    const QStringList both = VELMORA_HAVE_SPEECH
        ? QStringList{"speech-dispatcher 和", "speech-dispatcher-espeak-ng"}
        : QStringList{"此版本不带语音引擎"};
    const QStringList addVoice{"中文", "speech-dispatcher-espeak-ng"};
#endif
    QTest::newRow("no engine") << int(SpeechEngine::State::Unavailable) << false << none << both;
    QTest::newRow("engine found unreachable") << int(SpeechEngine::State::Connecting) << true << none << both;
    QTest::newRow("no Mandarin voice") << int(SpeechEngine::State::Ready) << false << others << addVoice;
}

void TestReadAloud::missingEngineOrVoiceChangesNothing()
{
    QFETCH(int, initial);
    QFETCH(bool, laterUnavailable);
    QFETCH(QList<SpeechVoice>, voices);
    QFETCH(QStringList, mentions);
    m_initial = SpeechEngine::State(initial);
    m_voices = voices;
    Form1->ListBox1->setCurrentRow(97);
    QTextCursor c = Form1->Memo1->textCursor();
    c.setPosition(300);
    Form1->Memo1->setTextCursor(c);
    Form1->Memo1->setFocus();
    const QString text = Form1->Memo1->toPlainText();
    const int scroll = Form1->Memo1->verticalScrollBar()->value();

    press(Qt::Key_F5);
    if (laterUnavailable) {
        QCOMPARE(reader()->state(), ReadAloud::State::Connecting);
        engine()->set(SpeechEngine::State::Unavailable);
    }
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    const QString message = Form1->StatusBar1->currentMessage();
    for (const QString &m : mentions)
        QVERIFY2(message.contains(m), qPrintable(message));
    QVERIFY(engine()->said.isEmpty());
    QCOMPARE(Form1->Memo1->toPlainText(), text);
    QCOMPARE(Form1->Memo1->textCursor().position(), 300);
    QCOMPARE(Form1->Memo1->verticalScrollBar()->value(), scroll);
    QVERIFY(Form1->Memo1->extraSelections().isEmpty());
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
    QCOMPARE(Form1->ListBox1->itemIndex(), 97);
    QVERIFY(!Form1->commands()->stopReading->isEnabled());
    // Esc goes back to closing the search box.
    Form1->openSearch();
    QTest::keyClick(Form1->searchPopup()->field(), Qt::Key_Escape);
    QVERIFY(!Form1->searchPopup()->isVisible());
}

void TestReadAloud::connectingFirstThenReading()
{
    m_initial = SpeechEngine::State::Connecting;
    showSample(0);
    press(Qt::Key_F5);
    QCOMPARE(reader()->state(), ReadAloud::State::Connecting);
    QVERIFY(Form1->StatusBar1->currentMessage().contains(QStringLiteral("正在连接")));
    QVERIFY(Form1->commands()->stopReading->isEnabled());

    // Esc while connecting gives up this reading; the engine still connects.
    press(Qt::Key_Escape);
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QVERIFY(Form1->StatusBar1->currentMessage().isEmpty());
    engine()->set(SpeechEngine::State::Ready);
    QVERIFY(engine()->said.isEmpty());
    QCOMPARE(reader()->voices().size(), 1);

    press(Qt::Key_F5);
    QCOMPARE(reader()->state(), ReadAloud::State::Reading);
    QCOMPARE(engine()->said, QStringList{"第一句。"});
    QCOMPARE(engine()->voice, QStringLiteral("Chinese (Mandarin, latin as English)"));
    QCOMPARE(m_engines.size(), 1);
}

void TestReadAloud::panesAreReadInWholeSentences_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("spokenAcrossABreak");
    QTest::newRow("introduction") << 0 << "Memo1"
                                  << "被消化吸收";
    QTest::newRow("timetable") << 1 << "Memo2"
                               << "以免增加膀胱负担；";
}

void TestReadAloud::panesAreReadInWholeSentences()
{
    // The two texts broken into lines by hand: every sentence read is whole,
    // ending at its stop, or is a heading (the title, a time of day).
    QFETCH(int, page);
    QFETCH(QString, pane);
    QFETCH(QString, spokenAcrossABreak);
    Form1->PageControl1->setCurrentIndex(page);
    auto *memo = Form1->findChild<QPlainTextEdit *>(pane);
    QVERIFY(memo->toPlainText().contains(u'\n'));
    memo->moveCursor(QTextCursor::Start);
    memo->setFocus();
    press(Qt::Key_F5);
    QVERIFY(engine());
    engine()->speakOut();
    QVERIFY(engine()->said.size() > 3);
    const QRegularExpression heading(QStringLiteral("^(人体排毒时间表|(早上)?\\d+点到\\d+点)$"));
    const QRegularExpression whole(QStringLiteral("[。！？；…][”’」）]*$"));
    for (const QString &sentence : std::as_const(engine()->said)) {
        QVERIFY2(!sentence.contains(u'\n'), qPrintable(sentence));
        QVERIFY2(whole.match(sentence).hasMatch() || heading.match(sentence).hasMatch(),
                 qPrintable(sentence));
    }
    QVERIFY(engine()->said.join(QString()).contains(spokenAcrossABreak));
}

void TestReadAloud::mandarinLanguageCodes_data()
{
    // What speech-dispatcher modules report as a voice's language. QLocale
    // alone makes "cmn" the C locale, whatever the program's own locale is.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("mandarin");
    QTest::addColumn<QString>("locale");
    QTest::newRow("espeak-ng Mandarin") << "cmn" << true << "zh_CN";
    QTest::newRow("Mandarin pinyin variant") << "cmn-latn-pinyin" << true << "zh_CN";
    QTest::newRow("plain zh") << "zh" << true << "zh_CN";
    QTest::newRow("zh-CN") << "zh-CN" << true << "zh_CN";
    QTest::newRow("Taiwan Mandarin") << "zh-TW" << true << "zh_TW";
    QTest::newRow("Cantonese") << "yue" << false << "";
    QTest::newRow("old Cantonese code") << "zh-yue" << false << "";
    QTest::newRow("Hong Kong") << "zh-HK" << false << "";
    QTest::newRow("Hakka") << "hak" << false << "";
    QTest::newRow("English") << "en-US" << false << "";
}

void TestReadAloud::mandarinLanguageCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, mandarin);
    QFETCH(QString, locale);
    QCOMPARE(velmora::isMandarinLanguage(code), mandarin);
    if (!mandarin)
        return;
    const QLocale got = velmora::mandarinLocale(code);
    QCOMPARE(got.name(), locale);
    QVERIFY(velmora::isMandarinVoice({code, got}));
}

void TestReadAloud::mandarinVoicesOnly()
{
    m_voices = {{"Chinese (Mandarin, latin as Pinyin)", QLocale::c()},
                {"Chinese (Mandarin, latin as English)", QLocale::c()},
                {"Chinese (Mandarin, latin as English)+Annie", QLocale::c()},
                {"Chinese (Cantonese)", QLocale(QLocale::Cantonese)},
                {"Bishnupriya Manipuri", QLocale::c()},
                {"Ting-Ting", QLocale(QLocale::Chinese, QLocale::China)},
                {"English (America)", QLocale(QLocale::English, QLocale::UnitedStates)}};
    reader()->connectEngine();
    QStringList names;
    for (const SpeechVoice &v : reader()->voices())
        names << v.name;
    QCOMPARE(names,
             (QStringList{"Chinese (Mandarin, latin as English)", "Chinese (Mandarin, latin as Pinyin)",
                          "Ting-Ting"}));
    QCOMPARE(reader()->voice(), names.first());
    QCOMPARE(engine()->voice, names.first());
    reader()->chooseVoice(QStringLiteral("Ting-Ting"));
    QCOMPARE(engine()->voice, QStringLiteral("Ting-Ting"));
    reader()->chooseVoice(QStringLiteral("English (America)")); // not offered, not taken
    QCOMPARE(engine()->voice, QStringLiteral("Ting-Ting"));

    // Variants are offered only when there is no plain voice.
    m_voices = {{"Chinese (Mandarin, latin as English)+Annie", QLocale::c()}};
    formfixture::destroy();
    QVERIFY(formfixture::create(true, formfixture::StartScript::Simplified));
    reader()->setEngineFactory([this] {
        auto *e = new FakeSpeechEngine(SpeechEngine::State::Ready, m_voices);
        m_engines.append(e);
        return e;
    });
    reader()->connectEngine();
    QCOMPARE(reader()->voices().size(), 1);
}

void TestReadAloud::rateSteps()
{
    showSample(0);
    press(Qt::Key_F5);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Equal, Qt::AltModifier);
    QCOMPARE(reader()->rate(), 0.3);
    QCOMPARE(engine()->rate, 0.3);
    QCOMPARE(Form1->StatusBar1->currentMessage(), QStringLiteral("语速：+30%"));
    for (int i = 0; i < 20; ++i)
        press(Qt::Key_Minus, Qt::AltModifier);
    QCOMPARE(reader()->rate(), -1.0);
    QCOMPARE(engine()->rate, -1.0);
    QCOMPARE(Form1->StatusBar1->currentMessage(), QStringLiteral("已是最慢语速"));
    // The rate holds for an engine connected later.
    reader()->stop();
    engine()->fail(QStringLiteral("x")); // let go of while idle
    QVERIFY(!reader()->engine());
    press(Qt::Key_F5);
    QCOMPARE(engine()->rate, -1.0);
}

void TestReadAloud::markStaysInViewAndCaretStays()
{
    Form1->ListBox1->setCurrentRow(97); // the long food guide
    QPlainTextEdit *pane = Form1->Memo1;
    const QString text = pane->toPlainText();
    const int caret = int(text.size() * 3 / 4);
    QTextCursor c = pane->textCursor();
    c.setPosition(caret);
    pane->setTextCursor(c);
    pane->verticalScrollBar()->setValue(0); // looked away from the caret
    pane->setFocus();
    press(Qt::Key_F5);
    const int height = pane->viewport()->height();
    for (int i = 0; i < 40 && reader()->state() == ReadAloud::State::Reading; ++i) {
        const velmora::TextSpan s = reader()->sentences().at(reader()->current());
        QTextCursor first(pane->document());
        first.setPosition(int(s.start));
        const QRect r = pane->cursorRect(first);
        QVERIFY2(r.top() >= 0 && r.bottom() <= height,
                 qPrintable(QStringLiteral("sentence %1 at y %2 of %3").arg(i).arg(r.top()).arg(height)));
        engine()->begin();
        engine()->end();
    }
    QVERIFY(pane->verticalScrollBar()->value() > 0);
    QCOMPARE(pane->textCursor().position(), caret);
}

void TestReadAloud::searchMarksSurviveReading()
{
    Form1->openSearch();
    Form1->searchPopup()->field()->setText(QStringLiteral("肠道"));
    QTest::keyClick(Form1->searchPopup()->field(), Qt::Key_Return);
    QPlainTextEdit *pane = Form1->Memo1;
    const int hits = int(Form1->hitsOf(pane)->hits().size());
    QVERIFY(hits > 0);
    press(Qt::Key_F5);
    QCOMPARE(pane->extraSelections().size(), hits + 1);
    Form1->hitsOf(pane)->step(1); // repainting the hits keeps the reading mark
    QCOMPARE(pane->extraSelections().size(), hits + 1);
    QVERIFY(!markedText(pane).isEmpty());
    press(Qt::Key_Escape);
    QCOMPARE(pane->extraSelections().size(), hits);
}

void TestReadAloud::contextMenuOffersReading()
{
    reader()->connectEngine();
    QStringList seen, voices;
    QTimer::singleShot(100, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                seen << a->text();
                if (a->menu())
                    for (QAction *v : a->menu()->actions())
                        voices << v->text() + (v->isChecked() ? QStringLiteral(" ✓") : QString());
            }
            menu->close();
        }
    });
    emit Form1->Memo2->customContextMenuRequested(QPoint(20, 20));
    for (const char *item : {"朗读", "暂停朗读", "停止朗读", "减慢语速", "加快语速", "朗读语音"})
        QVERIFY2(seen.contains(QString::fromUtf8(item)), qPrintable(seen.join(u',')));
    QCOMPARE(voices, QStringList{"Chinese (Mandarin, latin as English) ✓"});
}

#if !VELMORA_HAVE_SPEECH
void TestReadAloud::builtWithoutSpeech()
{
    // The program's own engine, not the fake: F5 says at once that this
    // edition reads nothing aloud, and the pane stays as it was.
    reader()->setEngineFactory([] { return new velmora::SystemSpeechEngine; });
    showSample(0);
    press(Qt::Key_F5);
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QVERIFY2(Form1->StatusBar1->currentMessage().contains(QStringLiteral("此版本不带语音引擎")),
             qPrintable(Form1->StatusBar1->currentMessage()));
    QVERIFY(Form1->Memo1->extraSelections().isEmpty());
    QCOMPARE(Form1->Memo1->textCursor().position(), 0);
}
#endif
void TestReadAloud::voiceMenuSaysWhatIsMissing_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("status");
    QTest::newRow("still connecting") << int(SpeechEngine::State::Connecting) << "正在查找中文语音…"
                                      << "";
#if defined(Q_OS_WIN)
    QTest::newRow("no Mandarin voice")
        << int(SpeechEngine::State::Ready) << "没有中文语音：请在“设置 → 时间和语言 → 语音”中添加"
        << "";
#else
    QTest::newRow("no Mandarin voice")
        << int(SpeechEngine::State::Ready) << "没有中文语音：请安装 speech-dispatcher-espeak-ng"
        << "";
#endif
#if defined(Q_OS_WIN)
    const char *noEngine = "Windows 的语音服务"; // part of Windows
#elif VELMORA_HAVE_SPEECH
    const char *noEngine = "speech-dispatcher 和"; // what to install
#else
    const char *noEngine = "此版本不带语音引擎"; // nothing to install in this edition
#endif
    QTest::newRow("no engine") << int(SpeechEngine::State::Unavailable) << "正在查找中文语音…" << noEngine;
}

void TestReadAloud::voiceMenuSaysWhatIsMissing()
{
    QFETCH(int, initial);
    QFETCH(QString, item);
    QFETCH(QString, status);
    m_initial = SpeechEngine::State(initial);
    m_voices = {{"English (America)", QLocale(QLocale::English, QLocale::UnitedStates)}};
    if (m_initial == SpeechEngine::State::Ready)
        reader()->connectEngine(); // connected before the menu opens
    QStringList voices;
    QTimer::singleShot(100, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                if (a->menu())
                    for (QAction *v : a->menu()->actions())
                        voices << v->text() + (v->isEnabled() ? QStringLiteral(" (enabled)") : QString());
            menu->close();
        }
    });
    emit Form1->Memo1->customContextMenuRequested(QPoint(20, 20));
    QCOMPARE(voices, QStringList{item});
    if (!status.isEmpty())
        QVERIFY2(Form1->StatusBar1->currentMessage().contains(status),
                 qPrintable(Form1->StatusBar1->currentMessage()));
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
}

void TestReadAloud::formReadsWithTheEngineItIsGiven()
{
    // A form made after the choice reads with it: opening the pane's menu
    // asks the chosen engine for its voices, and no other is made.
    formfixture::destroy();
    int made = 0;
    velmora::Application::setSpeechEngines([&made] {
        ++made;
        return new FakeSpeechEngine(SpeechEngine::State::Connecting);
    });
    QVERIFY(formfixture::create(true, formfixture::StartScript::Simplified));
    QTimer::singleShot(100, [] {
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    });
    emit Form1->Memo1->customContextMenuRequested(QPoint(20, 20));
    QCOMPARE(made, 1);
    QVERIFY(qobject_cast<FakeSpeechEngine *>(reader()->engine()));
    QCOMPARE(reader()->engine()->state(), SpeechEngine::State::Connecting);

    // None chosen: reading aloud says at once that there is nothing to read with.
    formfixture::destroy();
    velmora::Application::setSpeechEngines({});
    QVERIFY(formfixture::create(true, formfixture::StartScript::Simplified));
    showSample(0);
    press(Qt::Key_F5);
    QCOMPARE(reader()->state(), ReadAloud::State::Idle);
    QVERIFY2(Form1->StatusBar1->currentMessage().startsWith(QStringLiteral("无法朗读")),
             qPrintable(Form1->StatusBar1->currentMessage()));
    QCOMPARE(made, 1);
    // The fixture's stand-in again for the tests after this one.
    velmora::Application::setSpeechEngines([] { return new FakeSpeechEngine; });
}

QTEST_MAIN(TestReadAloud)
#include "tst_readaloud.moc"
