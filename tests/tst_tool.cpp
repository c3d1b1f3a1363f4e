#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

Run tool(const QStringList &args, const QString &workDir = QString())
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(VELMORA_CONTENT_TOOL), args);
    if (!p.waitForFinished(60000))
        qFatal("velmora-content did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestTool : public QObject
{
    Q_OBJECT

private slots:
    void show();
    void showMissing_data();
    void showMissing();
    void showInScript_data();
    void showInScript();
    void showInUnknownScript();
    void helpAndReasons_data();
    void helpAndReasons();
    void emptyFolderAndUndecodable();
    void usage_data();
    void usage();
    void convert_data();
    void convert();
    void checkEmbedded();
    void checkFolder();
    void import();
    void importRefuses_data();
    void importRefuses();
};

void TestTool::show()
{
    const Run run = tool({QStringLiteral("show"), QStringLiteral("1")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    QVERIFY(run.out.startsWith("第一章用排毒缔造健康\r\n　　\r\n　　本章包括内容如下：\r\n"));
    QVERIFY(run.out.endsWith("　　\r\n\r\n\r\n"));
    QVERIFY(!run.out.contains("<br>"));
}

void TestTool::showInScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("word"); // the edition's own form, in some entry
    QTest::newRow("Taiwan") << "zh-TW" << QByteArray("認識體內的毒素\r\n") << QByteArray("裡");
    QTest::newRow("Hong Kong") << "zh-HK" << QByteArray("認識體內的毒素\r\n") << QByteArray("裏");
}

// An edition's entry with the display text's lines, whichever place the
// option has.
void TestTool::showInScript()
{
    QFETCH(QString, script);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, word);
    const Run simplified = tool({QStringLiteral("show"), QStringLiteral("2")});
    const Run before = tool({QStringLiteral("show"), QStringLiteral("--script"), script, QStringLiteral("2")});
    const Run after = tool({QStringLiteral("show"), QStringLiteral("2"), QStringLiteral("--script"), script});
    QCOMPARE(before.exitCode, 0);
    QVERIFY(before.err.isEmpty());
    QCOMPARE(after.out, before.out);
    QVERIFY(before.out.startsWith(start));
    QCOMPARE(before.out.count("\r\n"), simplified.out.count("\r\n"));
    QCOMPARE(before.out.count("\n"), simplified.out.count("\n"));
    QVERIFY(before.out.contains("「"));
    QVERIFY(!before.out.contains("“"));
    bool seen = false;
    for (int n = 1; n <= 101 && !seen; ++n)
        seen = tool({QStringLiteral("show"), QStringLiteral("--script"), script, QString::number(n)}).out.contains(word);
    QVERIFY(seen);
}

void TestTool::showInUnknownScript()
{
    const Run run = tool({QStringLiteral("show"), QStringLiteral("--script"), QStringLiteral("zh-CN"), QStringLiteral("1")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("--script: \"zh-CN\" is not zh-TW or zh-HK"));
    QCOMPARE(tool({QStringLiteral("show"), QStringLiteral("1"), QStringLiteral("--script")}).exitCode, 2);
}

void TestTool::showMissing_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("0") << QStringLiteral("0");
    QTest::newRow("102") << QStringLiteral("102");
    QTest::newRow("-5") << QStringLiteral("-5");
}

void TestTool::showMissing()
{
    QFETCH(QString, number);
    const Run run = tool({QStringLiteral("show"), number});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    // The reader's own error, then the range that would have worked.
    QCOMPARE(run.err, QStringLiteral("Resource Resource_%1 not found.\nshow: entries are 1-101\n").arg(number).toUtf8());
}

void TestTool::helpAndReasons_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said"); // on standard error, or standard output for help
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("usage: velmora-content");
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QByteArray("  show N");
    QTest::newRow("show with text") << QStringList{"show", "one"} << 2
                                    << QByteArray("show: \"one\" is not an entry number (1-101)");
    QTest::newRow("check a file") << QStringList{"check", VELMORA_CONTENT_DIR "/contents.txt"} << 1
                                  << QByteArray("contents.txt: not a folder");
    QTest::newRow("convert /dev/zero") << QStringList{"convert", "/dev/zero"} << 1
                                       << QByteArray("/dev/zero: larger than 16 MiB");
}

void TestTool::helpAndReasons()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    const Run run = tool(args);
    QCOMPARE(run.exitCode, exitCode);
    const QByteArray &where = exitCode == 0 ? run.out : run.err;
    QVERIFY2(where.contains(said), where.constData());
    if (exitCode == 0)
        QVERIFY(run.err.isEmpty());
}

void TestTool::emptyFolderAndUndecodable()
{
    QTemporaryDir dir;
    const Run empty = tool({QStringLiteral("check"), dir.path()});
    QCOMPARE(empty.exitCode, 1);
    QCOMPARE(empty.err.count('\n'), 1);
    QVERIFY(empty.err.contains("no RESOURCE_N.txt texts"));

    // 0x81 0x20 is no pair of code page 936: shown, and counted on standard error.
    writeFile(dir.filePath(QStringLiteral("bad.txt")), QByteArray("\xD1\xF8\x81\x20<br>\x81\x20"));
    const Run bad = tool({QStringLiteral("convert"), dir.filePath(QStringLiteral("bad.txt"))});
    QCOMPARE(bad.exitCode, 0);
    QVERIFY(bad.out.startsWith("养"));
    QVERIFY2(bad.err.contains("2 byte sequence(s) could not be decoded"), bad.err.constData());
}

