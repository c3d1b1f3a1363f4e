// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "readaloud.h"

#include "contrast.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Tells the reading mark from other marks in the pane (search hits).
constexpr int MarkProperty = QTextFormat::UserProperty + 0x52;

QString rateText(double rate)
{
    const int percent = int(std::lround(rate * 100));
    if (percent == 0)
        return ReadAloud::tr("语速：正常");
    return ReadAloud::tr("语速：%1%2%")
        .arg(percent > 0 ? QStringLiteral("+") : QStringLiteral("−"))
        .arg(std::abs(percent));
}

// The sentences that give a voice something to say (a pinyin line gives nothing).
QList<TextSpan> speakableSentences(QStringView text)
{
    QList<TextSpan> spans = splitSentences(text);
    spans.removeIf(
        [text](const TextSpan &s) { return speakableText(text.sliced(s.start, s.length)).isEmpty(); });
    return spans;
}

// What reads aloud when nobody has chosen an engine: none, said at once.
class NoEngine : public SpeechEngine
{
public:
    NoEngine() { setState(State::Unavailable, QStringLiteral("no engine chosen")); }
    QList<SpeechVoice> voices() const override { return {}; }
    void setVoice(const QString &) override { }
    void setRate(double) override { }
    void say(const QString &) override { }
    void pause() override { }
    void resume() override { }
    void stop() override { }
};

} // namespace

bool isReadingMark(const QTextEdit::ExtraSelection &selection)
{
    return selection.format.boolProperty(MarkProperty);
}

ReadAloud::ReadAloud(QObject *parent) : QObject(parent)
{
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(20000);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { fail(tr("朗读出错：语音引擎没有响应")); });
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(SettleMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        m_settling = false;
        if (m_sayWhenSettled && m_state == State::Reading)
            say();
    });
}

ReadAloud::~ReadAloud()
{
    stop();
}

void ReadAloud::read(QPlainTextEdit *pane)
{
    if (!pane)
        return;
    const QString text = pane->toPlainText();
    const QTextCursor caret = pane->textCursor();
    QList<TextSpan> spans;
    if (caret.hasSelection()) {
        const int from = caret.selectionStart();
        for (TextSpan s : speakableSentences(QStringView(text).sliced(from, caret.selectionEnd() - from))) {
            s.start += from;
            spans.append(s);
        }
        if (spans.isEmpty())
            return emit notice(tr("选中的文字里没有可朗读的内容"), 4000);
    } else {
        // From the sentence the caret is in; one that ends at the caret is done.
        const int at = caret.position();
        for (const TextSpan &s : speakableSentences(text))
            if (s.end() > at)
                spans.append(s);
        if (spans.isEmpty())
            return emit notice(tr("光标之后没有可朗读的文字"), 4000);
    }
    start(text, spans, pane, pane);
}

void ReadAloud::readText(const QString &text, QWidget *source)
{
    const QList<TextSpan> spans = speakableSentences(text);
    if (spans.isEmpty())
        return emit notice(tr("这里没有可朗读的文字"), 4000);
    start(text, spans, nullptr, source);
}

void ReadAloud::start(const QString &text, const QList<TextSpan> &sentences, QPlainTextEdit *pane,
                      QWidget *source)
{
    stop();
    m_text = text;
    m_sentences = sentences;
    m_current = 0;
    m_pane = pane;
    if (source) {
        m_window = source->window();
        m_window->installEventFilter(this);
    }
    if (pane) {
        // Positions are only good for the text they were taken from.
        m_paneChanged = connect(pane->document(), &QTextDocument::contentsChanged, this, &ReadAloud::stop);
        // The pane is half destroyed by then: forget it before stopping.
        disconnect(m_paneGone);
        m_paneGone = connect(pane, &QObject::destroyed, this, [this] {
            m_pane = nullptr;
            stop();
        });
    }
    ensureEngine();
    switch (m_engine->state()) {
    case SpeechEngine::State::Connecting:
        m_pending = true;
        setState(State::Connecting);
        emit notice(tr("正在连接语音引擎…"), 0);
        break;
    case SpeechEngine::State::Unavailable:
    case SpeechEngine::State::Failed:
        m_pending = true;
        engineStateChanged(m_engine->state());
        break;
    default:
        begin();
        break;
    }
}

void ReadAloud::connectEngine()
{
    ensureEngine();
    if (m_engine->state() == SpeechEngine::State::Unavailable)
        engineStateChanged(SpeechEngine::State::Unavailable); // known at once
}

void ReadAloud::ensureEngine()
{
    if (m_engine)
        return;
    m_engine = m_factory ? m_factory() : new NoEngine;
    m_engine->setParent(this);
    connect(m_engine, &SpeechEngine::stateChanged, this, &ReadAloud::engineStateChanged);
    if (m_engine->state() != SpeechEngine::State::Connecting
        && m_engine->state() != SpeechEngine::State::Unavailable)
        connected();
}

