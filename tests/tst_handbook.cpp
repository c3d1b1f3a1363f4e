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

const QString Sources = QStringLiteral("\u3000\u3000参考：中国居民膳食指南（2022）；审阅：2026年12月");

// A small sub-entry: its title, the blank line, the given lines (indented
// here) and, but for the last entry, the closing.
QByteArray subEntry(int entry, const QStringList &body)
{
    QStringList lines{QStringLiteral("标题"), QStringLiteral("\u3000\u3000")};
    for (const QString &line : body)
        lines.append(line.startsWith(u'\u3000') ? line : QStringLiteral("\u3000\u3000") + line);
    if (entry != EntryCount)
        lines << QStringLiteral("\u3000\u3000") << QString() << QString();
    return gbk(lines.join(QStringLiteral("<br>")));
}

// The problems of one rule for one entry.
QStringList said(const QList<Problem> &problems, int entry, const QString &rule)
{
    QStringList out;
    for (const auto &p : problems)
        if (p.entry == entry && p.rule == rule)
            out << p.toString();
    return out;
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
    void sentences_data();
    void sentences();
    void subEntryForm_data();
    void subEntryForm();
    void sentenceInManyEntries_data();
    void sentenceInManyEntries();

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
    QTest::newRow("character entity")
        << 9 << QByteArray(nine).insert(4, "&amp;") << 9 << "no character entity";
    QTest::newRow("no closing") << 9 << body << 9 << "ending";
    QTest::newRow("unindented paragraph")
        << 9 << gbk(QStringLiteral("皮肤<br>\u3000\u3000<br>正文<br>\u3000\u3000<br><br>")) << 9 << "layout";
    QTest::newRow("second line not blank")
        << 9 << gbk(QStringLiteral("皮肤<br>\u3000\u3000正文<br>\u3000\u3000<br><br>")) << 9 << "layout";
    QTest::newRow("title too long") << 9
                                    << gbk(QStringLiteral(
                                           "一二三四五六七八九十一二三四五六七<br>\u3000\u3000<br>"
                                           "\u3000\u3000正文<br>\u3000\u3000<br><br>"))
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

void TestHandbook::sentences_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("sentences");
    QTest::addColumn<QList<int>>("lengths");
    QTest::newRow("indent and bullet dropped, marks kept")
        << "　　· 多喝水。少熬夜！能做到吗？早睡；早起"
        << QStringList{"多喝水。", "少熬夜！", "能做到吗？", "早睡；", "早起"} << QList<int>{3, 3, 4, 2, 2};
    QTest::newRow("commas and brackets do not end a sentence, nor count")
        << "　　成年人每天吃盐不超过5克（酱油、咸菜里的也算），少喝汤。"
        << QStringList{"成年人每天吃盐不超过5克（酱油、咸菜里的也算），少喝汤。"} << QList<int>{23};
    QTest::newRow("a bullet only at the start")
        << "　　甲。· 乙" << QStringList{"甲。", "· 乙"} << QList<int>{1, 1};
    QTest::newRow("letters, digits and symbols count")
        << "　　SPF30，37℃" << QStringList{"SPF30，37℃"} << QList<int>{8};
    QTest::newRow("a character outside the BMP is one")
        << "　　\U00020000好" << QStringList{"\U00020000好"} << QList<int>{2};
    QTest::newRow("blank line") << "　　" << QStringList{} << QList<int>{};
}

void TestHandbook::sentences()
{
    QFETCH(QString, line);
    QFETCH(QStringList, sentences);
    QFETCH(QList<int>, lengths);
    QCOMPARE(sentencesOf(line), sentences);
    QList<int> counted;
    for (const QString &s : sentences)
        counted << sentenceLength(s);
    QCOMPARE(counted, lengths);
}

