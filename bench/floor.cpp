// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor for start-up: a bare Qt Widgets window of the reader's size with a
// tab widget, a 101-row list and a plain-text pane.
//
// Built with VELMORA_PHYSICAL_FLOOR it is the physical floor: the same window
// carrying every text of the reader's first frame (the tab captions, the 101
// contents rows, the introduction, the buttons, the link labels and the status
// text), taken from the built window definition and set with plain QFonts at
// the reader's sizes, the section headings in bold as the reader shows them.
// Drawing those glyphs is work the reader cannot avoid.
#ifdef VELMORA_FIRST_PAINT_PROBE
#include "firstpaint.h"
#endif
#ifdef VELMORA_PHYSICAL_FLOOR
#include "floortexts.h"

#include <QLabel>
#include <QPushButton>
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
#ifdef VELMORA_PHYSICAL_FLOOR
    const auto sized = [](int pixels) {
        QFont font;
        font.setPixelSize(pixels);
        return font;
    };
    window.setFont(sized(floortexts::formSize));
    list->setFont(sized(floortexts::listSize));
    list->addItems(floortexts::rows);
    // The reader sets its section headings in bold: those glyphs are drawn twice.
    QFont heading = sized(floortexts::listSize);
    heading.setBold(true);
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(u'■'))
            list->item(i)->setFont(heading);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *pane = new QPlainTextEdit(floortexts::introduction);
    pane->setFont(sized(floortexts::paneSize));
#else
    for (int i = 1; i <= 101; ++i)
        list->addItem(QStringLiteral("条目 %1").arg(i));
    auto *pane = new QPlainTextEdit(QStringLiteral("肠道是人体清除废物的重要通道。"));
#endif
    list->setFixedWidth(193);
    layout->addWidget(list);
    layout->addWidget(pane);
#ifdef VELMORA_PHYSICAL_FLOOR
    tabs->addTab(page, floortexts::tabs.value(0));
    for (qsizetype i = 1; i < floortexts::tabs.size(); ++i)
        tabs->addTab(new QWidget, floortexts::tabs[i]);
    for (const auto &b : floortexts::buttons) {
        auto *button = new QPushButton(b.text, &window);
        button->setGeometry(b.x, b.y, b.width, b.height);
        button->setFont(sized(b.pixelSize));
    }
    for (const auto &l : floortexts::labels) {
        auto *label = new QLabel(l.text, &window);
        label->setGeometry(l.x, l.y, l.width, l.height);
        label->setFont(sized(l.pixelSize));
    }
#else
    tabs->addTab(page, QStringLiteral("目录/内容"));
#endif
#ifdef VELMORA_FIRST_PAINT_PROBE
    new QuitAfterFirstPaint(&window);
#endif
    window.show();
    return app.exec();
}
