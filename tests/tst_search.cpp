// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "entryloader.h"
#include "pinyin.h"
#include "scriptconverter.h"
#include "search.h"

#include <QFile>
#include <QTest>

using namespace velmora;

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void folding_data();
    void folding();
    void findAllPositions();
    void results_data();
    void results();
    void snippets();
    void pinyin_data();
    void pinyin();
    void pinyinReadingShown();
    void pinyinReadByTheWord_data();
    void pinyinReadByTheWord();
    void pinyinHitsInText();
    void headings();
    void traditionalQueries_data();
    void traditionalQueries();
    void everyTitleByEveryScriptAndReading();
    void wordsInEitherScript();
    void latinNeedsNoReadingBack();

    void words_data();
    void words();
    void wordSpans_data();
    void wordSpans();
    void brackets_data();
    void brackets();
    void snippetHitsOfEveryKind_data();
    void snippetHitsOfEveryKind();

private:
    static QList<int> documentsOf(const QList<HandbookSearch::Result> &results)
    {
        QList<int> found;
        for (const auto &r : results)
            found.append(r.document);
        return found;
    }
};

void TestSearch::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("Latin case") << "PM2.5 and BMI"
                                << "pm2.5 and bmi";
    QTest::newRow("full-width forms") << "ＰＭ２．５，ＢＭＩ"
                                      << "pm2.5,bmi";
    QTest::newRow("ideographic space") << "\u3000\u3000皮肤"
                                       << "  皮肤";
    QTest::newRow("Chinese unchanged") << "肝脏与肾脏"
                                       << "肝脏与肾脏";
    QTest::newRow("accented Latin") << "ÉTÉ"
                                    << "été";
}

void TestSearch::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(foldForSearch(text), folded);
    QCOMPARE(foldForSearch(text).size(), text.size()); // positions carry over
}

void TestSearch::findAllPositions()
{
    QCOMPARE(findAll(u"aaaa", u"aa"), QList<qsizetype>({0, 2}));
    QCOMPARE(findAll(u"喝水，多喝水", u"喝水"), QList<qsizetype>({0, 4}));
    QVERIFY(findAll(u"abc", u"").isEmpty());
    QVERIFY(findAll(u"abc", u"x").isEmpty());
}

void TestSearch::results_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("documents");
    // Fixture: 1 "肝脏" (title hit), 2 mentions 肝脏 three times, 3 once, 4 none.
    QTest::newRow("title hits first, then by hit count") << "肝脏" << QList<int>{1, 2, 3};
    QTest::newRow("Latin case ignored") << "bmi" << QList<int>{3, 2};
    QTest::newRow("full-width query finds half-width text") << "ＢＭＩ" << QList<int>{3, 2};
    QTest::newRow("half-width query finds full-width text") << "pm2.5" << QList<int>{4};
    QTest::newRow("no hit") << "火星" << QList<int>{};
    QTest::newRow("two words, any order") << "bmi 肝脏" << QList<int>{2, 3};
    QTest::newRow("two words, other order") << "肝脏 bmi" << QList<int>{2, 3};
    QTest::newRow("every word must occur") << "肝脏 火星" << QList<int>{};
    QTest::newRow("ideographic space between words") << "肝脏\u3000功能" << QList<int>{3};
    QTest::newRow("a word in the title and one in the text") << "肾脏 bmi" << QList<int>{2};
    QTest::newRow("words together are not needed side by side") << "功能 bmi" << QList<int>{3};
    QTest::newRow("blank query") << "  " << QList<int>{};
}

void TestSearch::results()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, documents);
    HandbookSearch search;
    search.add(1, QStringLiteral("肝脏"), QStringLiteral("本节讲解肝脏的工作。"));
    search.add(2, QStringLiteral("肾脏"), QStringLiteral("肝脏、肝脏和肝脏；BMI 与 bmi。"));
    search.add(3, QStringLiteral("体检"), QStringLiteral("肝脏功能，BMI 与 bMi 以及 BMI。"));
    search.add(4, QStringLiteral("雾霾"), QStringLiteral("ＰＭ２．５ 较高时减少外出。"));
    QList<int> found;
    for (const auto &r : search.find(query))
        found.append(r.document);
    QCOMPARE(found, documents);
}

