// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A build without speech-dispatcher (the Windows edition): there is no engine,
// and the read-aloud commands learn so as they would of a missing one.

#include "systemspeech.h"

namespace velmora {

SystemSpeechEngine::SystemSpeechEngine(QObject *parent) : SpeechEngine(parent)
{
    setState(State::Unavailable, tr("built without text-to-speech"));
}

SystemSpeechEngine::~SystemSpeechEngine() = default;

// Nothing is ever spoken, so there is nothing to steer.
void SystemSpeechEngine::setVoice(const QString &)
{
}
void SystemSpeechEngine::setRate(double)
{
}
void SystemSpeechEngine::say(const QString &)
{
}
void SystemSpeechEngine::pause()
{
}
void SystemSpeechEngine::resume()
{
}
void SystemSpeechEngine::stop()
{
}

} // namespace velmora
