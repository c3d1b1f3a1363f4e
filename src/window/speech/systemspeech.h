// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "speechengine.h"

#include <QPointer>

#include <memory>

namespace velmora {

class Interruption;
class SpeechHost;

// The desktop's text-to-speech: speech-dispatcher on Linux, speaking and
// stopping only this program's own speech, below a screen reader's. Connecting
// can take many seconds, since speech-dispatcher lists every voice of every
// module first (about 13,000 with espeak-ng), so the engine lives in a thread
// of its own and the window never waits. The application owns that thread: it
// ends once the engine is gone, and the program joins it before it exits.
class SystemSpeechEngine : public SpeechEngine
{
    Q_OBJECT

public:
    explicit SystemSpeechEngine(QObject *parent = nullptr);
    ~SystemSpeechEngine() override;

    QList<SpeechVoice> voices() const override { return m_voices; }
    void setVoice(const QString &name) override;
    void setRate(double rate) override;
    bool canPause() const override { return m_canPause; }
    void say(const QString &text) override;
    void pause() override;
    void resume() override;
    void stop() override;

private:
    // In the speech thread on Linux, gone once that thread has ended.
    QPointer<SpeechHost> m_host;
    std::shared_ptr<Interruption> m_interruption; // cuts connecting short (Linux)
    bool m_canPause = true;
    QList<SpeechVoice> m_voices;
};

} // namespace velmora