void TestSearch::snippets()
{
    HandbookSearch search;
    const QString longText = QString(40, u'甲') + QStringLiteral("膳食纤维\r\n有助于") + QString(40, u'乙');
    search.add(7, QStringLiteral("纤维"), longText);
    search.add(8, QStringLiteral("膳食纤维的来源"), QStringLiteral("蔬菜水果"));
    const auto results = search.find(QStringLiteral("膳食纤维"), 6);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].document, 8);
    QVERIFY(results[0].titleHit);
    QCOMPARE(results[0].snippet, QStringLiteral("蔬菜水果")); // a title hit shows the text's start
    QCOMPARE(results[1].hits, 1);
    // Around the first hit, on one line, with ellipses where text was cut.
    QCOMPARE(results[1].snippet, QStringLiteral("…甲甲甲甲甲甲膳食纤维 有助于乙…"));

    // With several words, around the one that comes first in the text.
    const auto two = search.find(QStringLiteral("有助于 膳食纤维"), 6);
    QCOMPARE(two.size(), 1);
    QCOMPARE(two[0].document, 7);
    QCOMPARE(two[0].hits, 2);
    QCOMPARE(two[0].snippet, QStringLiteral("…甲甲甲甲甲甲膳食纤维 有助于乙…"));
}

void TestSearch::words_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("one") << "肝脏" << QStringList{"肝脏"};
    QTest::newRow("spaces of every width") << " 肝脏　 饮酒\t戒烟 " << QStringList{"肝脏", "饮酒", "戒烟"};
    QTest::newRow("folded, each once") << "BMI ｂｍｉ 体重" << QStringList{"bmi", "体重"};
    QTest::newRow("blank") << "　 " << QStringList{};
}

void TestSearch::words()
{
    QFETCH(QString, query);
    QFETCH(QStringList, words);
    QCOMPARE(queryWords(query), words);
}

void TestSearch::wordSpans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QList<TextSpan>>("spans");
    QTest::newRow("in text order") << "饮酒伤肝脏，肝脏怕饮酒" << QStringList{"肝脏", "饮酒"}
                                   << QList<TextSpan>{{0, 2}, {3, 2}, {6, 2}, {9, 2}};
    QTest::newRow("longer word wins at one place")
        << "膳食纤维" << QStringList{"膳食", "膳食纤维"} << QList<TextSpan>{{0, 4}};
    QTest::newRow("overlaps dropped") << "abcd" << QStringList{"abc", "bcd"} << QList<TextSpan>{{0, 3}};
    QTest::newRow("none") << "abc" << QStringList{"x"} << QList<TextSpan>{};
}

void TestSearch::wordSpans()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QFETCH(QList<TextSpan>, spans);
    QCOMPARE(findWords(text, words), spans);
}

void TestSearch::brackets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("bracketed");
    QTest::newRow("every word") << "…少喝酒，肝脏才能休息。"
                                << "肝脏 喝酒"
                                << "…少【喝酒】，【肝脏】才能休息。";
    QTest::newRow("as folded, text kept as written") << "ＢＭＩ与bmi"
                                                     << "BMI"
                                                     << "【ＢＭＩ】与【bmi】";
    QTest::newRow("no hit") << "蔬菜水果"
                            << "肝脏"
                            << "蔬菜水果";
}

void TestSearch::brackets()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QString, bracketed);
    QCOMPARE(bracketWords(text, queryWords(query), u"【", u"】"), bracketed);
}

void TestSearch::snippetHitsOfEveryKind_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("marked"); // the snippet's hits, in order
    QTest::newRow("a word past a line break") << "血压" << QStringList{"血压", "血压"};
    QTest::newRow("a heading's initials") << "gxy" << QStringList{"高血压"};
    QTest::newRow("the title's initials, a comma in it") << "dhshds" << QStringList{"多喝水，喝对水"};
    QTest::newRow("full pinyin in the body") << "xueya" << QStringList{"血压", "血压"};
}