void TestTool::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown command") << QStringList{"list"};
    QTest::newRow("show without number") << QStringList{"show"};
    QTest::newRow("show with text") << QStringList{"show", "one"};
    QTest::newRow("convert two files") << QStringList{"convert", "a", "b"};
    QTest::newRow("import number out of range") << QStringList{"import", "0", "x.txt"};
    QTest::newRow("stats with argument") << QStringList{"stats", "1"};
}

void TestTool::usage()
{
    QFETCH(QStringList, args);
    const Run run = tool(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.startsWith("usage: velmora-content"));
}

void TestTool::convert_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("code page 936") << QByteArray("\xD1\xF8\xC9\xFA<br>\xAA\xB1") << QByteArray("养生\r\n\xEE\x80\x90\r\n");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF" "A<br>B\0C", 11) << QByteArray("A\r\nB\r\n");
    QTest::newRow("line breaks kept") << QByteArray("a\nb\r") << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTool::convert()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, utf8);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("t.txt")), bytes);
    const Run run = tool({QStringLiteral("convert"), dir.filePath(QStringLiteral("t.txt"))});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, utf8);

    const Run missing = tool({QStringLiteral("convert"), dir.filePath(QStringLiteral("none.txt"))});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains("none.txt"));
}

void TestTool::checkEmbedded()
{
    const Run run = tool({QStringLiteral("check")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.out.startsWith("ok: 101 entries"));

    const Run stats = tool({QStringLiteral("stats")});
    QCOMPARE(stats.exitCode, 0);
    QVERIFY(stats.out.contains("\n9\t"));
    QVERIFY(stats.out.contains("\t皮肤\n"));
    QVERIFY(stats.out.contains("\ntotal\t"));
}

void TestTool::checkFolder()
{
    QTemporaryDir dir;
    const QDir content(QStringLiteral(VELMORA_CONTENT_DIR));
    for (int n = 1; n <= 101; ++n) {
        const QString name = QStringLiteral("RESOURCE_%1.txt").arg(n);
        QVERIFY(QFile::copy(content.filePath(name), dir.filePath(name)));
    }
    Run run = tool({QStringLiteral("check"), dir.path()});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    // A broken fixture set: one text with a line feed, one missing, one stray.
    QByteArray seven = readFile(dir.filePath(QStringLiteral("RESOURCE_7.txt")));
    writeFile(dir.filePath(QStringLiteral("RESOURCE_7.txt")), seven.insert(2, '\n'));
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("RESOURCE_60.txt"))));
    writeFile(dir.filePath(QStringLiteral("RESOURCE_0.txt")), "x");
    run = tool({QStringLiteral("check"), dir.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("RESOURCE_7: no control byte"), run.err.constData());
    QVERIFY2(run.err.contains("RESOURCE_60: count: missing"), run.err.constData());
    QVERIFY2(run.err.contains("RESOURCE_0.txt"), run.err.constData());

    QCOMPARE(tool({QStringLiteral("check"), dir.filePath(QStringLiteral("nowhere"))}).exitCode, 1);
}

void TestTool::import()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("content")));
    writeFile(dir.filePath(QStringLiteral("draft.txt")),
              "\xEF\xBB\xBF皮肤\r\n　　\n　　养生€\n　　\n\n");
    const Run run = tool({QStringLiteral("import"), QStringLiteral("9"), QStringLiteral("draft.txt")},
                         dir.path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(readFile(dir.filePath(QStringLiteral("content/RESOURCE_9.txt"))),
             QByteArray("\xC6\xA4\xB7\xF4<br>\xA1\xA1\xA1\xA1<br>\xA1\xA1\xA1\xA1\xD1\xF8\xC9\xFA\x80<br>"
                        "\xA1\xA1\xA1\xA1<br><br>"));

    // What import stores, convert shows as the reader would.
    const Run shown = tool({QStringLiteral("convert"), dir.filePath(QStringLiteral("content/RESOURCE_9.txt"))});
    QCOMPARE(shown.out, QByteArray("皮肤\r\n　　\r\n　　养生€\r\n　　\r\n\r\n\r\n"));
}

void TestTool::importRefuses_data()
{
    QTest::addColumn<QByteArray>("draft");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no code page 936 form") << QByteArray("标题\n　　正文😀好\n")
                                           << QByteArray("line 2, column 5: U+1f600 has no code page 936 form");
    QTest::newRow("Korean") << QByteArray("标题한\n") << QByteArray("line 1, column 3: U+d55c");
    QTest::newRow("tab") << QByteArray("a\tb") << QByteArray("line 1, column 2: control character U+0009");
    QTest::newRow("not UTF-8") << QByteArray("\xD1\xF8") << QByteArray("not valid UTF-8");
}

void TestTool::importRefuses()
{
    QFETCH(QByteArray, draft);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("content")));
    writeFile(dir.filePath(QStringLiteral("draft.txt")), draft);
    const Run run = tool({QStringLiteral("import"), QStringLiteral("5"), QStringLiteral("draft.txt")},
                         dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("content/RESOURCE_5.txt"))));
}

QTEST_GUILESS_MAIN(TestTool)
#include "tst_tool.moc"
