// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sentences.h"

#include <QTest>

using velmora::splitSentences;
using velmora::TextSpan;

class TestSentences : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void spansPointIntoTheText();
    void handbookEntryCoversEveryCharacter();
    void introductionReadsWholeSentences();
    void speakable_data();
    void speakable();
};

void TestSentences::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sentences");
    const auto row = [](const char *name, const QString &text, const QStringList &sentences) {
        QTest::newRow(name) << text << sentences;
    };
    row("Chinese stops", "多喝水。少熬夜！为什么？早睡；早起",
        {"多喝水。", "少熬夜！", "为什么？", "早睡；", "早起"});
    row("decimal number", "每天约1.5升水。体重70.5公斤。", {"每天约1.5升水。", "体重70.5公斤。"});
    row("full-width decimal", "约１．５升。再喝。", {"约１．５升。", "再喝。"});
    row("range with tilde", "每晚睡7~8小时。午睡20～30分钟。", {"每晚睡7~8小时。", "午睡20～30分钟。"});
    row("times stay whole", "早上9:00-11:00宜工作。", {"早上9:00-11:00宜工作。"});
    row("closing quote stays", "医生说：“多喝水。”然后走了。", {"医生说：“多喝水。”", "然后走了。"});
    row("closing brackets stay", "（详见下文。）另见附录。", {"（详见下文。）", "另见附录。"});
    row("book title mark and quote", "读《本草》。」再读。", {"读《本草》。」", "再读。"});
    row("ellipsis run", "蔬菜、水果……都要吃。", {"蔬菜、水果……", "都要吃。"});
    row("Latin ellipsis", "Wait... then go.", {"Wait...", "then go."});
    row("marks run together", "真的吗？！当然。", {"真的吗？！", "当然。"});
    // A line broken to fit a width goes on into the next; one that ends a
    // sentence, a heading before an indented paragraph, a list line or a
    // line before a blank one does not.
    row("hard-broken lines join", "食物在胃和小肠里被消\n化吸收，剩下的残渣\r\n进入大肠。",
        {"食物在胃和小肠里被消\n化吸收，剩下的残渣\r\n进入大肠。"});
    row("broken before a number", "睡足\n7~8小时、作息规律。", {"睡足\n7~8小时、作息规律。"});
    row("stop at the line's end", "第一行。\n第二行", {"第一行。", "第二行"});
    row("heading before indented paragraph", "痘痘与毒素无关\n\u3000\u3000痤疮俗称青春痘。",
        {"痘痘与毒素无关", "痤疮俗称青春痘。"});
    row("time heading before blank line", "\u3000\u300011:00-13:00\n\n\u3000\u3000午餐荤素搭配。",
        {"11:00-13:00", "午餐荤素搭配。"});
    row("bullets are items", "要点\n· 多喝水\n· 早睡", {"要点", "· 多喝水", "· 早睡"});
    row("numbered items", "做法\n1. 洗手\n2、擦干\n（3）消毒\n1.5升水",
        {"做法", "1. 洗手", "2、擦干", "（3）消毒\n1.5升水"});
    row("line separator joins, paragraph separator ends", QStringLiteral("甲\u2028乙\u2029丙"),
        {QStringLiteral("甲\u2028乙"), "丙"});
    row("paragraph separator", QStringLiteral("甲\u2029乙"), {"甲", "乙"});
    row("blank lines and ideographic spaces skipped", "\u3000\u3000正文。\n\u3000\u3000\n\n  \n下一段",
        {"正文。", "下一段"});
    row("marks alone skipped", "……\n。\n——\n好。", {"好。"});
    row("mixed Latin", "BMI是体重(kg)除以身高(m)的平方。PM2.5要少吸。",
        {"BMI是体重(kg)除以身高(m)的平方。", "PM2.5要少吸。"});
    row("Latin sentences", "Drink water. Sleep well! OK?", {"Drink water.", "Sleep well!", "OK?"});
    row("dot inside a host name", "请访问 tarsilo.example 查询。", {"请访问 tarsilo.example 查询。"});
    row("no stop at the end", "没有句号", {"没有句号"});
    row("empty text", "", {});
    row("only spaces", " \u3000\t", {});
}

void TestSentences::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, sentences);
    QStringList got;
    for (const TextSpan &s : splitSentences(text))
        got.append(text.mid(s.start, s.length));
    QCOMPARE(got, sentences);
}

