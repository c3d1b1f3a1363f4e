#include "codepage.h"
#include "entryloader.h"
#include "exceptions.h"
#include "resourcestream.h"
#include "stringlist.h"

#include <QBuffer>
#include <QTest>

using namespace velmora;

class TestLoading : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void loadFromStreamReadsFromPosition();
    void lookupIgnoresCase_data();
    void lookupIgnoresCase();
    void missingResource_data();
    void missingResource();
    void programEntries();
    void fixtureModuleEntries();
};

void TestLoading::conversion_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("display");

    QTest::newRow("empty text empties the pane") << QByteArray() << QString();
    QTest::newRow("two words and one mark") << QByteArray("A<br>B") << QStringLiteral("A\r\nB\r\n");
    QTest::newRow("closing marks") << QByteArray("A<br><br>") << QStringLiteral("A\r\n\r\n\r\n");
    QTest::newRow("marks do not overlap") << QByteArray("<br<br>>") << QStringLiteral("<br\r\n>\r\n");
    QTest::newRow("upper-case and slashed marks stay")
        << QByteArray("a<BR>b<br/>c<Br>d") << QStringLiteral("a<BR>b<br/>c<Br>d\r\n");
    QTest::newRow("CR LF, lone CR, lone LF")
        << QByteArray("a\r\nb\rc\nd") << QStringLiteral("a\r\nb\r\nc\r\nd\r\n");
    QTest::newRow("final break makes no empty line") << QByteArray("a\n") << QStringLiteral("a\r\n");
    QTest::newRow("final CR LF makes no empty line") << QByteArray("a\r\n") << QStringLiteral("a\r\n");
    QTest::newRow("a lone break is one empty line") << QByteArray("\n") << QStringLiteral("\r\n");
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringLiteral("a\r\n\r\nb\r\n");
    QTest::newRow("NUL ends the text")
        << QByteArray("ab\0cd<br>ef", 11) << QStringLiteral("ab\r\n");
    QTest::newRow("NUL first gives nothing") << QByteArray("\0abc", 4) << QString();
    QTest::newRow("code page 936 text")
        << QByteArray("\xD1\xF8\xC9\xFA<br>\xA1\xA1\xA1\xA1") << QStringLiteral("养生\r\n\u3000\u3000\r\n");
    QTest::newRow("user-defined area pairs")
        << QByteArray("\xAA\xB1\xA4\x77\xAA\xB1") << QStringLiteral("\uE010\uE61D\uE010\r\n");
    QTest::newRow("0x80 is the euro sign") << QByteArray("\x80") << QStringLiteral("\u20AC\r\n");
    QTest::newRow("0xFF as Windows maps it") << QByteArray("\xFF") << QStringLiteral("\uF8F5\r\n");
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD<br>x")
                                << QStringLiteral("中\r\nx\r\n");
    QTest::newRow("UTF-8 mark only") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE\x2D\x4E<\0b\0r\0>\0", 12)
                                    << QStringLiteral("中\r\n\r\n");
    QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF\x4E\x2D\0<\0b\0r\0>", 12)
                                    << QStringLiteral("中\r\n\r\n");
    // Two bytes of the UTF-8 mark are a code page 936 character, not a mark.
    QTest::newRow("shorter than the UTF-8 mark") << QByteArray("\xEF\xBB") << QStringLiteral("锘\r\n");
    QTest::newRow("bad UTF-8 after its mark")
        << QByteArray("\xEF\xBB\xBF" "a\xC3") << QStringLiteral("a\uFFFD\r\n");
    QTest::newRow("odd UTF-16 byte") << QByteArray("\xFF\xFE" "A\0B", 5)
                                     << QStringLiteral("A\uFFFD\r\n");
    QTest::newRow("lead byte without a trail byte")
        << QByteArray("ab\x81") << QStringLiteral("ab\uFFFD\r\n");
    QTest::newRow("lead byte with an invalid trail byte")
        << QByteArray("\x81\x7F" "c") << QStringLiteral("\uFFFD\x7F" "c\r\n");
}