void TestHandbook::subEntryForm_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("fault"); // a part of the one problem expected; empty: none of that rule

    const QString see = QStringLiteral("详见《皮肤》。");
    const QString five = see.repeated(5);
    const QString a = QStringLiteral("成年人每天吃盐不超过五克，酱油咸菜里的盐也都要算在内"); // 24 counted
    const QString nineteen = QStringLiteral("一二三四五六七八九十，一二三四五六七八九");
    const QString twenty = nineteen + u'十';
    const QString src = QStringLiteral("sources line"), refs = QStringLiteral("cross-references"),
                  twice = QStringLiteral("repeated sentence");

    QTest::newRow("sources line last") << 9 << QStringList{"正文。", Sources} << src << QString();
    QTest::newRow("no sources line") << 9 << QStringList{"正文。"} << src
                                     << "RESOURCE_9: sources line: the last line must be the sources line "
                                        "\"参考：…\", not \"正文。\"";
    QTest::newRow("a paragraph after the sources line")
        << 9 << QStringList{Sources, "又一段。"} << src << "not \"又一段。\"";
    QTest::newRow("sources line without its indent")
        << 9 << QStringList{"正文。", "\u3000参考：中国居民膳食指南（2022）"} << src
        << "not \"参考：中国居民膳食指南（2022）\"";
    QTest::newRow("entry 101 closing on its sources line")
        << 101 << QStringList{"正文。", Sources} << src << QString();
    QTest::newRow("entry 101 with an afterword")
        << 101 << QStringList{"正文。", Sources, "写在最后", "后记。"} << src << QString();
    QTest::newRow("entry 101, afterword not after the sources line")
        << 101 << QStringList{Sources, "正文。", "写在最后", "后记。"} << src
        << "the last line before \"写在最后\" must be the sources line \"参考：…\", not \"正文。\"";
    QTest::newRow("an afterword in another entry")
        << 9 << QStringList{"正文。", Sources, "写在最后", "后记。"} << src << "not \"后记。\"";
    QTest::newRow("a long last line is cut short")
        << 9 << QStringList{a + a} << src << "not \"" + (a + a).left(40) + "…\"";

    QTest::newRow("five inline references") << 9 << QStringList{five, Sources} << refs << QString();
    QTest::newRow("six, in two lines") << 9 << QStringList{five, see, Sources} << refs
                                       << "RESOURCE_9: cross-references: 6 inline \"详见《\", at most 5";
    QTest::newRow("six in a chapter page are not counted")
        << 8 << QStringList{"本章包括内容如下：", five + see} << refs << QString();
    QTest::newRow("the others gathered")
        << 9 << QStringList{five, "相关条目：《肝脏》《肾脏》《肺》", Sources} << refs << QString();
    QTest::newRow("a title gathered twice")
        << 9 << QStringList{"正文。", "相关条目：《肝脏》《肾脏》《肝脏》", Sources} << refs
        << "RESOURCE_9: cross-references: line 4: the gathered line lists 《肝脏》 more than once";
    QTest::newRow("gathered line away from the sources line")
        << 9 << QStringList{"相关条目：《肝脏》《肾脏》", "正文。", Sources} << refs
        << "line 3: the gathered line \"相关条目：…\" must stand right before the sources line";
    QTest::newRow("gathered line with words in it")
        << 9 << QStringList{"正文。", "相关条目：《肝脏》和《肾脏》", Sources} << refs
        << "line 4: the gathered line must hold only titles";
    QTest::newRow("an empty gathered line")
        << 9 << QStringList{"正文。", "相关条目：", Sources} << refs << "must hold only titles";

    QTest::newRow("a sentence twice")
        << 9 << QStringList{a + "。正文。", "另起一段。" + a + "。", Sources} << twice
        << QStringLiteral("RESOURCE_9: repeated sentence: \"%1。\" 2 times in this entry").arg(a);
    QTest::newRow("ended by another mark, bulleted, at a line's end")
        << 9 << QStringList{a + "；" + a + "！", "· " + a, Sources} << twice << "3 times";
    QTest::newRow("19 counted characters twice")
        << 9 << QStringList{nineteen + "。" + nineteen + "。", Sources} << twice << QString();
    QTest::newRow("20 counted characters twice")
        << 9 << QStringList{twenty + "。" + twenty + "。", Sources} << twice << "2 times";
    QTest::newRow("a longer sentence holding it")
        << 9 << QStringList{a + "。", "我们说" + a + "。", Sources} << twice << QString();
    QTest::newRow("sources lines alike")
        << 9 << QStringList{"正文。", "参考：" + a + "；" + a, Sources} << twice << QString();
    QTest::newRow("in a chapter page too")
        << 8 << QStringList{"本章包括内容如下：", a + "。", a + "。"} << twice << "2 times";
}

