// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "codepage.h"
#include "handbook.h"
#include "resourcestream.h"

#include <QFile>
#include <QTest>

using namespace velmora;
using namespace velmora::handbook;

namespace {

QMap<int, QByteArray> embeddedTexts()
{
    QMap<int, QByteArray> texts;
    for (int n = 1; n <= EntryCount; ++n) {
        ResourceStream stream(Module::program(), QStringLiteral("RESOURCE_%1").arg(n), RT_RCDATA);
        texts.insert(n, stream.device().readAll());
    }
    return texts;
}

QByteArray gbk(const QString &text)
{
    return cp936::encode(text).value();
}

} // namespace

class TestHandbook : public QObject
{
    Q_OBJECT

private slots:
    void storeMatchesContentFolder();
    void embeddedSetKeepsEveryRule();
    void planMatchesTexts();
    void planLinesOutOfStep_data();
    void planLinesOutOfStep();
    void windowRowsMatchTexts();
    void brokenSetIsCaught_data();
    void brokenSetIsCaught();
    void numerals();

private:
    QMap<int, QByteArray> m_texts = embeddedTexts();
};

void TestHandbook::storeMatchesContentFolder()
{
    // Embedding must not change a byte, and nothing is embedded that is not
    // in the folder.
    for (int n = 1; n <= EntryCount; ++n) {
        QFile file(QStringLiteral(VELMORA_CONTENT_DIR "/RESOURCE_%1.txt").arg(n));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY2(file.readAll() == m_texts[n], qPrintable(file.fileName()));
    }
    QStringList expected;
    for (int n = 1; n <= EntryCount; ++n)
        expected << QStringLiteral("RESOURCE_%1").arg(n);
    expected.sort();
    QCOMPARE(Module::program().names(RT_RCDATA), expected);
}

void TestHandbook::embeddedSetKeepsEveryRule()
{
    const auto problems = checkTexts(m_texts, {});
    for (const auto &p : problems)
        qWarning().noquote() << p.toString();
    QVERIFY(problems.isEmpty());
}

void TestHandbook::planMatchesTexts()
{
    // content/contents.txt is the plan the contents list is built from.
    QFile plan(QStringLiteral(VELMORA_CONTENT_DIR "/contents.txt"));
    QVERIFY(plan.open(QIODevice::ReadOnly));
    QString error;
    const QStringList rows = contentsPlanRows(plan.readAll(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto problems = checkRows(rows, m_texts);
    for (const auto &p : problems)
        qWarning().noquote() << p.toString();
    QVERIFY(problems.isEmpty());

    QStringList shifted = rows;
    shifted.swapItemsAt(20, 21);
    QCOMPARE(checkRows(shifted, m_texts).size(), 2);
    QCOMPARE(checkRows(rows.mid(1), m_texts).first().rule, QStringLiteral("contents rows"));
}

void TestHandbook::planLinesOutOfStep_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<int>("rowsRead");
    QTest::addColumn<bool>("fails");
    QTest::newRow("comments and blanks") << QByteArray("# x\n\n1\t甲\n2\t乙\n") << 2 << false;
    QTest::newRow("gap in numbers") << QByteArray("1\t甲\n3\t丙\n") << 1 << true;
    QTest::newRow("no tab") << QByteArray("1 甲\n") << 0 << true;
    QTest::newRow("empty row") << QByteArray("1\t\n") << 0 << true;
    QTest::newRow("leading zero") << QByteArray("01\t甲\n") << 0 << true;
}

void TestHandbook::planLinesOutOfStep()
{
    QFETCH(QByteArray, plan);
    QFETCH(int, rowsRead);
    QFETCH(bool, fails);
    QString error;
    QCOMPARE(contentsPlanRows(plan, &error).size(), rowsRead);
    QCOMPARE(!error.isEmpty(), fails);
}

void TestHandbook::windowRowsMatchTexts()
{
    // The built window definition carries exactly the plan's rows.
    QFile ui(QStringLiteral(VELMORA_UI_FILE));
    QVERIFY(ui.open(QIODevice::ReadOnly));
    const QStringList rows = contentsRowsFromUi(ui.readAll());
    QFile plan(QStringLiteral(VELMORA_CONTENT_DIR "/contents.txt"));
    QVERIFY(plan.open(QIODevice::ReadOnly));
    QCOMPARE(rows, contentsPlanRows(plan.readAll()));
    QCOMPARE(rows.size(), EntryCount);
    QCOMPARE(rows.first(), QStringLiteral("■1.用排毒缔造健康"));
    QCOMPARE(rows[8], QStringLiteral("皮肤"));
    QCOMPARE(rows[98], QStringLiteral("■11.排毒治病有绝招"));
    const auto problems = checkRows(rows, m_texts);
    for (const auto &p : problems)
        qWarning().noquote() << p.toString();
    QVERIFY(problems.isEmpty());

    // Only the list's own items count, not other widgets' texts.
    const QByteArray small = R"(<ui><widget class="QWidget" name="Form1">
        <widget class="QListWidget" name="Other"><item><property name="text"><string>x</string></property></item></widget>
        <widget class="velmora::ListBox" name="ListBox1">
          <property name="itemHeight"><number>20</number></property>
          <item><property name="text"><string>甲</string></property></item>
          <item><property name="text"><string>乙 &amp; 丙</string></property></item>
        </widget>
        <widget class="QLabel" name="Label2"><property name="text"><string>y</string></property></widget>
      </widget></ui>)";
    QCOMPARE(contentsRowsFromUi(small), QStringList({"甲", "乙 & 丙"}));
}

