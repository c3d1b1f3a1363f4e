// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Unit1.h"
#include "application.h"
#include "fakespeechengine.h"
#include "scriptdisplay.h"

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

// The script a new form shows: the locale's, as the program starts in, or
// Simplified whatever the locale, for suites that compare Simplified words.
enum class StartScript { Locale, Simplified };

// Shows a new Form1; with waitActive the window must also become active.
[[nodiscard]] inline bool create(bool waitActive = true, StartScript start = StartScript::Locale)
{
    velmora::Application::createForm(Form1);
    // Chosen before it is shown, as a user's choice: the start-up stays the program's.
    if (start == StartScript::Simplified && Form1->scriptDisplay()->script() != velmora::Script::Simplified
        && !Form1->showScript(velmora::Script::Simplified))
        return false;
    Form1->show();
    return waitActive ? QTest::qWaitForWindowActive(Form1) : QTest::qWaitForWindowExposed(Form1);
}

inline void destroy()
{
    delete Form1;
    Form1 = nullptr;
}

} // namespace formfixture