void ReadAloud::connected()
{
    // espeak-ng offers each voice again with every one of its timbre variants
    // ("name+variant", about a hundred); the plain voices are the choice where
    // there are any.
    QList<SpeechVoice> all, plain;
    for (const SpeechVoice &v : m_engine->voices())
        if (isMandarinVoice(v)) {
            all.append(v);
            if (!v.name.contains(u'+'))
                plain.append(v);
        }
    m_voices = plain.isEmpty() ? all : plain;
    std::sort(m_voices.begin(), m_voices.end(),
              [](const SpeechVoice &a, const SpeechVoice &b) { return a.name < b.name; });
    const bool known = std::any_of(m_voices.begin(), m_voices.end(),
                                   [this](const SpeechVoice &v) { return v.name == m_voice; });
    if (!known)
        m_voice = m_voices.isEmpty() ? QString() : m_voices.first().name;
    if (!m_voice.isEmpty())
        m_engine->setVoice(m_voice);
    m_engine->setRate(m_rate);
    emit voicesChanged();
}

void ReadAloud::engineStateChanged(SpeechEngine::State state)
{
    using S = SpeechEngine::State;
    if (m_settling && (state == S::Ready || state == S::Speaking || state == S::Paused)) {
        m_quiet.start(); // about what was cut off
        return;
    }
    switch (state) {
    case S::Connecting:
        return;
    case S::Unavailable:
        // Asked for by reading or by the voice menu: either way the reader wants to know.
        dropEngine();
#if defined(Q_OS_WIN)
        // Windows' speech service is part of Windows: nothing to install.
        return finish(tr("无法朗读：Windows 的语音服务（SAPI）不可用。"), 15000);
#elif VELMORA_HAVE_SPEECH
        return finish(
            tr("无法朗读：没有可用的语音引擎。请安装 speech-dispatcher 和 speech-dispatcher-espeak-ng。"),
            15000);
#else
        // Nothing to install: this edition was built without speech.
        return finish(tr("无法朗读：此版本不带语音引擎。"), 15000);
#endif
    case S::Failed:
        if (m_state == State::Idle && !m_pending)
            return dropEngine();
        return fail(tr("朗读出错：%1").arg(m_engine->errorString()));
    case S::Ready:
        if (m_voices.isEmpty() && (m_pending || m_state == State::Idle))
            connected();
        if (m_pending) {
            m_pending = false;
            return begin();
        }
        if (m_state == State::Reading)
            next();
        else if (m_state == State::Paused)
            m_endedWhilePaused = true;
        return;
    case S::Speaking:
        if (m_state == State::Idle || m_state == State::Connecting)
            return;
        m_watchdog.stop();
        if (m_state == State::Paused) {
            // It began after the pause was asked for.
            if (m_engine->canPause())
                m_engine->pause();
            else
                cutOff();
        }
        return;
    case S::Paused:
        return;
    }
}

void ReadAloud::begin()
{
    if (m_voices.isEmpty()) {
        dropEngine(); // listed afresh next time, in case one has been installed since
#if defined(Q_OS_WIN)
        return finish(tr("无法朗读：没有安装中文（普通话）语音。请在 Windows 的“设置 → 时间和语言 → 语音”中"
                         "添加语音“中文（简体，中国）”。"),
                      15000);
#else
        return finish(tr("无法朗读：没有安装中文（普通话）语音。请安装 speech-dispatcher-espeak-ng。"),
                      15000);
#endif
    }
    setState(State::Reading);
    speakCurrent();
}

void ReadAloud::speakCurrent()
{
    mark();
    m_endedWhilePaused = false;
    emit progress(tr("正在朗读：第 %1 句，共 %2 句").arg(m_current + 1).arg(m_sentences.size()));
    if (m_settling)
        m_sayWhenSettled = true;
    else
        say();
}

void ReadAloud::say()
{
    m_sayWhenSettled = false;
    const TextSpan s = m_sentences.at(m_current);
    m_watchdog.start();
    m_engine->say(speakableText(QStringView(m_text).sliced(s.start, s.length)));
}

void ReadAloud::cutOff()
{
    m_watchdog.stop();
    m_settling = true;
    m_quiet.start();
    m_engine->stop();
}

void ReadAloud::next()
{
    if (++m_current >= m_sentences.size())
        return finish(tr("朗读完毕"), 3000);
    speakCurrent();
}

void ReadAloud::togglePause()
{
    if (m_state == State::Reading) {
        setState(State::Paused);
        if (m_engine->canPause())
            m_engine->pause();
        else
            cutOff(); // said again from its start on resuming
        emit notice(tr("已暂停朗读：第 %1 句，共 %2 句").arg(m_current + 1).arg(m_sentences.size()), 0);
    } else if (m_state == State::Paused) {
        setState(State::Reading);
        if (m_endedWhilePaused)
            return next();
        if (!m_engine->canPause())
            return speakCurrent();
        m_engine->resume();
        emit progress(tr("正在朗读：第 %1 句，共 %2 句").arg(m_current + 1).arg(m_sentences.size()));
    }
}