void TestSentences::spansPointIntoTheText()
{
    // Positions, not copies: a reader marks the spans in the text it shows.
    const QString text = QStringLiteral("\u3000\u3000甲。乙！\n丙");
    const QList<TextSpan> spans = splitSentences(text);
    QCOMPARE(spans, (QList<TextSpan>{{2, 2}, {4, 2}, {7, 1}}));
}

void TestSentences::handbookEntryCoversEveryCharacter()
{
    // Nothing with something to say falls between the spans: every letter
    // and number of a real paragraph is inside exactly one sentence, in order.
    const QString text = QStringLiteral(
        "　　少量多次喝白开水，全天约1500到1700毫升。有尿意及时排尿，不要久憋，以免增加膀胱负担；\n"
        "尿痛、尿中带血应及时就医。他说：“每天睡7~8小时！”（约1.5升水……）");
    QString covered(text.size(), u' ');
    qsizetype last = -1;
    for (const TextSpan &s : splitSentences(text)) {
        QVERIFY(s.start > last);
        last = s.end() - 1;
        for (qsizetype i = s.start; i < s.end(); ++i)
            covered[i] = text[i];
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLetterOrNumber())
            QCOMPARE(covered[i], text[i]);
}

void TestSentences::introductionReadsWholeSentences()
{
    // The introduction as the window shows it: broken every 27 characters.
    const QString text = QStringLiteral("\u3000\u3000肠道是身体清除废物的重要通道。食物在胃和小肠里被消\n"
                                        "化吸收，剩下的残渣进入大肠，水分被进一步吸收，与脱落的\n"
                                        "肠黏膜细胞和大量细菌一起形成粪便。排便次数因人而\n"
                                        "异，关键在于是否规律。\n");
    QStringList got;
    for (const TextSpan &s : splitSentences(text))
        got.append(velmora::speakableText(QStringView(text).sliced(s.start, s.length)));
    QCOMPARE(got,
             (QStringList{"肠道是身体清除废物的重要通道。",
                          "食物在胃和小肠里被消化吸收，剩下的残渣进入大肠，水分被进一步吸收，与脱落的"
                          "肠黏膜细胞和大量细菌一起形成粪便。",
                          "排便次数因人而异，关键在于是否规律。"}));
}

void TestSentences::speakable_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("spoken");
    const auto row = [](const char *name, const QString &shown, const QString &spoken) {
        QTest::newRow(name) << shown << spoken;
    };
    row("plain sentence", "多喝白开水。", "多喝白开水。");
    row("bullet", "· 早晚用温水洗脸。", "早晚用温水洗脸。");
    row("bullet after indent", "\u3000\u3000• 不挤痘痘。", "不挤痘痘。");
    row("ideographic spaces inside", "要点\u3000\u3000多喝水", "要点多喝水");
    row("broken line between Chinese", "被消\n化吸收", "被消化吸收");
    row("broken line between Latin words", "Drink\nwater.", "Drink water.");
    row("tilde range", "每晚睡7~8小时。", "每晚睡7到8小时。");
    row("full-width tilde range", "午睡20～30分钟。", "午睡20到30分钟。");
    row("decimal range", "每天1.5~2升。", "每天1.5到2升。");
    row("hyphen range", "饮水1500-1700毫升。", "饮水1500到1700毫升。");
    row("clock times", "10:00~16:00少晒太阳。", "10点到16点少晒太阳。");
    row("clock with minutes", "早上7:30起床。", "早上7点30分起床。");
    row("time range with hyphen", "\u3000\u300023:00-1:00", "23点到1点");
    row("ratio is not a time", "比例1:100。", "比例1:100。");
    row("tilde not in a range", "好~", "好~");
    row("negative number kept", "-5℃以下要保暖。", "-5℃以下要保暖。");
    row("hit brackets", "【便秘】的原因", "便秘的原因");
    row("pinyin line", "tǐ nèi dú sù", "");
    row("pinyin beside Chinese is kept", "毒素 dú sù", "毒素dú sù");
    row("plain Latin kept", "BMI是体重除以身高的平方。", "BMI是体重除以身高的平方。");
}

void TestSentences::speakable()
{
    QFETCH(QString, shown);
    QFETCH(QString, spoken);
    QCOMPARE(velmora::speakableText(shown), spoken);
}

QTEST_APPLESS_MAIN(TestSentences)
#include "tst_sentences.moc"
