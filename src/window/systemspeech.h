#pragma once

#include "speechengine.h"

class QThread;

namespace velmora {

class SpeechHost;

// The desktop's text-to-speech: speech-dispatcher on Linux, speaking and
// stopping only this program's own speech, below a screen reader's. Connecting
// can take many seconds, since speech-dispatcher lists every voice of every
// module first (about 13,000 with espeak-ng), so the engine lives in a thread
// of its own and the window never waits.
class SystemSpeechEngine : public SpeechEngine
{
    Q_OBJECT

public:
    explicit SystemSpeechEngine(QObject *parent = nullptr);
    ~SystemSpeechEngine() override;

    State state() const override { return m_state; }
    QString errorString() const override { return m_error; }
    QList<SpeechVoice> voices() const override { return m_voices; }
    void setVoice(const QString &name) override;
    void setRate(double rate) override;
    bool canPause() const override { return m_canPause; }
    void say(const QString &text) override;
    void pause() override;
    void resume() override;
    void stop() override;

private:
    void setState(State state, const QString &error = QString());

    QThread *m_thread = nullptr;
    SpeechHost *m_host = nullptr; // lives in m_thread
    State m_state = State::Connecting;
    bool m_canPause = true;
    QString m_error;
    QList<SpeechVoice> m_voices;
};

} // namespace velmora
