#include "conversioncache.h"
#include "entryloader.h"
#include "scriptconverter.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace velmora;

Q_DECLARE_METATYPE(velmora::Script)

class TestScripts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void localeDefaults_data();
    void localeDefaults();
    void phrases_data();
    void phrases();
    void simplifiedIsUntouched();
    void mappedConversionIsOpenCCs_data();
    void mappedConversionIsOpenCCs();
    void positionsCarryOver_data();
    void positionsCarryOver();
    void missingConfigurationFailsSoft();
    void foldingKeepsLength();
    void queryFormsReadTraditionalAsSimplified_data();
    void queryFormsReadTraditionalAsSimplified();
    void cacheGivesDirectConversion_data();
    void cacheGivesDirectConversion();
    void newWarmingStopsTheOldOne_data();
    void newWarmingStopsTheOldOne();
    void textInHandIsConvertedOnce();
    void destroyedWhileWarming();

private:
    static QString entry(int row) { return loadEntryText(row).replace(QLatin1String("\r\n"), QLatin1String("\n")); }
};

void TestScripts::init()
{
    ScriptConverter::setConfigDirectory({});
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

void TestScripts::phrases_data()
{
    QTest::addColumn<QString>("simplified");
    QTest::addColumn<QString>("taiwan");
    QTest::addColumn<QString>("hongKong");
    // Each checked as the usage of its region, word by word, not only by character.
    QTest::newRow("头发") << "头发" << "頭髮" << "頭髮";
    QTest::newRow("理发") << "理发" << "理髮" << "理髮";
    QTest::newRow("发酵") << "发酵" << "發酵" << "發酵";
    QTest::newRow("皮肤干燥") << "皮肤干燥" << "皮膚乾燥" << "皮膚乾燥";
    QTest::newRow("干净") << "干净" << "乾淨" << "乾淨";
    QTest::newRow("面条") << "面条" << "麵條" << "麪條";
    QTest::newRow("后天") << "后天" << "後天" << "後天";
    QTest::newRow("皇后") << "皇后" << "皇后" << "皇后";
    QTest::newRow("里面") << "里面" << "裡面" << "裏面";
    QTest::newRow("系统") << "系统" << "系統" << "系統";
    QTest::newRow("系鞋带") << "系鞋带" << "繫鞋帶" << "繫鞋帶";
    QTest::newRow("准确") << "准确" << "準確" << "準確";
    QTest::newRow("着凉") << "着凉" << "著涼" << "着涼";
    QTest::newRow("松弛") << "松弛" << "鬆弛" << "鬆弛";
    QTest::newRow("软件更新") << "软件更新" << "軟體更新" << "軟件更新";
    QTest::newRow("打印机") << "打印机" << "印表機" << "打印機";
    QTest::newRow("网络") << "网络" << "網路" << "網絡";
    QTest::newRow("内存") << "内存" << "記憶體" << "內存";
    QTest::newRow("用户") << "用户" << "使用者" << "用户";
}

void TestScripts::phrases()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without OpenCC");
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

void TestScripts::mappedConversionIsOpenCCs_data()
{
    QTest::addColumn<Script>("script");
    QTest::newRow("Taiwan") << Script::Taiwan;
    QTest::newRow("Hong Kong") << Script::HongKong;
}

// With a map the converter runs OpenCC's steps itself: the result must be
// OpenCC's own for every text of the book.
void TestScripts::mappedConversionIsOpenCCs()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without OpenCC");
    QFETCH(Script, script);
    ScriptConverter c;
    QVERIFY(c.setScript(script));
    int changedLength = 0;
    for (int row = 0; row < storedEntryCount(); ++row) {
        const QString text = entry(row);
        ConversionMap map;
        const QString mapped = c.convert(text, &map);
        QCOMPARE(mapped, c.convert(text));
        QVERIFY(mapped != text);
        changedLength += mapped.size() != text.size();
        // The whole source maps onto the whole result.
        QCOMPARE(map.toConverted(TextSpan{0, text.size()}), (TextSpan{0, mapped.size()}));
    }
    if (script == Script::Taiwan)
        QVERIFY2(changedLength > 0, "s2twp changes the length of some entries (泡麵 for 方便面)");
}

