// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crossreferences.h"
#include "entryloader.h"
#include "handbook.h"

#include <QFile>
#include <QTest>

using namespace velmora;

using References = QList<CrossReference>;

namespace {

// A small contents list: two sections, their entries, one title inside another.
EntryTitles fixtureTitles()
{
    return EntryTitles::fromContentsRows({QStringLiteral("■1.增强自身排毒功能"), QStringLiteral("皮肤"),
                                          QStringLiteral("肝脏"), QStringLiteral("■2.食疗排毒方法"),
                                          QStringLiteral("多喝水，喝对水"),
                                          QStringLiteral("防晒与温和护肤")});
}

} // namespace

class TestCrossReferences : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void chineseNumbers_data();
    void chineseNumbers();
    void references_data();
    void references();
    void lineKinds_data();
    void lineKinds();
    void keyPointLeads_data();
    void keyPointLeads();
    void handbookReferencesAllResolve();
};

void TestCrossReferences::keyPointLeads_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("length");
    QTest::newRow("lead-in") << "　　· 温和清洁：温水洗脸。" << 9;
    QTest::newRow("no colon") << "　　· 温水洗脸，早晚各一次。" << 0;
    QTest::newRow("colon too far") << "　　· 洗澡水不要太烫，时间不要太长，洗后及时：涂" << 0;
    QTest::newRow("no key point") << "　　温和清洁：温水洗脸。" << 0;
}

void TestCrossReferences::keyPointLeads()
{
    QFETCH(QString, line);
    QFETCH(int, length);
    QCOMPARE(int(keyPointLeadLength(line)), length);
}

void TestCrossReferences::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entry");
    QTest::newRow("sub-entry row") << "皮肤" << 2;
    QTest::newRow("heading row as listed") << "■1.增强自身排毒功能" << 1;
    QTest::newRow("heading title") << "食疗排毒方法" << 4;
    QTest::newRow("heading entry's first line") << "第二章食疗排毒方法" << 4;
    QTest::newRow("title with a comma") << "多喝水，喝对水" << 5;
    QTest::newRow("wrong chapter number") << "第一章食疗排毒方法" << 0;
    QTest::newRow("part of a title") << "防晒" << 0;
    QTest::newRow("unknown") << "火星" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestCrossReferences::names()
{
    QFETCH(QString, name);
    QFETCH(int, entry);
    QCOMPARE(fixtureTitles().entryNamed(name), entry);
}

void TestCrossReferences::chineseNumbers_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("written");
    QTest::newRow("1") << 1 << "一";
    QTest::newRow("9") << 9 << "九";
    QTest::newRow("10") << 10 << "十";
    QTest::newRow("11") << 11 << "十一";
    QTest::newRow("20") << 20 << "二十";
    QTest::newRow("21") << 21 << "二十一";
    QTest::newRow("99") << 99 << "九十九";
}

void TestCrossReferences::chineseNumbers()
{
    QFETCH(int, n);
    QFETCH(QString, written);
    QCOMPARE(chineseNumber(n), written);
}

void TestCrossReferences::references_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<References>("expected");
    QTest::newRow("one reference") << "肝脏\r\n　　详见《皮肤》一节。" << References{{9, 2, 2}};
    QTest::newRow("two on a line, LF lines")
        << "肝脏\n　　见《皮肤》和《防晒与温和护肤》。" << References{{7, 2, 2}, {12, 7, 6}};
    QTest::newRow("a heading by its chapter line")
        << "皮肤\r\n　　见《第二章食疗排毒方法》。" << References{{8, 9, 4}};
    QTest::newRow("unknown title is no link") << "皮肤\r\n　　读《本草纲目》。" << References{};
    QTest::newRow("title without brackets is no link") << "肝脏\r\n　　皮肤也很重要。" << References{};
    QTest::newRow("unclosed bracket") << "肝脏\r\n　　见《皮肤" << References{};
    QTest::newRow("bracket reopened") << "肝脏\r\n　　见《《皮肤》。" << References{{9, 2, 2}};
    QTest::newRow("brackets across lines") << "肝脏\r\n　　见《皮\r\n肤》" << References{};
    QTest::newRow("chapter entry lists its entries")
        << "第一章增强自身排毒功能\r\n　　\r\n　　本章包括内容如下：\r\n　　皮肤\r\n　　肝脏\r\n　　\r\n"
        << References{{32, 2, 2}, {38, 2, 3}};
    QTest::newRow("listed lines link only in chapter entries") << "肝脏\r\n　　皮肤\r\n" << References{};
    QTest::newRow("chapter list line must be the whole title") << "第一章增强自身排毒功能\r\n　　皮肤好\r\n"
                                                               << References{};
}