void TestHandbook::brokenSetIsCaught_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QByteArray>("text"); // replaces the entry; empty removes it
    QTest::addColumn<int>("expectedEntry");
    QTest::addColumn<QString>("rule");

    const QByteArray nine = m_texts[9];
    const QByteArray closing = gbk(QStringLiteral("\u3000\u3000<br><br>"));
    const QByteArray body = nine.chopped(closing.size());

    QTest::newRow("missing entry") << 50 << QByteArray() << 50 << "count";
    QTest::newRow("UTF-8 mark") << 9 << QByteArray("\xEF\xBB\xBF") + nine << 9 << "no byte-order mark";
    QTest::newRow("line feed") << 9 << QByteArray(nine).insert(4, '\n') << 9 << "no control byte";
    QTest::newRow("NUL") << 9 << QByteArray(nine).insert(4, '\0') << 9 << "no control byte";
    QTest::newRow("invalid pair") << 9 << QByteArray(nine).insert(4, "\x81\x20") << 9
                                  << "valid code page 936";
    QTest::newRow("other markup") << 9 << QByteArray(nine).insert(4, "<b>") << 9 << "only <br> markup";
    QTest::newRow("upper-case mark") << 9 << QByteArray(nine).replace("<br>", "<BR>") << 9
                                     << "only <br> markup";
    QTest::newRow("character entity") << 9 << QByteArray(nine).insert(4, "&amp;") << 9
                                      << "no character entity";
    QTest::newRow("no closing") << 9 << body << 9 << "ending";
    QTest::newRow("unindented paragraph")
        << 9 << gbk(QStringLiteral("皮肤<br>\u3000\u3000<br>正文<br>\u3000\u3000<br><br>")) << 9 << "layout";
    QTest::newRow("second line not blank")
        << 9 << gbk(QStringLiteral("皮肤<br>\u3000\u3000正文<br>\u3000\u3000<br><br>")) << 9 << "layout";
    QTest::newRow("title too long")
        << 9 << gbk(QStringLiteral("一二三四五六七八九十一二三四五六七<br>\u3000\u3000<br>\u3000\u3000正文<br>\u3000\u3000<br><br>"))
        << 9 << "title length";
    // Renaming a sub-entry without its heading leaves the heading out of step.
    QTest::newRow("heading lists a stale title")
        << 9 << gbk(QStringLiteral("面部皮肤<br>\u3000\u3000<br>\u3000\u3000正文<br>\u3000\u3000<br><br>"))
        << 8 << "heading contents";
    QTest::newRow("entry 21 with a colon")
        << 21 << QByteArray(m_texts[21]).replace(gbk(QStringLiteral("如下；")), gbk(QStringLiteral("如下：")))
        << 21 << "heading introduction";
    QTest::newRow("heading with a colon where 21 has none")
        << 1 << QByteArray(m_texts[1]).replace(gbk(QStringLiteral("如下：")), gbk(QStringLiteral("如下；")))
        << 1 << "heading introduction";
    QTest::newRow("heading with Arabic numeral")
        << 8 << QByteArray(m_texts[8]).replace(gbk(QStringLiteral("第二章")), gbk(QStringLiteral("第2章")))
        << 8 << "heading title";
    QTest::newRow("last entry with a closing")
        << 101 << m_texts[101] + gbk(QStringLiteral("<br>\u3000\u3000<br><br>")) << 101 << "ending";
}

void TestHandbook::brokenSetIsCaught()
{
    QFETCH(int, entry);
    QFETCH(QByteArray, text);
    QFETCH(int, expectedEntry);
    QFETCH(QString, rule);

    QMap<int, QByteArray> texts = m_texts;
    if (text.isEmpty())
        texts.remove(entry);
    else
        texts[entry] = text;
    const auto problems = checkTexts(texts, {});
    QStringList said;
    bool found = false;
    for (const auto &p : problems) {
        said << p.toString();
        found = found || (p.entry == expectedEntry && p.rule == rule);
    }
    QVERIFY2(found, qPrintable(said.join(u"; ")));
}

void TestHandbook::numerals()
{
    QCOMPARE(chineseNumeral(1), QStringLiteral("一"));
    QCOMPARE(chineseNumeral(9), QStringLiteral("九"));
    QCOMPARE(chineseNumeral(10), QStringLiteral("十"));
    QCOMPARE(chineseNumeral(11), QStringLiteral("十一"));
    QCOMPARE(checkTexts(m_texts, {QStringLiteral("RESOURCE_102")}).first().rule, QStringLiteral("naming"));
}

QTEST_GUILESS_MAIN(TestHandbook)
#include "tst_handbook.moc"