// The hits the search found, whatever found them, carried into the snippet's
// positions across the line breaks and indents it folds away.
void TestSearch::snippetHitsOfEveryKind()
{
    QFETCH(QString, query);
    QFETCH(QStringList, marked);
    HandbookSearch search;
    const QString text = QStringLiteral("多喝水，喝对水\r\n\u3000\u3000\r\n\u3000\u3000高血压\r\n"
                                        "\u3000\u3000量血压，每天喝水。");
    search.add(16, QStringLiteral("多喝水，喝对水"), text);
    const auto results = search.find(query);
    QCOMPARE(results.size(), 1);
    const auto &r = results[0];
    QStringList found;
    for (const TextSpan &h : r.snippetHits) {
        QVERIFY(h.end() <= r.snippet.size());
        found << r.snippet.mid(h.start, h.length);
    }
    QCOMPARE(found, marked);
    QCOMPARE(r.textHits, int(search.hitsIn(text, query).size()));
}

void TestSearch::pinyin_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("documents");
    // Fixture below: handbook titles, with 便, 重 and 血 read more than one way.
    QTest::newRow("full") << "pifu" << QList<int>{9};
    QTest::newRow("tones and spaces") << "pí fū" << QList<int>{9};
    QTest::newRow("upper case") << "PI FU" << QList<int>{9};
    QTest::newRow("initials") << "pf" << QList<int>{9};
    QTest::newRow("last syllable being typed") << "pif" << QList<int>{9};
    QTest::newRow("nothing follows") << "pifux" << QList<int>{};
    QTest::newRow("便 as biàn") << "bianmi" << QList<int>{64};
    QTest::newRow("便 as pián") << "pianmi" << QList<int>{64};
    QTest::newRow("initials of a polyphonic title") << "bmlzmb" << QList<int>{64};
    QTest::newRow("重 as zhòng") << "tizhong" << QList<int>{82};
    QTest::newRow("重 as chóng") << "tichong" << QList<int>{82};
    QTest::newRow("mixed full and initials") << "kongzhtz" << QList<int>{82};
    QTest::newRow("body, full, tone marks") << "gāo xuè yā" << QList<int>{82};
    QTest::newRow("body, tone numbers") << "gao1xue4ya1" << QList<int>{82};
    QTest::newRow("body, no spaces") << "gaoxueya" << QList<int>{82};
    QTest::newRow("body, 血 as xiě") << "xieya" << QList<int>{82};
    QTest::newRow("body needs full readings") << "gxy" << QList<int>{};
    QTest::newRow("body needs two characters") << "shui" << QList<int>{};
    QTest::newRow("body, two characters") << "heshui" << QList<int>{9};
    QTest::newRow("timetable by initials") << "rtpdsjb" << QList<int>{0};
    QTest::newRow("timetable heading") << "zaoshang" << QList<int>{0};
    QTest::newRow("title first, then body") << "shanshi xianwei" << QList<int>{17, 64};
    QTest::newRow("one syllable or two") << "xian" << QList<int>{17, 200, 201}; // 纤 is xiān
    QTest::newRow("apostrophe splits") << "xi'an" << QList<int>{201};
    QTest::newRow("space splits") << "xi an" << QList<int>{201};
    QTest::newRow("ü as v") << "lvcha" << QList<int>{202};
    QTest::newRow("ü") << "lǜchá" << QList<int>{202};
    QTest::newRow("not pinyin") << "pm2.5" << QList<int>{};
    // Latin letters in a text, and as pinyin: b(iàn) mì is 便秘.
    QTest::newRow("Latin in the text") << "bmi" << QList<int>{64, 300};
    QTest::newRow("Latin in the text, full-width") << "ＢＭＩ" << QList<int>{64, 300};
    QTest::newRow("Latin beside Chinese") << "bmi与" << QList<int>{300};
}