void TestScripts::positionsCarryOver_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("shown");
    QTest::newRow("tw, longer") << Script::Taiwan << "局部" << "區域性";
    QTest::newRow("tw, shorter") << Script::Taiwan << "方便面" << "泡麵";
    QTest::newRow("tw, same length") << Script::Taiwan << "膳食纤维" << "膳食纖維";
    QTest::newRow("tw, by phrase") << Script::Taiwan << "头发" << "頭髮";
    QTest::newRow("hk, by phrase") << Script::HongKong << "方便面" << "方便麪";
    QTest::newRow("hk, same length") << Script::HongKong << "高血压" << "高血壓";
}

// Every occurrence of the word anywhere in the book maps onto the word as
// shown, also after phrases that changed the length before it.
void TestScripts::positionsCarryOver()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without OpenCC");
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

void TestScripts::missingConfigurationFailsSoft()
{
    QTemporaryDir empty;
    ScriptConverter::setConfigDirectory(empty.path());
    ScriptConverter c;
    QVERIFY(!c.setScript(Script::Taiwan));
    QCOMPARE(c.script(), Script::Simplified);
    QVERIFY(!c.errorString().isEmpty());
    QCOMPARE(c.convert(QStringLiteral("头发")), QStringLiteral("头发"));
    QVERIFY(!ScriptFolder().isActive());
}

void TestScripts::foldingKeepsLength()
{
    ScriptFolder folder;
    if (!folder.isActive())
        QSKIP("built without OpenCC");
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
    QTest::newRow("Taiwan phrase") << "軟體更新" << "软件更新";
    QTest::newRow("Hong Kong phrase") << "軟件更新" << "软件更新";
    QTest::newRow("Taiwan word for 方便面") << "泡麵" << "方便面";
    QTest::newRow("着 as Taiwan writes it") << "著涼" << "着凉";
    QTest::newRow("Simplified stays") << "抬头" << "抬头";
}

void TestScripts::queryFormsReadTraditionalAsSimplified()
{
    ScriptFolder folder;
    if (!folder.isActive())
        QSKIP("built without OpenCC");
    QFETCH(QString, query);
    QFETCH(QString, simplified);
    QVERIFY2(folder.queryForms(query).contains(folder.foldCharacters(simplified)),
             qPrintable(folder.queryForms(query).join(u',')));
}

void TestScripts::cacheGivesDirectConversion_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("warmed");
    QTest::newRow("Taiwan, warmed") << Script::Taiwan << true;
    QTest::newRow("Taiwan, on the spot") << Script::Taiwan << false;
    QTest::newRow("Hong Kong, warmed") << Script::HongKong << true;
    QTest::newRow("Hong Kong, on the spot") << Script::HongKong << false;
}

// Whether the worker made it or it was made on the spot and asked for again,
// a kept conversion is the converter's own, text and map, for every entry.
void TestScripts::cacheGivesDirectConversion()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without OpenCC");
    QFETCH(Script, script);
    QFETCH(bool, warmed);
    ScriptConverter direct;
    QVERIFY(direct.setScript(script));
    const int count = storedEntryCount();
    ConversionCache cache;
    if (warmed) {
        cache.warm(direct, [](int n) { return entry(n); }, count, 97);
        cache.waitUntilWarm();
        QCOMPARE(cache.keptCount(script), count);
        QCOMPARE(cache.keptCount(script == Script::Taiwan ? Script::HongKong : Script::Taiwan), 0);
    }
    for (int pass = 0; pass < 2; ++pass) { // the second from what the first kept
        for (int row = 0; row < count; ++row) {
            const QString text = entry(row);
            ConversionMap expectedMap, map;
            const QString expected = direct.convert(text, &expectedMap);
            QCOMPARE(cache.convert(direct, text, &map), expected);
            QVERIFY2(map == expectedMap, qPrintable(QStringLiteral("map of entry %1").arg(row + 1)));
        }
        QCOMPARE(cache.keptCount(script), count);
    }
    QVERIFY(cache.keptBytes(script) > 0);
    // Simplified is never kept and comes back as it is.
    ScriptConverter simplified;
    ConversionMap map;
    QCOMPARE(cache.convert(simplified, entry(8), &map), entry(8));
    QCOMPARE(map, ConversionMap());
}

