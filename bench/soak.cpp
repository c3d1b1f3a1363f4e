// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Soak: one process selects entries 10,000 times over all 101, and the
// missing-row error path 100 times with its box answered. Reports resident
// memory from the 200th selection to the last; exits 1 if it grew by 1 MB or
// more. Run under the sanitizer build, LeakSanitizer reports any leak at exit.

#include "Unit1.h"
#include "application.h"
#include "resident.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using velmora::Application;

namespace {

int boxesAnswered = 0;

// Answers every error box as a user would, with OK.
void keepAnswering()
{
    QTimer::singleShot(1, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Ok)->click();
            ++boxesAnswered;
        }
        keepAnswering();
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application::startUp();
    Application::createForm(Form1);
    Form1->show();
    keepAnswering();

    constexpr int Selections = 10000;
    constexpr int Errors = 100;
    auto *list = Form1->ListBox1;
    list->addItem(QStringLiteral("没有正文的一行")); // row 101: no entry behind it
    long at200 = 0;
    int errors = 0;
    for (int i = 1; i <= Selections; ++i) {
        // Step through every row; a different row each time, so each one
        // raises the handler.
        list->setCurrentRow((i - 1) % 101);
        if (i % (Selections / Errors) == 0 && errors < Errors) {
            list->setCurrentRow(101);
            ++errors;
        }
        QCoreApplication::processEvents();
        if (i == 200)
            at200 = residentKb();
    }
    QCoreApplication::processEvents();
    const long last = residentKb();
    delete Form1;
    Form1 = nullptr;

    const long growth = last - at200;
    std::printf("soak: %d selections, %d missing-row errors, %d boxes answered\n", Selections, errors,
                boxesAnswered);
    std::printf("soak: resident memory %ld kB at selection 200, %ld kB at the last: %+ld kB\n", at200, last,
                growth);
    if (boxesAnswered != Errors) {
        std::printf("soak: FAIL: expected %d error boxes\n", Errors);
        return 1;
    }
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so resident memory
    // says nothing here; this build is for the leak report at exit.
    std::printf("soak: memory growth not judged under AddressSanitizer; leaks are reported at exit\n");
#else
    if (growth >= 1024) {
        std::printf("soak: FAIL: memory grew by 1 MB or more\n");
        return 1;
    }
#endif
    std::printf("soak: ok\n");
    return 0;
}
