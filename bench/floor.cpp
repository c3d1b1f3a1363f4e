// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor for start-up: a bare Qt Widgets window of the reader's size with a
// tab widget, a 101-row list and a plain-text pane.
#ifdef VELMORA_FIRST_PAINT_PROBE
#include "firstpaint.h"
#endif

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("VelmoraFloor"));
    window.setFixedSize(761, 598);
    auto *tabs = new QTabWidget(&window);
    tabs->setGeometry(0, 0, 761, 550);
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    auto *list = new QListWidget;
    for (int i = 1; i <= 101; ++i)
        list->addItem(QStringLiteral("条目 %1").arg(i));
    list->setFixedWidth(193);
    layout->addWidget(list);
    layout->addWidget(new QPlainTextEdit(QStringLiteral("肠道是人体清除废物的重要通道。")));
    tabs->addTab(page, QStringLiteral("目录/内容"));
#ifdef VELMORA_FIRST_PAINT_PROBE
    new QuitAfterFirstPaint(&window);
#endif
    window.show();
    return app.exec();
}
