// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "speechengine.h"

#include <QStringList>

// Stands in for a text-to-speech engine: records what it is asked and changes
// state only when the test says so, except stop, which ends the sentence at
// once (as fast as any engine could report it) unless stopReportedLate is set.
class FakeSpeechEngine : public velmora::SpeechEngine
{
    Q_OBJECT

public:
    static QList<velmora::SpeechVoice> mandarin()
    {
        return {{QStringLiteral("Chinese (Mandarin, latin as English)"), QLocale::c()}};
    }

    explicit FakeSpeechEngine(State initial = State::Ready,
                              const QList<velmora::SpeechVoice> &voices = mandarin())
        : m_state(initial), m_voices(voices)
    {
    }

    State state() const override { return m_state; }
    QString errorString() const override { return m_error; }
    QList<velmora::SpeechVoice> voices() const override { return m_voices; }
    void setVoice(const QString &name) override { voice = name; }
    void setRate(double r) override { rate = r; }
    bool canPause() const override { return pausable; }
    void say(const QString &text) override { said.append(text); }
    void pause() override
    {
        ++pauses;
        if (m_state == State::Speaking)
            set(State::Paused);
    }
    void resume() override
    {
        ++resumes;
        if (m_state == State::Paused)
            set(State::Speaking);
    }
    void stop() override
    {
        ++stops;
        if (!stopReportedLate && (m_state == State::Speaking || m_state == State::Paused))
            set(State::Ready);
    }

    // Driven by the test, as a real engine would report.
    void begin() { set(State::Speaking); }
    void end() { set(State::Ready); }
    void fail(const QString &error)
    {
        m_error = error;
        set(State::Failed);
    }
    void set(State state)
    {
        m_state = state;
        emit stateChanged(state);
    }
    // Speaks each sentence as it is said until none is left or limit is reached.
    int speakOut(int limit = 1000)
    {
        int spoken = 0;
        while (spoken < limit && said.size() > spoken) {
            begin();
            end();
            ++spoken;
        }
        return spoken;
    }

    QStringList said;
    QString voice;
    double rate = 0;
    int pauses = 0;
    int resumes = 0;
    int stops = 0;
    bool stopReportedLate = false; // the test reports the cut-off sentence's end itself
    bool pausable = true;

private:
    State m_state;
    QString m_error;
    QList<velmora::SpeechVoice> m_voices;
};