void TestSearch::pinyin()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, documents);
    // As the reader searches too, with the folder for Traditional queries.
    ScriptFolder folder;
    const ScriptFolder *const folders[] = {nullptr, &folder};
    for (const ScriptFolder *withFolder : folders) {
        HandbookSearch search;
        search.setFolder(withFolder);
        search.add(
            0, QStringLiteral("人体排毒时间表"),
            QStringLiteral(
                "人体排毒时间表\n\n\u3000\u3000早上9:00-11:00\n\n\u3000\u3000上午精力较好，宜专心工作。"));
        search.add(9, QStringLiteral("皮肤"), QStringLiteral("皮肤是人体面积最大的器官。多喝水。"));
        search.add(17, QStringLiteral("膳食纤维是肠道清道夫"),
                   QStringLiteral("膳食纤维有助于维持规律排便。"));
        search.add(64, QStringLiteral("便秘了怎么办"), QStringLiteral("膳食纤维不足是常见原因。"));
        search.add(82, QStringLiteral("控制体重"), QStringLiteral("体重过重会增加高血压的风险。"));
        search.add(200, QStringLiteral("先"), QStringLiteral("。"));
        search.add(201, QStringLiteral("西安"), QStringLiteral("。"));
        search.add(202, QStringLiteral("绿茶"), QStringLiteral("。"));
        search.add(300, QStringLiteral("体检"), QStringLiteral("BMI与身高有关。"));
        QCOMPARE(documentsOf(search.find(query)), documents);
    }
}

void TestSearch::pinyinReadingShown()
{
    QCOMPARE(pinyin::readingOf(u"高血压"), QStringLiteral("gāo xuè yā"));
    QCOMPARE(pinyin::readingOf(u"■1.用排毒"), QStringLiteral("■1. yòng pái dú"));
    QCOMPARE(pinyin::readingOf(u"多喝水，喝对水"), QStringLiteral("duō hē shuǐ，hē duì shuǐ"));
    HandbookSearch search;
    search.add(9, QStringLiteral("皮肤"), QStringLiteral("皮肤是人体面积最大的器官。"));
    const auto results = search.find(QStringLiteral("皮肤"));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].reading, QStringLiteral("pí fū"));
    // Every reading of a polyphonic character is kept, the shown one first.
    const auto entry = pinyin::entriesOf(u"重")[0];
    QVERIFY(entry != pinyin::NoEntry);
    const QList<QByteArray> readings = pinyin::readingsOf(entry);
    QCOMPARE(readings.first(), QByteArray("zhong"));
    QVERIFY(readings.contains("chong"));
}

void TestSearch::pinyinHitsInText()
{
    HandbookSearch search;
    const QString text = QStringLiteral("控制体重，预防高血压。高 血压与高血压");
    QCOMPARE(search.hitsIn(text, QStringLiteral("gaoxueya")), (QList<TextSpan>{{7, 3}, {16, 3}}));
    QCOMPARE(search.hitsIn(text, QStringLiteral("高血压")), (QList<TextSpan>{{7, 3}, {16, 3}}));
    QCOMPARE(search.hitsIn(text, QStringLiteral("tizhong")), (QList<TextSpan>{{2, 2}}));
    QVERIFY(search.hitsIn(text, QStringLiteral("zhong")).isEmpty());
}

void TestSearch::headings()
{
    const QString text =
        QStringLiteral("皮肤\r\n\u3000\u3000\r\n\u3000\u3000皮肤是人体面积最大的器官，像外衣。\r\n"
                       "\u3000\u3000皮肤是怎样工作的\r\n\u3000\u3000早上9:00-11:00");
    const QList<TextSpan> lines = headingLines(text);
    QStringList found;
    for (const TextSpan &s : lines)
        found << text.mid(s.start, s.length);
    QCOMPARE(found, (QStringList{"皮肤", "皮肤是怎样工作的", "早上9:00-11:00"}));
}

