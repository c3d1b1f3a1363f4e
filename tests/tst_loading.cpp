// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "codepage.h"
#include "entryloader.h"
#include "exceptions.h"
#include "resourcestream.h"
#include "stringlist.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QTest>

#include <functional>

using namespace velmora;

class TestLoading : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void codePageTable_data();
    void codePageTable();
    void everyFormRoundTrips();
    void encodes_data();
    void encodes();
    void encodeRefuses_data();
    void encodeRefuses();
    void unicodeForms_data();
    void unicodeForms();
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
    QTest::newRow("NUL ends the text") << QByteArray("ab\0cd<br>ef", 11) << QStringLiteral("ab\r\n");
    QTest::newRow("mark first, mark last") << QByteArray("<br>a<br>") << QStringLiteral("\r\na\r\n\r\n");
    QTest::newRow("mark before a break") << QByteArray("a<br>\r\n<br") << QStringLiteral("a\r\n\r\n<br\r\n");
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
    QTest::newRow("bad UTF-8 after its mark") << QByteArray("\xEF\xBB\xBF"
                                                            "a\xC3")
                                              << QStringLiteral("a\uFFFD\r\n");
    QTest::newRow("odd UTF-16 byte") << QByteArray("\xFF\xFE"
                                                   "A\0B",
                                                   5)
                                     << QStringLiteral("A\uFFFD\r\n");
    QTest::newRow("lead byte without a trail byte") << QByteArray("ab\x81") << QStringLiteral("ab\uFFFD\r\n");
    QTest::newRow("lead byte with an invalid trail byte") << QByteArray("\x81\x7F"
                                                                        "c")
                                                          << QStringLiteral("\uFFFD\x7F"
                                                                            "c\r\n");
}

void TestLoading::conversion()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, display);
    QCOMPARE(displayTextFromBytes(stored), display);
    // The one-pass conversion gives what the line list and a replacement give.
    StringList lines;
    lines.loadFromBytes(stored);
    QCOMPARE(stringReplaceAll(lines.text(), QStringLiteral("<br>"), QStringLiteral("\r\n")), display);
}

namespace {

// A short digest of what a decoder makes of a set of inputs, one after another.
QString digest(const std::function<void(const std::function<void(QByteArrayView)> &)> &inputs,
               const std::function<QString(QByteArrayView)> &decoder)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    inputs([&](QByteArrayView bytes) {
        const QString text = decoder(bytes);
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
        hash.addData("|");
    });
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// Lead bytes from..to, each followed by every byte and then 'z'.
auto pairs(int from, int to)
{
    return [=](const std::function<void(QByteArrayView)> &f) {
        for (int lead = from; lead <= to; ++lead)
            for (int trail = 0; trail < 256; ++trail) {
                const char bytes[] = {char(lead), char(trail), 'z'};
                f(QByteArrayView(bytes, 3));
            }
    };
}

} // namespace

void TestLoading::codePageTable_data()
{
    // Digests of ICU's windows-936-2000 (the Linux build's converter), which
    // is Windows' own code page 936 table: the Windows build's system
    // conversion, with its repairs, must agree on every byte and pair.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single bytes") << -1 << -1 << "d2be08bcafe47b18";
    const char *const leads[] = {"254fc2014c0762f6", "37ea6306d698fa19", "cba7d53b375980b5",
                                 "3858add70cf2e964", "939931de739edc16", "5f34473ef588cf35",
                                 "42ab64b8353c8d63", "0501a164fb47fcad"};
    for (int block = 0; block < 8; ++block) {
        const int from = block == 0 ? 0x81 : 0x80 + 16 * block;
        const int to = block == 7 ? 0xFE : 0x8F + 16 * block;
        QTest::addRow("lead bytes %02X-%02X", from, to) << from << to << QString::fromLatin1(leads[block]);
    }
}

void TestLoading::codePageTable()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    const auto singles = [](const std::function<void(QByteArrayView)> &f) {
        for (int b = 0; b < 256; ++b) {
            const char bytes[] = {'a', char(b), 'z'};
            f(QByteArrayView(bytes, 3));
            f(QByteArrayView(bytes, 2)); // the byte last in the text
        }
    };
    const auto decode = [](QByteArrayView b) { return cp936::decode(b); };
    QCOMPARE(from < 0 ? digest(singles, decode) : digest(pairs(from, to), decode), expected);
}

void TestLoading::everyFormRoundTrips()
{
    // Every well-formed single byte or pair is one character whose form is
    // those bytes again, and every character with a form is one of them.
    int forms = 0;
    const auto check = [&](QByteArrayView bytes) {
        const QString text = cp936::decode(bytes);
        if (text.contains(QChar(QChar::ReplacementCharacter)))
            return true;
        ++forms;
        const auto again = cp936::encode(text);
        return text.size() == 1 && again && *again == bytes;
    };
    for (int b = 0; b < 256; ++b) {
        const char bytes[] = {char(b)};
        QVERIFY2(check(QByteArrayView(bytes, 1)), qPrintable(QString::number(b, 16)));
        for (int t = 0; t < 256 && b >= 0x81 && b <= 0xFE; ++t) {
            const char pair[] = {char(b), char(t)};
            QVERIFY2(check(QByteArrayView(pair, 2)), qPrintable(QString::number(b << 8 | t, 16)));
        }
    }
    int encodable = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QChar ch{char16_t(c)};
        const auto bytes = cp936::encode(QStringView(&ch, 1));
        if (!bytes)
            continue;
        ++encodable;
        QVERIFY2(cp936::decode(*bytes) == QString(ch), qPrintable(QString::number(c, 16)));
    }
    QCOMPARE(encodable, forms);
}