void TestLoading::conversion()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, display);
    QCOMPARE(displayTextFromBytes(stored), display);
}

void TestLoading::loadFromStreamReadsFromPosition()
{
    QBuffer buffer;
    buffer.setData("skipped\nkept\nlines");
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(8));
    StringList lines;
    lines.setText(QStringLiteral("old"));
    lines.loadFromStream(buffer);
    QCOMPARE(lines.lines(), QStringList({"kept", "lines"}));
    QCOMPARE(lines.text(), QStringLiteral("kept\r\nlines\r\n"));
}

void TestLoading::lookupIgnoresCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("as the loader asks") << QStringLiteral("Resource_7");
    QTest::newRow("as stored") << QStringLiteral("RESOURCE_7");
    QTest::newRow("lower case") << QStringLiteral("resource_7");
    QTest::newRow("mixed case") << QStringLiteral("rEsOuRcE_7");
}

void TestLoading::lookupIgnoresCase()
{
    QFETCH(QString, name);
    ResourceStream stream(Module::program(), name, RT_RCDATA);
    QFile stored(QStringLiteral(VELMORA_CONTENT_DIR "/RESOURCE_7.txt"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stream.device().readAll(), stored.readAll());
}

void TestLoading::missingResource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("entry 0") << QStringLiteral("Resource_0") << RT_RCDATA;
    QTest::newRow("entry 102") << QStringLiteral("Resource_102") << RT_RCDATA;
    QTest::newRow("leading zero") << QStringLiteral("Resource_07") << RT_RCDATA;
    QTest::newRow("other type") << QStringLiteral("Resource_7") << 6;
    QTest::newRow("path out of the folder") << QStringLiteral("../10/RESOURCE_7") << RT_RCDATA;
    QTest::newRow("the folder itself") << QString() << RT_RCDATA;
    // Only ASCII letters fold: the long s upper-cases to S in Unicode but
    // must not alias the stored name.
    QTest::newRow("non-ASCII case folding") << QStringLiteral("RE\u017FOURCE_7") << RT_RCDATA;
}

void TestLoading::missingResource()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    try {
        ResourceStream stream(Module::program(), name, type);
        QFAIL("a resource was found");
    } catch (const EResNotFound &e) {
        QCOMPARE(e.message(), QStringLiteral("Resource %1 not found").arg(name));
    }
}

void TestLoading::programEntries()
{
    const QString first = loadEntryText(0);
    QVERIFY2(first.startsWith(QStringLiteral("第一章用排毒缔造健康\r\n\u3000\u3000\r\n\u3000\u3000本章包括内容如下：\r\n")),
             qPrintable(first.left(40)));
    QVERIFY(first.endsWith(QStringLiteral("\u3000\u3000\r\n\r\n\r\n")));

    const QString last = loadEntryText(100);
    QVERIFY(last.endsWith(QStringLiteral("\r\n")));
    QVERIFY(!last.endsWith(QStringLiteral("\r\n\r\n")));
    QCOMPARE(loadEntryText(100), last); // read again, same text

    for (int index : {-1, 101}) {
        try {
            loadEntryText(index);
            QFAIL("an entry was found");
        } catch (const EResNotFound &e) {
            QCOMPARE(withFullStop(e.message()),
                     QStringLiteral("Resource Resource_%1 not found.").arg(index + 1));
        }
    }
}

void TestLoading::fixtureModuleEntries()
{
    const Module fixture(QStringLiteral(":/fixture"));
    QCOMPARE(loadEntryText(0, fixture), QStringLiteral("A\r\nB\r\n"));
    QCOMPARE(loadEntryText(1, fixture), QString());
    QCOMPARE(loadEntryText(2, fixture), QStringLiteral("养生\r\n\uE010\r\n"));
    QVERIFY_THROWS_EXCEPTION(EResNotFound, loadEntryText(3, fixture));
    // The program's own texts are not part of this module.
    QVERIFY_THROWS_EXCEPTION(EResNotFound, loadEntryText(50, fixture));
}

QTEST_GUILESS_MAIN(TestLoading)
#include "tst_loading.moc"