void TestSearch::traditionalQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("document");
    QTest::newRow("Simplified") << "软件更新" << 1;
    QTest::newRow("Taiwan phrase") << "軟體更新" << 1;
    QTest::newRow("Hong Kong phrase") << "軟件更新" << 1;
    QTest::newRow("by character") << "頭髮乾燥" << 2;
    QTest::newRow("Taiwan's 抬") << "抬頭" << 3;
    QTest::newRow("Hong Kong's 擡") << "擡頭" << 3;
    QTest::newRow("Taiwan's 著") << "著涼" << 4;
    QTest::newRow("Hong Kong's 着") << "着涼" << 4;
    QTest::newRow("Taiwan's word") << "泡麵" << 5;
    QTest::newRow("full-width and Traditional") << "ＢＭＩ與體重" << 6;
}

void TestSearch::traditionalQueries()
{
    ScriptFolder folder;
    if (!folder.isActive())
        QSKIP("built without the Traditional editions");
    QFETCH(QString, query);
    QFETCH(int, document);
    HandbookSearch search;
    search.setFolder(&folder);
    search.add(1, QStringLiteral("更新"), QStringLiteral("请点软件更新。"));
    search.add(2, QStringLiteral("头发"), QStringLiteral("冬天头发干燥。"));
    search.add(3, QStringLiteral("颈椎"), QStringLiteral("每隔一小时抬头看远处。"));
    search.add(4, QStringLiteral("感冒"), QStringLiteral("夜里小心着凉。"));
    search.add(5, QStringLiteral("加工食品"), QStringLiteral("少吃方便面和火腿肠。"));
    search.add(6, QStringLiteral("体检"), QStringLiteral("BMI与体重有关。"));
    const auto results = search.find(query);
    QCOMPARE(documentsOf(results), QList<int>{document});
    QCOMPARE(search.hitsIn(results[0].snippet, query).size(), 1);
}

// Each word may be Traditional; pinyin is still read from the whole query.
void TestSearch::wordsInEitherScript()
{
    ScriptFolder folder;
    if (!folder.isActive())
        QSKIP("built without the Traditional editions");
    HandbookSearch search;
    search.setFolder(&folder);
    search.add(5, QStringLiteral("加工食品"), QStringLiteral("少吃方便面和火腿肠。"));
    search.add(82, QStringLiteral("体重"), QStringLiteral("控制体重有助于预防高血压。"));
    search.add(6, QStringLiteral("体检"), QStringLiteral("BMI与体重有关。"));
    QCOMPARE(documentsOf(search.find(QStringLiteral("泡麵 火腿腸"))), QList<int>{5});
    QCOMPARE(search.find(QStringLiteral("泡麵 火腿腸"))[0].hits, 2);
    QCOMPARE(search.hitsIn(QStringLiteral("少吃方便面和火腿肠。"), QStringLiteral("火腿腸 泡麵")),
             (QList<TextSpan>{{2, 3}, {6, 3}}));
    QVERIFY(search.find(QStringLiteral("泡麵 火星")).isEmpty());
    QCOMPARE(documentsOf(search.find(QStringLiteral("gao xue ya"))), QList<int>{82});
    // A Latin word beside a Traditional one: each read as it needs.
    QCOMPARE(documentsOf(search.find(QStringLiteral("bmi 體重"))), QList<int>{6});
    QCOMPARE(documentsOf(search.find(QStringLiteral("體重 ＢＭＩ"))), QList<int>{6});
}

// The search skips OpenCC for Latin words (pinyin with its tone marks among
// them): reading them back as Simplified must change nothing.
void TestSearch::latinNeedsNoReadingBack()
{
    ScriptFolder folder;
    if (!folder.isActive())
        QSKIP("built without the Traditional editions");
    QString latin;
    for (char16_t c = 0x21; c < 0x0250; ++c)
        if (c < 0x7F || c > 0xA0)
            latin += QChar(c);
    for (char16_t c = 0x0300; c < 0x0370; ++c)
        latin += QChar(c);
    const QString folded = foldForSearch(latin);
    QCOMPARE(folder.queryForms(folded), QStringList{folded});
}