void TestLoading::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << QString() << QByteArray();
    QTest::newRow("Chinese and ASCII")
        << QStringLiteral("养生 a<br>") << QByteArray("\xD1\xF8\xC9\xFA a<br>");
    QTest::newRow("ideographic spaces") << QStringLiteral("\u3000\u3000") << QByteArray("\xA1\xA1\xA1\xA1");
    QTest::newRow("euro sign") << QStringLiteral("\u20AC") << QByteArray("\x80");
    QTest::newRow("user-defined area") << QStringLiteral("\uE010\uE61D") << QByteArray("\xAA\xB1\xA4\x77");
    QTest::newRow("U+F8F5") << QStringLiteral("\uF8F5") << QByteArray("\xFF");
    QTest::newRow("NUL and line feed") << QString::fromLatin1("a\0\n", 3) << QByteArray("a\0\n", 3);
}

void TestLoading::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const auto encoded = cp936::encode(text);
    QVERIFY(encoded);
    QCOMPARE(*encoded, bytes);
}

void TestLoading::encodeRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("Korean") << QStringLiteral("标题한") << 2;
    QTest::newRow("emoji, a surrogate pair") << QStringLiteral("a\U0001F600b") << 1;
    QTest::newRow("lone low surrogate") << (QStringLiteral("ab") + QChar(0xDC00)) << 2;
    QTest::newRow("lone high surrogate last") << (QStringLiteral("ab") + QChar(0xD83D)) << 2;
    QTest::newRow("replacement character") << QStringLiteral("\uFFFD") << 0;
    // No best-fit forms: Windows would otherwise store these as the
    // lower-case letters code page 936 has.
    QTest::newRow("A with grave, no best fit") << QStringLiteral("\u00E0\u00C0") << 1;
    QTest::newRow("A with macron, no best fit") << QStringLiteral("\u0100") << 0;
    // Characters that ICU alone would drop silently.
    QTest::newRow("zero width space") << QStringLiteral("养\u200B生") << 1;
    QTest::newRow("byte-order mark inside") << QStringLiteral("ab\uFEFF") << 2;
    QTest::newRow("variation selector") << QStringLiteral("\u845B\uFE00") << 1;
}

void TestLoading::encodeRefuses()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    cp936::Unmappable where{-1};
    QVERIFY(!cp936::encode(text, &where));
    QCOMPARE(where.index, qsizetype(index));
    QVERIFY(!cp936::encode(text));
}

void TestLoading::unicodeForms_data()
{
    // Digests of ICU's UTF-8 and UTF-16 converters: ill-formed input gives one
    // U+FFFD for each maximal ill-formed part on both builds.
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QString>("expected");
    QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF") << "c935bcf06b478ffb";
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") << "5097dfb73b133b02";
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") << "5097dfb73b133b02";
}

void TestLoading::unicodeForms()
{
    QFETCH(QByteArray, mark);
    QFETCH(QString, expected);
    const bool utf8 = mark.size() == 3;
    const auto inputs = [&](const std::function<void(QByteArrayView)> &f) {
        QByteArray b;
        const auto add = [&](std::initializer_list<int> bytes) {
            b = mark;
            for (int x : bytes)
                b.append(char(x));
            f(b);
            b.append('z');
            f(b);
        };
        if (utf8) {
            // Every one- and two-byte sequence, every three-byte one that
            // starts like a long form.
            for (int x = 0; x < 256; ++x) {
                add({x});
                for (int y = 0; y < 256 && x >= 0x80; ++y)
                    add({x, y});
            }
            for (int x = 0xE0; x <= 0xF4; ++x)
                for (int y = 0x80; y < 0xC0; ++y)
                    for (int z = 0; z < 256; ++z)
                        add({x, y, z});
        } else {
            // Up to three units of ASCII, ideographs and surrogates, with and
            // without an odd byte after them.
            const int units[] = {0x0041, 0x4E2D, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFE};
            const bool big = mark[0] == '\xFE';
            for (int len = 0; len <= 3; ++len) {
                int combos = 1;
                for (int k = 0; k < len; ++k)
                    combos *= 7;
                for (int c = 0; c < combos; ++c)
                    for (int odd = 0; odd < 2; ++odd) {
                        QByteArray seq;
                        for (int k = 0, rest = c; k < len; ++k, rest /= 7) {
                            const int u = units[rest % 7];
                            seq.append(big ? char(u >> 8) : char(u));
                            seq.append(big ? char(u) : char(u >> 8));
                        }
                        if (odd)
                            seq.append('\x42');
                        f(mark + seq);
                    }
            }
        }
    };
    QCOMPARE(digest(inputs, [](QByteArrayView b) { return decodeText(b); }), expected);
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
    QVERIFY2(first.startsWith(QStringLiteral(
                 "第一章用排毒缔造健康\r\n\u3000\u3000\r\n\u3000\u3000本章包括内容如下：\r\n")),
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
