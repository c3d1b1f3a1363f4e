// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// Ends the program once the window has painted for the first time, so a
// profiler run counts exactly what start-up costs: at once, without tearing
// down the window and the application, which costs millions of instructions
// more in some runs than in others. With VELMORA_PROBE_STAY
// set it keeps running and prints the wall-clock time the first frame was
// done instead, for bench/startup.sh to set against the time it started it.
class QuitAfterFirstPaint : public QObject
{
public:
    explicit QuitAfterFirstPaint(QWidget *window)
        : QObject(window), m_stay(qEnvironmentVariableIsSet("VELMORA_PROBE_STAY"))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // The window's paint event comes before its children's; the timer
            // runs once the whole frame has been painted and flushed.
            QTimer::singleShot(0, qApp, [stay = m_stay] {
                if (!stay) {
                    std::fflush(nullptr);
                    std::_Exit(0);
                }
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("first-paint %lld\n",
                            static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_stay;
    bool m_done = false;
};