// Every contents row is found by its own title as Taiwan and Hong Kong show
// it, by its full pinyin with tones and by its initials.
void TestSearch::everyTitleByEveryScriptAndReading()
{
    QFile plan(QStringLiteral(VELMORA_CONTENT_DIR "/contents.txt"));
    QVERIFY(plan.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList titles;
    for (const QString &line : QString::fromUtf8(plan.readAll()).split(u'\n'))
        if (!line.startsWith(u'#') && line.contains(u'\t'))
            titles << line.section(u'\t', 1);
    QCOMPARE(titles.size(), storedEntryCount());

    ScriptFolder folder;
    HandbookSearch search;
    search.setFolder(&folder);
    for (int i = 0; i < titles.size(); ++i)
        search.add(i + 1, titles[i], loadEntryText(i));

    ScriptConverter taiwan, hongKong;
    const bool traditional =
        folder.isActive() && taiwan.setScript(Script::Taiwan) && hongKong.setScript(Script::HongKong);
    for (int i = 0; i < titles.size(); ++i) {
        QString full, initials;
        for (const QChar c : titles[i]) {
            const QString r = pinyin::readingOf(QString(c));
            if (r != QString(c)) {
                full += r + u' ';
                initials += r.normalized(QString::NormalizationForm_D)[0];
            }
        }
        QStringList queries{titles[i], full};
        if (initials.size() >= 2) // one letter is too little to read as pinyin
            queries << initials;
        if (traditional)
            queries << taiwan.convert(titles[i]) << hongKong.convert(titles[i]);
        for (const QString &q : queries) {
            const auto results = search.find(q);
            const auto it =
                std::find_if(results.begin(), results.end(),
                             [&](const HandbookSearch::Result &r) { return r.document == i + 1; });
            QVERIFY2(it != results.end() && it->titleHit, qPrintable(titles[i] + u'/' + q));
        }
    }
}

void TestSearch::pinyinReadByTheWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("otherReading"); // a query by another reading of the polyphone

    // The syllable from the word (调 tiáo, 觉 jiào, 嚼 jiáo), the tone from
    // the project's word table (处 chǔ, 当 dàng).
    QTest::newRow("调养") << "慢性病患者的日常调养"
                          << "màn xìng bìng huàn zhě de rì cháng tiáo yǎng"
                          << "diaoyang";
    QTest::newRow("处理") << "剩饭剩菜怎么处理"
                          << "shèng fàn shèng cài zěn me chǔ lǐ"
                          << "chuli";
    QTest::newRow("睡觉") << "按时睡觉不熬夜"
                          << "àn shí shuì jiào bù áo yè"
                          << "shuijue";
    QTest::newRow("细嚼") << "细嚼慢咽"
                          << "xì jiáo màn yàn"
                          << "xijue";
    QTest::newRow("烹调") << "烹调方式的选择"
                          << "pēng tiáo fāng shì de xuǎn zé"
                          << "pengdiao";
    QTest::newRow("适当") << "■4.适当增加运动量"
                          << "■4. shì dàng zēng jiā yùn dòng liàng"
                          << "shidang";
    QTest::newRow("得当") << "食物储存要得当"
                          << "shí wù chǔ cún yào dé dàng"
                          << "dedang";
    // A word's reading does not spill onto its neighbours; a lone character keeps its own.
    QTest::newRow("调 alone") << "调"
                              << "diào"
                              << "tiao";
    QTest::newRow("word then more") << "调养，调"
                                    << "tiáo yǎng，diào"
                                    << "diaoyang";
}

void TestSearch::pinyinReadByTheWord()
{
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QFETCH(QString, otherReading);
    QCOMPARE(pinyin::readingOf(text), reading);
    HandbookSearch search;
    search.add(99, text, QStringLiteral("。"));
    const auto results = search.find(text);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].reading, reading);
    // Matching still takes every reading of a polyphonic character.
    QCOMPARE(documentsOf(search.find(otherReading)), QList<int>{99});
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
