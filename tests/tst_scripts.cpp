// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editiondata.h"
#include "entryloader.h"
#include "scriptconverter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

Q_DECLARE_METATYPE(velmora::Script)

class TestScripts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void localeDefaults_data();
    void localeDefaults();
    void phraseTableMatchesLongest_data();
    void phraseTableMatchesLongest();
    void mapThroughLengthChanges();
    void entryDataReadsBack();
    void phrases_data();
    void phrases();
    void simplifiedIsUntouched();
    void storedEntriesAreWhole_data();
    void storedEntriesAreWhole();
    void storedEntryIsReadAfresh();
    void positionsCarryOver_data();
    void positionsCarryOver();
    void missingEditionFailsSoft();
    void foldingKeepsLength();
    void queryFormsReadTraditionalAsSimplified_data();
    void queryFormsReadTraditionalAsSimplified();

private:
    static QString entry(int row)
    {
        return loadEntryText(row).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
};

void TestScripts::init()
{
    ScriptConverter::setEditionDirectory({});
}

void TestScripts::localeDefaults_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Script>("script");
    QTest::newRow("zh_TW") << "zh_TW" << Script::Taiwan;
    QTest::newRow("zh_Hant (Taiwan by likely region)") << "zh_Hant" << Script::Taiwan;
    QTest::newRow("zh_HK") << "zh_HK" << Script::HongKong;
    QTest::newRow("zh_MO") << "zh_MO" << Script::HongKong;
    QTest::newRow("zh_Hant_HK") << "zh_Hant_HK" << Script::HongKong;
    QTest::newRow("zh_Hans_HK (Simplified chosen)") << "zh_Hans_HK" << Script::Simplified;
    QTest::newRow("zh_CN") << "zh_CN" << Script::Simplified;
    QTest::newRow("zh_SG") << "zh_SG" << Script::Simplified;
    QTest::newRow("en_HK (not Chinese)") << "en_HK" << Script::Simplified;
    QTest::newRow("en_US") << "en_US" << Script::Simplified;
    QTest::newRow("C") << "C" << Script::Simplified;
}

void TestScripts::localeDefaults()
{
    QFETCH(QString, locale);
    QFETCH(Script, script);
    QCOMPARE(scriptForLocale(QLocale(locale)), script);
}

void TestScripts::phraseTableMatchesLongest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("value");
    QTest::newRow("longest of three") << "头发干燥" << 4 << "頭髮乾燥";
    QTest::newRow("shorter key under a longer miss") << "头发干净" << 2 << "頭髮";
    QTest::newRow("one character") << "头痛" << 1 << "頭";
    QTest::newRow("key after a sibling that is no prefix") << "头皮" << 2 << "頭皮";
    QTest::newRow("nothing") << "水" << 0 << "";
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("text shorter than the key") << "头发干" << 2 << "頭髮";
}

void TestScripts::phraseTableMatchesLongest()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, value);
    const std::map<QString, QString> entries{{"头", "頭"},        {"头发", "頭髮"}, {"头发干燥", "頭髮乾燥"},
                                             {"头发干燥症", "x"}, {"头晕", "頭暈"}, {"头皮", "頭皮"}};
    const QByteArray bytes = edition::PhraseTable::build(entries);
    const edition::PhraseTable table(bytes);
    QCOMPARE(table.size(), 6);
    QStringView found;
    QCOMPARE(table.match(text, &found), qsizetype(length));
    if (length)
        QCOMPARE(found.toString(), value);
}

// Replacements that change the length, then corrections over those: every
// unit's origin stays exact, and the map carries a span over both steps.
void TestScripts::mapThroughLengthChanges()
{
    const QString source = QStringLiteral("甲方便面乙丙");
    const QByteArray phraseBytes = edition::PhraseTable::build({{"方便面", "泡麵"}, {"乙", "乙乙"}});
    const QByteArray fixBytes = edition::PhraseTable::build({{"麵乙", "面"}});
    edition::Origins origins = edition::identityOrigins(source.size());
    QString text = edition::replaceMapped(source, origins, edition::PhraseTable(phraseBytes));
    QCOMPARE(text, QStringLiteral("甲泡麵乙乙丙"));
    const edition::Origins afterPhrases{{0, 1}, {1, 4}, {1, 4}, {4, 5}, {4, 5}, {5, 6}};
    QVERIFY(origins == afterPhrases);
    text = edition::replaceMapped(text, origins, edition::PhraseTable(fixBytes));
    QCOMPARE(text, QStringLiteral("甲泡面乙丙"));
    const edition::Origins afterFixes{{0, 1}, {1, 4}, {1, 5}, {4, 5}, {5, 6}};
    QVERIFY(origins == afterFixes);
    // What the reader keeps of it reads back unit for unit.
    const QByteArray stored = edition::encodeEntry(text, origins);
    QString back;
    edition::Origins backOrigins;
    QVERIFY(edition::decodeEntry(stored, &back, &backOrigins));
    QCOMPARE(back, text);
    QVERIFY(backOrigins == origins);
}