void TestHandbook::subEntryForm()
{
    QFETCH(int, entry);
    QFETCH(QStringList, body);
    QFETCH(QString, rule);
    QFETCH(QString, fault);
    // A chapter page keeps the layout of its own kind, with no sources line.
    QByteArray text = subEntry(entry, body);
    if (isHeading(entry)) {
        QString page = QStringLiteral("第二章增强自身排毒功能<br>\u3000\u3000");
        for (const QString &line : std::as_const(body))
            page += QStringLiteral("<br>\u3000\u3000") + line;
        text = gbk(page + QStringLiteral("<br>\u3000\u3000<br><br>"));
    }
    const QStringList problems = said(checkEntry(entry, text, m_texts), entry, rule);
    if (fault.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; ")));
    } else {
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(fault), qPrintable(problems.first()));
    }
}

void TestHandbook::sentenceInManyEntries_data()
{
    QTest::addColumn<QStringList>("lines"); // given to entries 9, 10, ... one each
    QTest::addColumn<QString>("fault"); // a part of the problem each of them gets; empty: none

    const QString a = QStringLiteral("成年人每天吃盐不超过五克，酱油咸菜里的盐也都要算在内。");
    const QString b = QStringLiteral("成年人每天吃盐不超过五克，酱油咸菜里的盐也都要算在内；");
    QTest::newRow("in three entries") << QStringList{a, a, a} << QString();
    QTest::newRow("in four entries")
        << QStringList{a, a, a, a}
        << QStringLiteral("sentence in many entries: \"%1\" is in 4 entries (9, 10, 11, 12), at most 3")
               .arg(a);
    QTest::newRow("in four, one ending otherwise")
        << QStringList{a, a, a, b} << QStringLiteral("is in 4 entries");
    QTest::newRow("twice in each of three") << QStringList{a + a, a + a, a + a} << QString();
    QTest::newRow("sources lines alike in five")
        << QStringList(5, QStringLiteral("\u3000\u3000参考：") + a + Sources.mid(5)) << QString();
}

void TestHandbook::sentenceInManyEntries()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, fault);
    // The real entries 9.. replaced by small ones, so only these lines can repeat.
    QMap<int, QByteArray> texts = m_texts;
    for (int n = 9; n <= 14; ++n)
        texts[n] = subEntry(n, {QStringLiteral("正文%1。").arg(n), Sources});
    for (int i = 0; i < lines.size(); ++i)
        texts[9 + i] = subEntry(9 + i, {lines[i], Sources});
    const auto problems = checkTexts(texts, {});
    for (int n = 9; n <= 14; ++n) {
        const QStringList got = said(problems, n, QStringLiteral("sentence in many entries"));
        if (fault.isEmpty() || n >= 9 + lines.size()) {
            QVERIFY2(got.isEmpty(), qPrintable(got.join(u"; ")));
        } else {
            QCOMPARE(got.size(), 1);
            QVERIFY2(got.first().contains(fault), qPrintable(got.first()));
            // The entry's own check says the same, given the others.
            QCOMPARE(said(checkEntry(n, texts[n], texts), n, QStringLiteral("sentence in many entries")),
                     got);
        }
    }
}

QTEST_GUILESS_MAIN(TestHandbook)
#include "tst_handbook.moc"