void TestCrossReferences::references()
{
    QFETCH(QString, text);
    QFETCH(References, expected);
    const References found = findCrossReferences(text, fixtureTitles());
    QCOMPARE(found, expected);
    for (const CrossReference &r : found)
        QVERIFY(fixtureTitles().entryNamed(QStringView(text).mid(r.start, r.length)) == r.entry);
}

void TestCrossReferences::lineKinds_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<bool>("chapter");
    QTest::addColumn<int>("kind");
    const int title = int(LineKind::Title), sub = int(LineKind::SubHeading), para = int(LineKind::Paragraph),
              item = int(LineKind::ListItem), other = int(LineKind::Other), point = int(LineKind::KeyPoint);
    QTest::newRow("key point") << "　　· 温和清洁：温水洗脸，早晚各一次。" << 2 << false << point;
    QTest::newRow("short key point") << "　　· 多喝水" << 2 << false << point;
    QTest::newRow("bullet without space") << "　　·多喝水" << 2 << false << sub;
    QTest::newRow("first line is the title") << "皮肤" << 0 << false << title;
    QTest::newRow("chapter title") << "第十一章排毒治病有绝招" << 0 << true << title;
    QTest::newRow("a first line that is a sentence")
        << "肠道是人体清除废物的重要通道。食物在胃和小肠中被消化吸" << 0 << false << other;
    QTest::newRow("a first line ending in a full stop") << "皮肤。" << 0 << false << other;
    QTest::newRow("sub-heading") << "　　皮肤是怎样工作的" << 5 << false << sub;
    QTest::newRow("14 characters") << "　　一二三四五六七八九十一二三四" << 5 << false << sub;
    QTest::newRow("15 characters") << "　　一二三四五六七八九十一二三四五" << 5 << false << para;
    QTest::newRow("final full stop") << "　　多喝水。" << 5 << false << para;
    QTest::newRow("final colon") << "　　本章包括内容如下：" << 5 << false << para;
    QTest::newRow("final bracket") << "　　腹泻（轻度）" << 5 << false << para;
    QTest::newRow("long paragraph") << "　　皮肤是人体面积最大的器官，成年人的皮肤展开后约有两平方米。" << 5
                                    << false << para;
    QTest::newRow("two spaces only") << "　　" << 5 << false << other;
    QTest::newRow("three spaces") << "　　　皮肤" << 5 << false << other;
    QTest::newRow("unindented") << "收后，剩下的残渣进入大肠" << 5 << false << other;
    QTest::newRow("empty") << "" << 3 << false << other;
    QTest::newRow("short line in a chapter entry") << "　　皮肤" << 3 << true << item;
}

void TestCrossReferences::lineKinds()
{
    QFETCH(QString, line);
    QFETCH(int, lineNumber);
    QFETCH(bool, chapter);
    QFETCH(int, kind);
    QCOMPARE(int(classifyLine(line, lineNumber, chapter)), kind);
}

void TestCrossReferences::handbookReferencesAllResolve()
{
    // The handbook as stored: every 《》 names an entry, every chapter entry's
    // first line is the name made from its heading row, and each lists its
    // section's entries as links to the rows that follow it.
    QFile plan(QStringLiteral(VELMORA_CONTENT_DIR "/contents.txt"));
    QVERIFY(plan.open(QIODevice::ReadOnly));
    const QStringList rows = handbook::contentsPlanRows(plan.readAll());
    QCOMPARE(rows.size(), 101);
    const EntryTitles titles = EntryTitles::fromContentsRows(rows);
    int chapters = 0, total = 0;
    for (int row = 0; row < rows.size(); ++row) {
        const QString text = loadEntryText(row);
        const References refs = findCrossReferences(text, titles);
        const bool chapter = rows[row].startsWith(u'■');
        if (!chapter) {
            QCOMPARE(refs.size(), text.count(u'《'));
        } else {
            ++chapters;
            QCOMPARE(titles.entryNamed(text.left(text.indexOf(u'\r'))), row + 1);
            QVERIFY(!refs.isEmpty());
            for (int i = 0; i < refs.size(); ++i)
                QCOMPARE(refs[i].entry, row + 2 + i); // the section's entries, in order
        }
        total += int(refs.size());
    }
    QCOMPARE(chapters, 11);
    QVERIFY(total > 300);
}

QTEST_GUILESS_MAIN(TestCrossReferences)
#include "tst_crossreferences.moc"