void TestScripts::entryDataReadsBack()
{
    QString text;
    edition::Origins origins;
    const QByteArray good = edition::encodeEntry(QStringLiteral("ab"), {{0, 1}, {1, 3}});
    QVERIFY(edition::decodeEntry(good, &text, &origins));
    QVERIFY(!edition::decodeEntry(good.left(good.size() - 1), &text, &origins));
    QVERIFY(!edition::decodeEntry(QByteArray("VED1"), &text, &origins));
    QVERIFY(edition::PhraseTable(QByteArray("junk")).isEmpty());
    // The index finds a text by its exact content only.
    const QByteArray index = edition::encodeIndex({{QStringLiteral("头发"), 7}, {QStringLiteral("皮肤"), 9}});
    QCOMPARE(edition::findInIndex(index, u"皮肤"), std::optional<int>(9));
    QCOMPARE(edition::findInIndex(index, u"皮月"), std::nullopt);
    QCOMPARE(edition::findInIndex(index, u"头发\n"), std::nullopt);
}

void TestScripts::phrases_data()
{
    QTest::addColumn<QString>("simplified");
    QTest::addColumn<QString>("taiwan");
    QTest::addColumn<QString>("hongKong");
    // Texts that are not stored entries, converted by the editions' phrase
    // tables: each word as the handbook's editions print it, not only by character.
    QTest::newRow("头发") << "头发"
                          << "頭髮"
                          << "頭髮";
    QTest::newRow("皮肤干燥") << "皮肤干燥"
                              << "皮膚乾燥"
                              << "皮膚乾燥";
    QTest::newRow("后天") << "之后"
                          << "之後"
                          << "之後";
    QTest::newRow("里面") << "哪里"
                          << "哪裡"
                          << "哪裏";
    QTest::newRow("系统") << "系统"
                          << "系統"
                          << "系統";
    QTest::newRow("着凉") << "着凉"
                          << "著涼"
                          << "着涼";
    QTest::newRow("方便面 (project vocabulary)") << "方便面"
                                                 << "泡麵"
                                                 << "即食麪";
    QTest::newRow("软件更新 (project vocabulary)") << "软件更新"
                                                   << "軟體更新"
                                                   << "軟件更新";
    QTest::newRow("no computing words") << "循环"
                                        << "循環"
                                        << "循環";
    QTest::newRow("quotation marks") << "“多喝水”"
                                     << "「多喝水」"
                                     << "「多喝水」";
}

void TestScripts::phrases()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without the Traditional editions");
    QFETCH(QString, simplified);
    QFETCH(QString, taiwan);
    QFETCH(QString, hongKong);
    ScriptConverter c;
    QVERIFY2(c.setScript(Script::Taiwan), qPrintable(c.errorString()));
    QCOMPARE(c.convert(simplified), taiwan);
    QVERIFY2(c.setScript(Script::HongKong), qPrintable(c.errorString()));
    QCOMPARE(c.script(), Script::HongKong);
    QCOMPARE(c.convert(simplified), hongKong);
    QVERIFY(c.setScript(Script::Simplified));
    QCOMPARE(c.convert(simplified), simplified);
}

void TestScripts::simplifiedIsUntouched()
{
    ScriptConverter c;
    QCOMPARE(c.script(), Script::Simplified);
    const QString text = entry(97);
    ConversionMap map;
    QCOMPARE(c.convert(text, &map), text);
    QCOMPARE(map.toConverted(TextSpan{100, 4}), (TextSpan{100, 4}));
}

void TestScripts::storedEntriesAreWhole_data()
{
    QTest::addColumn<Script>("script");
    QTest::newRow("Taiwan") << Script::Taiwan;
    QTest::newRow("Hong Kong") << Script::HongKong;
}

// Every entry comes from its edition with a map over the whole of it.
void TestScripts::storedEntriesAreWhole()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without the Traditional editions");
    QFETCH(Script, script);
    ScriptConverter c;
    QVERIFY(c.setScript(script));
    for (int row = 0; row < storedEntryCount(); ++row) {
        const QString text = entry(row);
        ConversionMap map;
        const QString shown = c.convert(text, &map);
        QVERIFY(shown != text);
        QCOMPARE(c.convert(text), shown);
        QCOMPARE(map.toConverted(TextSpan{0, text.size()}), (TextSpan{0, shown.size()}));
    }
}