void TestScripts::newWarmingStopsTheOldOne_data()
{
    QTest::addColumn<bool>("otherScript"); // or stopped
    QTest::newRow("switched to Hong Kong") << true;
    QTest::newRow("switched to Simplified") << false;
}

// The worker is held inside its first text while the script changes: once
// let go it finishes only that text for the old script.
void TestScripts::newWarmingStopsTheOldOne()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without OpenCC");
    QFETCH(bool, otherScript);
    const int count = storedEntryCount();
    auto entered = std::make_shared<QSemaphore>();
    auto letGo = std::make_shared<QSemaphore>();
    auto held = std::make_shared<std::atomic<bool>>(false);
    ScriptConverter taiwan, hongKong;
    QVERIFY(taiwan.setScript(Script::Taiwan));
    QVERIFY(hongKong.setScript(Script::HongKong));
    ConversionCache cache;
    cache.warm(taiwan, [=](int n) {
        if (!held->exchange(true)) {
            entered->release();
            letGo->acquire();
        }
        return entry(n);
    }, count, 50);
    QVERIFY(entered->tryAcquire(1, 60000));
    if (otherScript)
        cache.warm(hongKong, [](int n) { return entry(n); }, count, 50);
    else
        cache.stopWarming();
    QVERIFY(cache.isWarming());
    letGo->release();
    cache.waitUntilWarm();
    QVERIFY(!cache.isWarming());
    QCOMPARE(cache.keptCount(Script::Taiwan), 1);
    QCOMPARE(cache.keptCount(Script::HongKong), otherScript ? count : 0);

    // What was kept for either script is that script's own conversion.
    for (const Script script : {Script::Taiwan, Script::HongKong}) {
        ScriptConverter direct;
        QVERIFY(direct.setScript(script));
        for (const int row : {49, 50, 51}) {
            ConversionMap expectedMap, map;
            QCOMPARE(cache.convert(direct, entry(row), &map), direct.convert(entry(row), &expectedMap));
            QVERIFY(map == expectedMap);
        }
    }
}

// Asked for the text the worker has just taken (the largest entry, about
// 25 ms to convert): whichever thread converts it, the other one waits for it
// or leaves it, and the result is the direct conversion.
void TestScripts::textInHandIsConvertedOnce()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without OpenCC");
    ScriptConverter direct;
    QVERIFY(direct.setScript(Script::Taiwan));
    auto taken = std::make_shared<QSemaphore>();
    ConversionCache cache;
    cache.warm(direct, [=](int n) {
        const QString text = entry(n);
        if (n == 97)
            taken->release();
        return text;
    }, storedEntryCount(), 97);
    QVERIFY(taken->tryAcquire(1, 60000));
    ConversionMap map, expectedMap;
    QCOMPARE(cache.convert(direct, entry(97), &map), direct.convert(entry(97), &expectedMap));
    QVERIFY(map == expectedMap);
    cache.waitUntilWarm();
    QCOMPARE(cache.keptCount(Script::Taiwan), storedEntryCount());
}

// Destroyed with the worker converting: it finishes the text in hand and no
// more texts are asked for afterwards (the sanitizer build checks the rest).
void TestScripts::destroyedWhileWarming()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without OpenCC");
    auto asked = std::make_shared<std::atomic<int>>(0);
    auto entered = std::make_shared<QSemaphore>();
    {
        ScriptConverter direct;
        QVERIFY(direct.setScript(Script::Taiwan));
        ConversionCache cache;
        cache.warm(direct, [=](int n) {
            if (asked->fetch_add(1) == 0)
                entered->release();
            return entry(n);
        }, storedEntryCount(), 0);
        QVERIFY(entered->tryAcquire(1, 60000));
        QCOMPARE(cache.convert(direct, entry(97)), direct.convert(entry(97)));
    }
    const int atEnd = asked->load();
    QVERIFY(atEnd >= 1);
    QTest::qWait(50);
    QCOMPARE(asked->load(), atEnd);
}

QTEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
