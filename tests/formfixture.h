// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Unit1.h"
#include "application.h"
#include "fakespeechengine.h"

#include <QTest>

// Creates the main form the way the program does, shows it and waits for it;
// destroy() leaves no form behind for the next test function.
namespace formfixture {

// Once per test program, after QApplication exists. Forms read aloud
// through a stand-in that is ready at once and never starts a server.
inline void startUp()
{
    velmora::Application::startUp();
    velmora::Application::setSpeechEngines([] { return new FakeSpeechEngine; });
}

// Shows a new Form1; with waitActive the window must also become active.
[[nodiscard]] inline bool create(bool waitActive = true)
{
    velmora::Application::createForm(Form1);
    Form1->show();
    return waitActive ? QTest::qWaitForWindowActive(Form1) : QTest::qWaitForWindowExposed(Form1);
}

inline void destroy()
{
    delete Form1;
    Form1 = nullptr;
}

} // namespace formfixture