// The edition's entry is read each time it is asked for: a changed stored
// file shows at once.
void TestScripts::storedEntryIsReadAfresh()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("zh-TW"))));
    for (const char *name : {"phrases", "corrections", "index"})
        QVERIFY(QFile::copy(QStringLiteral(":/velmora/editions/zh-TW/") + QLatin1String(name),
                            dir.filePath(QStringLiteral("zh-TW/") + QLatin1String(name))));
    const auto store = [&](const QString &text) {
        QFile f(dir.filePath(QStringLiteral("zh-TW/9")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(edition::encodeEntry(text, edition::identityOrigins(text.size())));
    };
    ScriptConverter::setEditionDirectory(dir.path());
    ScriptConverter c;
    QVERIFY2(c.setScript(Script::Taiwan), qPrintable(c.errorString()));
    store(QStringLiteral("第一次"));
    QCOMPARE(c.convert(entry(8)), QStringLiteral("第一次"));
    store(QStringLiteral("第二次"));
    QCOMPARE(c.convert(entry(8)), QStringLiteral("第二次"));
}

void TestScripts::positionsCarryOver_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("shown");
    QTest::newRow("tw, by phrase") << Script::Taiwan << "方便面"
                                   << "泡麵";
    QTest::newRow("tw, same length") << Script::Taiwan << "膳食纤维"
                                     << "膳食纖維";
    // 头发 alone would also meet 喉头发紧, rightly 喉頭發緊.
    QTest::newRow("tw, 头发") << Script::Taiwan << "头发丝"
                              << "頭髮絲";
    QTest::newRow("tw, corrected") << Script::Taiwan << "眼白发黄"
                                   << "眼白發黃";
    QTest::newRow("hk, by phrase") << Script::HongKong << "方便面"
                                   << "即食麪";
    QTest::newRow("hk, same length") << Script::HongKong << "高血压"
                                     << "高血壓";
    QTest::newRow("hk, corrected") << Script::HongKong << "低钠血症"
                                   << "低鈉血症";
}

// Every occurrence of the word anywhere in the book maps onto the word as
// shown.
void TestScripts::positionsCarryOver()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without the Traditional editions");
    QFETCH(Script, script);
    QFETCH(QString, word);
    QFETCH(QString, shown);
    ScriptConverter c;
    QVERIFY(c.setScript(script));
    int seen = 0;
    for (int row = 0; row < storedEntryCount(); ++row) {
        const QString text = entry(row);
        if (!text.contains(word))
            continue;
        ConversionMap map;
        const QString converted = c.convert(text, &map);
        for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size())) {
            const TextSpan s = map.toConverted(TextSpan{at, word.size()});
            QCOMPARE(converted.mid(s.start, s.length), shown);
            ++seen;
        }
    }
    QVERIFY(seen > 0);
}

void TestScripts::missingEditionFailsSoft()
{
    QTemporaryDir empty;
    ScriptConverter::setEditionDirectory(empty.path());
    ScriptConverter c;
    QVERIFY(!c.setScript(Script::Taiwan));
    QCOMPARE(c.script(), Script::Simplified);
    QVERIFY(c.errorString().contains(QStringLiteral("zh-TW")));
    QCOMPARE(c.convert(QStringLiteral("头发")), QStringLiteral("头发"));
    QVERIFY(!ScriptFolder().isActive());
}

void TestScripts::foldingKeepsLength()
{
    ScriptFolder folder;
    if (!folder.isActive())
        QSKIP("built without the Traditional editions");
    const QString text = entry(97) + QStringLiteral("頭髮乾燥，擡頭");
    const QString folded = folder.foldCharacters(text);
    QCOMPARE(folded.size(), text.size());
    // Traditional characters fold to Simplified; the Simplified handbook's
    // 抬 and the Hong Kong 擡 fold alike.
    QVERIFY(folded.endsWith(folder.foldCharacters(QStringLiteral("头发干燥，抬头"))));
}

void TestScripts::queryFormsReadTraditionalAsSimplified_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("simplified");
    QTest::newRow("Taiwan phrase") << "軟體更新"
                                   << "软件更新";
    QTest::newRow("Hong Kong phrase") << "軟件更新"
                                      << "软件更新";
    QTest::newRow("Taiwan word for 方便面") << "泡麵"
                                            << "方便面";
    QTest::newRow("Taiwan edition's 方便麵") << "方便麵"
                                             << "方便面";
    QTest::newRow("Hong Kong edition's 方便麪") << "方便麪"
                                                << "方便面";
    QTest::newRow("Taiwan's 迴圈 for 循环") << "血液迴圈"
                                            << "血液循环";
    QTest::newRow("着 as Taiwan writes it") << "著涼"
                                            << "着凉";
    QTest::newRow("Simplified stays") << "抬头"
                                      << "抬头";
}

void TestScripts::queryFormsReadTraditionalAsSimplified()
{
    ScriptFolder folder;
    if (!folder.isActive())
        QSKIP("built without the Traditional editions");
    QFETCH(QString, query);
    QFETCH(QString, simplified);
    QVERIFY2(folder.queryForms(query).contains(folder.foldCharacters(simplified)),
             qPrintable(folder.queryForms(query).join(u',')));
}

QTEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
