// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

namespace velmora {

struct SpeechVoice
{
    QString name; // unique within its engine
    QLocale locale;
    friend bool operator==(const SpeechVoice &, const SpeechVoice &) = default;
};

// Whether a voice reads Chinese text in Mandarin: a Chinese locale, or a voice
// whose language Qt could not name but whose name says Mandarin (speech-
// dispatcher reports espeak-ng's Mandarin as "cmn", which QLocale does not know).
bool isMandarinVoice(const SpeechVoice &voice);

// Whether a speech-dispatcher language code ("cmn", "zh-CN", "zh-TW") names
// Mandarin; Cantonese and the other Chinese languages ("yue", "zh-yue",
// "zh-HK") are not.
bool isMandarinLanguage(const QString &code);
// The locale of a Mandarin code, which QLocale alone cannot name for "cmn".
QLocale mandarinLocale(const QString &code);

// What the read-aloud controller needs of a text-to-speech engine: one text at
// a time, pause, resume, stop, the rate and the voices, and its state as it
// changes. An engine may take a while to connect; until then it is Connecting.
class SpeechEngine : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Connecting, // not yet able to speak
        Unavailable, // no engine installed, or none could be reached
        Ready, // connected and silent
        Speaking,
        Paused,
        Failed, // broke while in use
    };
    Q_ENUM(State)

    using QObject::QObject;

    virtual State state() const { return m_state; }
    virtual QString errorString() const { return m_error; }
    // Known once connected.
    virtual QList<SpeechVoice> voices() const = 0;
    virtual void setVoice(const QString &name) = 0;
    // -1 slowest, 0 the engine's normal rate, 1 fastest.
    virtual void setRate(double rate) = 0;

    // Whether pause() and resume() can be trusted; otherwise a pause stops
    // the sentence and resuming says it again from its start.
    virtual bool canPause() const { return true; }

    virtual void say(const QString &text) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;

signals:
    void stateChanged(velmora::SpeechEngine::State state);

protected:
    // The error goes with the state it came with; listeners hear of changes only.
    void setState(State state, const QString &error = QString());

private:
    State m_state = State::Connecting;
    QString m_error;
};

} // namespace velmora