void ReadAloud::retranslate()
{
    if (m_state == State::Reading)
        emit notice(tr("正在朗读：第 %1 句，共 %2 句").arg(m_current + 1).arg(m_sentences.size()), 0);
    else if (m_state == State::Paused)
        emit notice(tr("已暂停朗读：第 %1 句，共 %2 句").arg(m_current + 1).arg(m_sentences.size()), 0);
    else if (m_state == State::Connecting)
        emit notice(tr("正在连接语音引擎…"), 0);
}

void ReadAloud::stop()
{
    if (m_state == State::Idle && !m_pending)
        return;
    // Idle first: an engine may report the end of the cut-off sentence at once.
    const bool said = m_engine && m_state != State::Connecting;
    release();
    setState(State::Idle);
    if (said)
        cutOff();
}

void ReadAloud::finish(const QString &message, int timeout)
{
    release();
    setState(State::Idle);
    emit notice(message, timeout);
}

void ReadAloud::fail(const QString &message)
{
    finish(message, 15000);
    if (m_engine) {
        m_engine->stop();
        dropEngine(); // connected afresh next time
    }
}

void ReadAloud::dropEngine()
{
    if (!m_engine)
        return;
    m_engine->disconnect(this);
    m_engine->deleteLater();
    m_engine = nullptr;
    m_settling = false;
    m_quiet.stop();
    if (!m_voices.isEmpty()) {
        m_voices.clear();
        emit voicesChanged();
    }
}

void ReadAloud::changeRate(int steps)
{
    const double rate = std::clamp(std::round((m_rate + steps * RateStep) * 10) / 10, -1.0, 1.0);
    if (rate == m_rate) {
        emit notice(steps < 0 ? tr("已是最慢语速") : tr("已是最快语速"), 2000);
        return;
    }
    m_rate = rate;
    if (m_engine)
        m_engine->setRate(m_rate); // from the next sentence on
    emit notice(rateText(m_rate), 2000);
}

void ReadAloud::chooseVoice(const QString &name)
{
    if (!std::any_of(m_voices.begin(), m_voices.end(), [&](const SpeechVoice &v) { return v.name == name; }))
        return;
    m_voice = name;
    if (m_engine)
        m_engine->setVoice(name);
    emit notice(tr("语音：%1").arg(name), 3000);
}

void ReadAloud::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void ReadAloud::release()
{
    unmark();
    disconnect(m_paneChanged);
    disconnect(m_paneGone);
    if (m_window)
        m_window->removeEventFilter(this);
    m_pane = nullptr;
    m_window = nullptr;
    m_text.clear();
    m_sentences.clear();
    m_current = -1;
    m_endedWhilePaused = false;
    m_pending = false;
    m_sayWhenSettled = false;
    m_watchdog.stop();
}

void ReadAloud::mark()
{
    if (!m_pane)
        return;
    const TextSpan s = m_sentences.at(m_current);
    QTextDocument *doc = m_pane->document();
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(doc);
    mark.cursor.setPosition(int(s.start));
    mark.cursor.setPosition(int(s.end()), QTextCursor::KeepAnchor);
    // Its own colours, readable whatever the palette: a pale green under dark
    // text, or a deep green under light text on a dark pane.
    const bool dark = relativeLuminance(m_pane->palette().color(QPalette::Base)) < 0.18;
    mark.format.setBackground(dark ? QColor(0x1F, 0x4A, 0x35) : QColor(0xCD, 0xE8, 0xD9));
    mark.format.setForeground(dark ? QColor(Qt::white) : QColor(Qt::black));
    mark.format.setProperty(MarkProperty, true);
    QList<QTextEdit::ExtraSelection> marks = m_pane->extraSelections();
    marks.removeIf(isReadingMark);
    marks.append(mark);
    m_pane->setExtraSelections(marks);

    // In view without moving the caret, which stays where the reader left it.
    QTextCursor first(doc), last(doc);
    first.setPosition(int(s.start));
    last.setPosition(int(s.end()));
    QScrollBar *bar = m_pane->verticalScrollBar();
    const int height = m_pane->viewport()->height();
    const int line = qMax(1, m_pane->cursorRect(first).height());
    for (int guard = 0; guard < 200; ++guard) {
        const QRect top = m_pane->cursorRect(first);
        const QRect bottom = m_pane->cursorRect(last);
        int lines = 0;
        if (top.top() < 0)
            lines = qMin(-1, top.top() / line);
        else if (bottom.bottom() > height && top.top() > line)
            lines = qMax(1, qMin((bottom.bottom() - height) / line, top.top() / line));
        if (lines == 0)
            break;
        const int before = bar->value();
        bar->setValue(before + lines);
        if (bar->value() == before)
            break;
    }
}

void ReadAloud::unmark()
{
    if (!m_pane)
        return;
    QList<QTextEdit::ExtraSelection> marks = m_pane->extraSelections();
    if (marks.removeIf(isReadingMark) > 0)
        m_pane->setExtraSelections(marks);
}

bool ReadAloud::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        stop();
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
