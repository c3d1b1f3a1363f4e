// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reader's start-up as main() runs it, ending after the first paint:
// for instruction counts under callgrind against velmora-floor-probe.
#include "Unit1.h"
#include "application.h"
#include "firstpaint.h"

#include <QApplication>

#include <memory>

using velmora::Application;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::startUp();
    Application::createForm(Form1);
    const std::unique_ptr<TForm1> form(Form1);
    new QuitAfterFirstPaint(Form1);
    const int result = Application::run(Form1);
    Form1 = nullptr;
    return result;
}
