// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "history.h"

#include <QTest>

using namespace velmora;
using Visit = ReadingHistory::Visit;

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void backAndForward();
    void newVisitDropsForward();
    void sameEntryAgainAddsNothing();
    void boundedSize();
};

void TestHistory::backAndForward()
{
    ReadingHistory h;
    QVERIFY(!h.back() && !h.forward());
    h.visit(9);
    h.remember(120);
    h.visit(17);
    h.remember(40);
    h.visit(3);
    QVERIFY(h.canGoBack() && !h.canGoForward());
    QCOMPARE(h.back(), std::optional<Visit>(Visit{17, 40}));
    h.remember(55); // the place is kept per visit
    QCOMPARE(h.back(), std::optional<Visit>(Visit{9, 120}));
    QVERIFY(!h.back());
    QCOMPARE(h.current(), std::optional<Visit>(Visit{9, 120}));
    QCOMPARE(h.forward(), std::optional<Visit>(Visit{17, 55}));
    QCOMPARE(h.forward(), std::optional<Visit>(Visit{3, 0}));
    QVERIFY(!h.forward());
}

void TestHistory::newVisitDropsForward()
{
    ReadingHistory h;
    h.visit(1);
    h.visit(2);
    h.visit(3);
    h.back();
    h.back();
    h.visit(50);
    QVERIFY(!h.canGoForward());
    QCOMPARE(h.size(), 2);
    QCOMPARE(h.back()->entry, 1);
}

void TestHistory::sameEntryAgainAddsNothing()
{
    ReadingHistory h;
    h.visit(4);
    h.remember(10);
    h.visit(4);
    QCOMPARE(h.size(), 1);
    QCOMPARE(h.current()->place, 10);
}

void TestHistory::boundedSize()
{
    ReadingHistory h;
    for (int i = 0; i < ReadingHistory::Limit + 20; ++i)
        h.visit(i % 2 ? 1 : 2);
    QCOMPARE(h.size(), ReadingHistory::Limit);
    int steps = 0;
    while (h.back())
        ++steps;
    QCOMPARE(steps, ReadingHistory::Limit - 1);
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
