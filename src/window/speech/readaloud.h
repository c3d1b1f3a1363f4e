// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "sentences.h"
#include "speechengine.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <functional>

class QWidget;

namespace velmora {

// Whether a mark in a pane is the reading mark (and not, say, a search hit).
bool isReadingMark(const QTextEdit::ExtraSelection &selection);

// Reads a text aloud one sentence at a time through a speech engine: in a
// pane from the sentence the caret is in (or only the selection), marking the
// sentence being read and keeping it in view; or a plain text. It stops when
// the pane's text changes, its window closes or the engine fails, and keeps
// nothing once done.
class ReadAloud : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Connecting, Reading, Paused };
    Q_ENUM(State)

    using EngineFactory = std::function<SpeechEngine *()>;

    static constexpr double RateStep = 0.1;

    explicit ReadAloud(QObject *parent);
    ~ReadAloud() override;

    // Chosen by whoever makes the reader (the program the desktop's engine,
    // tests a stand-in); without one nothing can be read aloud.
    void setEngineFactory(EngineFactory factory) { m_factory = std::move(factory); }
    // How long a sentence may wait for the engine to start speaking.
    void setStartTimeout(int ms) { m_watchdog.setInterval(ms); }
    // How long the engine must be quiet after a stop before anything new is said.
    static constexpr int SettleMs = 300;

    void read(QPlainTextEdit *pane);
    // Text that is not in a pane (the About page); source's window closing stops it.
    void readText(const QString &text, QWidget *source);
    void togglePause();
    void stop();
    // Steps of RateStep, kept within the engine's range.
    void changeRate(int steps);
    // Connects the engine, if not yet, without reading anything.
    void connectEngine();

    State state() const { return m_state; }
    double rate() const { return m_rate; }
    // The Mandarin voices the engine offers, once connected.
    QList<SpeechVoice> voices() const { return m_voices; }
    QString voice() const { return m_voice; }
    void chooseVoice(const QString &name);
    // Says again where the reading is, after a change of translation: the
    // lasting notice is the only one still in view.
    void retranslate();

    SpeechEngine *engine() const { return m_engine; }
    QPlainTextEdit *pane() const { return m_pane; }
    // The sentences being read, as positions in the pane's text.
    const QList<TextSpan> &sentences() const { return m_sentences; }
    int current() const { return m_current; }

signals:
    void stateChanged(velmora::ReadAloud::State state);
    // A message for the status bar, worth telling a screen reader's user
    // (failures among them); timeout 0 keeps it until the next one.
    void notice(const QString &message, int timeout);
    // Which sentence is being read, for the status bar until the next message:
    // not to be announced, since a screen reader speaking it at every
    // sentence would cut into the reading each time.
    void progress(const QString &message);
    void voicesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start(const QString &text, const QList<TextSpan> &sentences, QPlainTextEdit *pane, QWidget *source);
    void ensureEngine();
    void engineStateChanged(SpeechEngine::State state);
    void connected();
    void begin();
    void speakCurrent();
    void say();
    void cutOff();
    void next();
    void finish(const QString &message, int timeout);
    void fail(const QString &message);
    void dropEngine();
    void setState(State state);
    void mark();
    void unmark();
    void release();

    EngineFactory m_factory;
    SpeechEngine *m_engine = nullptr;
    State m_state = State::Idle;
    double m_rate = 0;
    QList<SpeechVoice> m_voices;
    QString m_voice;

    QString m_text;
    QList<TextSpan> m_sentences;
    int m_current = -1;
    QPointer<QPlainTextEdit> m_pane;
    QMetaObject::Connection m_paneGone;
    QPointer<QWidget> m_window;
    QMetaObject::Connection m_paneChanged;
    bool m_endedWhilePaused = false; // the sentence ran out after a pause was asked
    bool m_pending = false; // a reading waits for the engine to connect
    // After a stop the engine may still report the end (and even the start)
    // of what was cut off; its reports carry no sign of which text they are
    // about, so nothing new is said until it has been quiet for a moment.
    bool m_settling = false;
    bool m_sayWhenSettled = false;
    QTimer m_quiet;
    QTimer m_watchdog;
};

} // namespace velmora
