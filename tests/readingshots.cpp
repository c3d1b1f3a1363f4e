// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Screenshots of the reading pane for a person to look at, not a test:
// typography, a selected link, the find bar and the hit counter, the About
// page and the whole-handbook search's results, in the desktop's palette or
// (--dark) a dark one.
//   readingshots OUTDIR [--dark]      (under Xvfb: -platform xcb)
#include "crossreferencelinks.h"
#include "findbar.h"
#include "formfixture.h"
#include "searchpopup.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    const QString out = args[1];
    const QString tag =
        args.contains(QStringLiteral("--dark")) ? QStringLiteral("dark") : QStringLiteral("light");
    if (tag == u"dark") {
        QPalette p;
        p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
        p.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
        p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
        p.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
        p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        p.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
        p.setColor(QPalette::Highlight, QColor(0x3D, 0x6E, 0x9E));
        p.setColor(QPalette::HighlightedText, Qt::white);
        QApplication::setPalette(p);
    }
    QDir().mkpath(out);
    formfixture::startUp();
    if (!formfixture::create(false))
        return 1;
    const auto shot = [&](const QString &name) {
        QTest::qWait(300);
        Form1->grab().save(out + u'/' + tag + u'-' + name + QStringLiteral(".png"));
    };
    Form1->ListBox1->setCurrentRow(8); // 皮肤: key points, sub-headings, links
    shot(QStringLiteral("1-typography"));

    // Keys go straight to the controls: under a bare X server the window
    // need not become active, and window shortcuts would not fire.
    Form1->activateWindow();
    Form1->Memo1->setFocus();
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(Form1->Memo1, Qt::Key_Tab); // the second link selected
    shot(QStringLiteral("2-link-selected"));

    Form1->openFindBar();
    QLineEdit *field = Form1->findBarOf(Form1->Memo1)->field();
    for (const QChar c : QStringLiteral("皮肤")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Return);
    shot(QStringLiteral("3-find-bar-and-counter"));

    Form1->ListBox1->setCurrentRow(7); // a chapter entry: its list as links
    shot(QStringLiteral("4-chapter-links"));
    Form1->PageControl1->setCurrentIndex(2);
    shot(QStringLiteral("5-about"));

    // The whole-handbook search with many results, at its top and its end.
    Form1->PageControl1->setCurrentIndex(0);
    Form1->openSearch();
    for (const QString &query : {QStringLiteral("水"), QStringLiteral("gaoxueya")}) {
        QLineEdit *search = Form1->searchPopup()->field();
        search->clear();
        for (const QChar c : query) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(search, &press);
        }
        const QString name = query == u"水" ? QStringLiteral("one-character") : QStringLiteral("pinyin");
        shot(QStringLiteral("6-search-%1").arg(name));
        Form1->searchPopup()->results()->scrollToBottom();
        shot(QStringLiteral("7-search-%1-end").arg(name));
    }
    formfixture::destroy();
    return 0;
}
