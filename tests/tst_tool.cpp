// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "codepage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

struct Run
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

struct How
{
    QString workDir;
    QStringList env; // KEY=VALUE added to the tool's environment
    QString outFile; // standard output goes here instead of a pipe
    QString shellBefore; // shell commands run first, e.g. "ulimit -f 0"
};

Run tool(const QStringList &args, const How &how = {})
{
    QProcess p;
    if (!how.workDir.isEmpty())
        p.setWorkingDirectory(how.workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &kv : how.env)
        env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    p.setProcessEnvironment(env);
    if (!how.outFile.isEmpty())
        p.setStandardOutputFile(how.outFile);
    if (how.shellBefore.isEmpty())
        p.start(QStringLiteral(VELMORA_CONTENT_TOOL), args);
    else
        p.start(QStringLiteral("/bin/sh"),
                QStringList{"-c", how.shellBefore + QStringLiteral("; exec \"$0\" \"$@\""),
                            QStringLiteral(VELMORA_CONTENT_TOOL)}
                    + args);
    if (!p.waitForFinished(120000))
        qFatal("velmora-content did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

Run tool(const QStringList &args, const QString &workDir)
{
    return tool(args, How{workDir, {}, {}, {}});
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

// A source tree of our own: content/ with the 101 texts and the contents plan.
QString makeTree(const QTemporaryDir &dir)
{
    const QDir from(QStringLiteral(VELMORA_CONTENT_DIR));
    QDir(dir.path()).mkdir(QStringLiteral("content"));
    const QDir to(dir.filePath(QStringLiteral("content")));
    QStringList names{QStringLiteral("contents.txt")};
    for (int n = 1; n <= 101; ++n)
        names << QStringLiteral("RESOURCE_%1.txt").arg(n);
    for (const QString &name : names)
        if (!QFile::copy(from.filePath(name), to.filePath(name)))
            qFatal("cannot copy the content fixture");
    return to.path();
}

// Every name in the folder, hidden ones too, that is not a text or the plan.
QStringList othersIn(const QString &folder)
{
    QStringList others;
    static const QRegularExpression expected(QStringLiteral("^(RESOURCE_[0-9]+\\.txt|contents\\.txt)$"));
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!expected.match(name).hasMatch())
            others << name;
    return others;
}

// An entry as show writes it, with one change that keeps every rule.
QByteArray changedEntry(int entry)
{
    QByteArray draft = tool({QStringLiteral("show"), QString::number(entry)}).out;
    const qsizetype at = draft.indexOf("。");
    if (at < 0)
        qFatal("the entry has no full stop");
    return draft.replace(at, 3, "；");
}

QByteArray changedNine()
{
    return changedEntry(9);
}

#ifdef VELMORA_IOFAULT
// The fault library preloaded; a sanitizer run lets it come before its runtime.
QStringList withFaults(QStringList env)
{
    env << QStringLiteral("LD_PRELOAD=" VELMORA_IOFAULT);
    env << QStringLiteral("ASAN_OPTIONS=%1:verify_asan_link_order=0")
               .arg(qEnvironmentVariable("ASAN_OPTIONS"));
    return env;
}
#endif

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
    void showThenImportChangesNothing_data();
    void showThenImportChangesNothing();
    void importWritesOnlyIntoTheTree();
    void importNamesWhatIsLeftOutOfStep();
    void checkReadsThePlanOnDisk_data();
    void checkReadsThePlanOnDisk();
    void checkNamesFormFaults_data();
    void checkNamesFormFaults();
    void checkNamesTheBadByte_data();
    void checkNamesTheBadByte();
    void importOnAFullDisk_data();
    void importOnAFullDisk();
    void importOnAFullFileSystem_data();
    void importOnAFullFileSystem();
    void readErrors_data();
    void readErrors();
    void outputErrors_data();
    void outputErrors();
    void killAtTheRename();
    void importKeepsPermissions_data();
    void importKeepsPermissions();
    void importSyncsBeforeAndAfterTheRename();
    void convertLargeInputs_data();
    void convertLargeInputs();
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
    const Run before =
        tool({QStringLiteral("show"), QStringLiteral("--script"), script, QStringLiteral("2")});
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
        seen = tool({QStringLiteral("show"), QStringLiteral("--script"), script, QString::number(n)})
                   .out.contains(word);
    QVERIFY(seen);
}

void TestTool::showInUnknownScript()
{
    const Run run = tool(
        {QStringLiteral("show"), QStringLiteral("--script"), QStringLiteral("zh-CN"), QStringLiteral("1")});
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
    QCOMPARE(
        run.err,
        QStringLiteral("Resource Resource_%1 not found.\nshow: entries are 1-101\n").arg(number).toUtf8());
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
    QTest::newRow("convert /dev/zero")
        << QStringList{"convert", "/dev/zero"} << 1 << QByteArray("/dev/zero: larger than 16 MiB");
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
    QTest::newRow("code page 936") << QByteArray("\xD1\xF8\xC9\xFA<br>\xAA\xB1")
                                   << QByteArray("养生\r\n\xEE\x80\x90\r\n");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                   "A<br>B\0C",
                                                   11)
                                     << QByteArray("A\r\nB\r\n");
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
    QVERIFY(QFile::copy(content.filePath(QStringLiteral("contents.txt")),
                        dir.filePath(QStringLiteral("contents.txt"))));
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
    const QString content = makeTree(dir);
    // One line per line, each closed by its break: what show writes.
    writeFile(dir.filePath(QStringLiteral("draft.txt")),
              "\xEF\xBB\xBF皮肤\r\n　　\n　　养生€\n　　参考：中国居民膳食指南（2022）\n　　\n\n\n");
    const Run run = tool({QStringLiteral("--tree"), dir.path(), QStringLiteral("import"), QStringLiteral("9"),
                          dir.filePath(QStringLiteral("draft.txt"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QByteArray stored(
        "\xC6\xA4\xB7\xF4<br>\xA1\xA1\xA1\xA1<br>\xA1\xA1\xA1\xA1\xD1\xF8\xC9\xFA\x80<br>"
        "\xA1\xA1\xA1\xA1\xB2\xCE\xBF\xBC\xA3\xBA\xD6\xD0\xB9\xFA\xBE\xD3\xC3\xF1\xC9\xC5\xCA\xB3"
        "\xD6\xB8\xC4\xCF\xA3\xA8"
        "2022"
        "\xA3\xA9<br>"
        "\xA1\xA1\xA1\xA1<br><br>");
    const QString target = QDir(content).absoluteFilePath(QStringLiteral("RESOURCE_9.txt"));
    QCOMPARE(readFile(target), stored);
    QCOMPARE(run.out,
             QStringLiteral("stored %1 (%2 bytes)\n")
                 .arg(QDir::toNativeSeparators(target))
                 .arg(stored.size())
                 .toUtf8());

    // What import stores, convert shows as the reader would: the draft again.
    const Run shown = tool({QStringLiteral("convert"), target});
    QCOMPARE(
        shown.out,
        QByteArray("皮肤\r\n　　\r\n　　养生€\r\n　　参考：中国居民膳食指南（2022）\r\n　　\r\n\r\n\r\n"));
}

void TestTool::importRefuses_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("draft");
    QTest::addColumn<QString>("path"); // read instead of the draft when set
    QTest::addColumn<QByteArray>("message");
    const QString five = QStringLiteral("5");
    QTest::newRow("no code page 936 form")
        << five << QByteArray("标题\n　　正文😀好\n") << QString()
        << QByteArray("line 2, column 5: U+1f600 has no code page 936 form");
    QTest::newRow("Korean") << five << QByteArray("标题한\n") << QString()
                            << QByteArray("line 1, column 3: U+d55c");
    QTest::newRow("tab") << five << QByteArray("a\tb") << QString()
                         << QByteArray("line 1, column 2: control character U+0009");
    QTest::newRow("lone CR") << five << QByteArray("a\rb\n") << QString()
                             << QByteArray("line 1, column 2: control character U+000d");
    QTest::newRow("not UTF-8") << five << QByteArray("\xD1\xF8") << QString()
                               << QByteArray("not valid UTF-8");
    QTest::newRow("empty") << five << QByteArray() << QString() << QByteArray("empty: nothing to store");
    QTest::newRow("mark only") << five << QByteArray("\xEF\xBB\xBF") << QString()
                               << QByteArray("empty: nothing to store");
    QTest::newRow("one line break") << five << QByteArray("\r\n") << QString()
                                    << QByteArray("empty: nothing to store");
    QTest::newRow("/dev/null") << five << QByteArray() << QStringLiteral("/dev/null")
                               << QByteArray("empty: nothing to store");
    QTest::newRow("a typed line mark") << five << QByteArray("标题<br>\n") << QString()
                                       << QByteArray("line 1, column 3: '<' cannot be stored");
    QTest::newRow("a stray >") << five << QByteArray("标题\n　　a>b\n") << QString()
                               << QByteArray("line 2, column 4: '>' cannot be stored");
    QTest::newRow("15 MiB of line feeds")
        << five << QByteArray(15 << 20, '\n') << QString() << QByteArray("more than 16 MiB");
    QTest::newRow("no closing lines") << five << QByteArray("身体发出的求救信号\n　　\n　　正文。\n")
                                      << QString() << QByteArray("RESOURCE_5: ending: must end with");
    QTest::newRow("a title the plan does not have")
        << five << QByteArray("别的标题\n　　\n　　正文。\n　　\n\n\n") << QString()
        << QByteArray("RESOURCE_5: contents row: row 5 reads \"身体发出的求救信号\", expected \"别的标题\"");
    QTest::newRow("no sources line")
        << five << QByteArray("身体发出的求救信号\n　　\n　　正文。\n　　\n\n\n") << QString()
        << QByteArray("RESOURCE_5: sources line: the last line must be the sources line");
    QTest::newRow("a heading listing too few")
        << QStringLiteral("8")
        << QByteArray("第二章增强自身排毒功能\n　　\n　　本章包括内容如下：\n　　皮肤\n　　\n\n\n")
        << QString() << QByteArray("RESOURCE_8: heading contents");
}

void TestTool::importRefuses()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, draft);
    QFETCH(QString, path);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString content = makeTree(dir);
    const QString target = QDir(content).filePath(QStringLiteral("RESOURCE_%1.txt").arg(entry));
    const QByteArray before = readFile(target);
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("draft.txt"));
        writeFile(path, draft);
    }
    const Run run = tool({QStringLiteral("--tree"), dir.path(), QStringLiteral("import"), entry, path});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QVERIFY(run.out.isEmpty());
    QCOMPARE(readFile(target), before);
    QCOMPARE(othersIn(content), QStringList());
}

void TestTool::showThenImportChangesNothing_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("heading 1") << 1;
    QTest::newRow("sub-entry 9") << 9;
    QTest::newRow("sub-entry 57") << 57;
    QTest::newRow("last entry, no closing lines") << 101;
}

void TestTool::showThenImportChangesNothing()
{
    QFETCH(int, entry);
    QTemporaryDir dir;
    const QString content = makeTree(dir);
    const QString target = QDir(content).filePath(QStringLiteral("RESOURCE_%1.txt").arg(entry));
    const QByteArray before = readFile(target);
    const QString draft = dir.filePath(QStringLiteral("draft.txt"));
    Run run = tool({QStringLiteral("show"), QString::number(entry)}, How{{}, {}, draft, {}});
    QCOMPARE(run.exitCode, 0);
    run =
        tool({QStringLiteral("--tree"), dir.path(), QStringLiteral("import"), QString::number(entry), draft});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.err.isEmpty());
    QCOMPARE(readFile(target), before);
    run = tool({QStringLiteral("check"), content});
    QVERIFY2(run.exitCode == 0, run.err.constData());
}

void TestTool::importWritesOnlyIntoTheTree()
{
    QTemporaryDir tree, here;
    const QString content = makeTree(tree);
    // A content/ folder in the current folder, as a build folder has one.
    QVERIFY(QDir(here.path()).mkdir(QStringLiteral("content")));
    writeFile(here.filePath(QStringLiteral("draft.txt")), changedNine());
    const QString target = QDir(content).absoluteFilePath(QStringLiteral("RESOURCE_9.txt"));
    const QByteArray before = readFile(target);

    Run run = tool({QStringLiteral("--tree"), tree.path(), QStringLiteral("import"), QStringLiteral("9"),
                    QStringLiteral("draft.txt")},
                   here.path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.out.startsWith(QStringLiteral("stored %1 (").arg(QDir::toNativeSeparators(target)).toUtf8()),
             run.out.constData());
    QVERIFY(readFile(target) != before);
    QVERIFY(QDir(here.filePath(QStringLiteral("content"))).isEmpty());

    // A folder without the contents plan is no source tree: nothing is written there.
    run = tool({QStringLiteral("--tree"), here.path(), QStringLiteral("import"), QStringLiteral("9"),
                QStringLiteral("draft.txt")},
               here.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("not a Velmora source tree (no content/contents.txt)"), run.err.constData());
    QVERIFY(QDir(here.filePath(QStringLiteral("content"))).isEmpty());
}

void TestTool::importNamesWhatIsLeftOutOfStep()
{
    // A new title, its row already changed in the plan: stored, and the heading that still lists
    // the old one is named.
    QTemporaryDir dir;
    const QString content = makeTree(dir);
    const QString plan = QDir(content).filePath(QStringLiteral("contents.txt"));
    writeFile(plan, readFile(plan).replace("9\t皮肤\n", "9\t肌肤\n"));
    QByteArray draft = changedNine();
    QVERIFY(draft.startsWith("皮肤\r\n"));
    writeFile(dir.filePath(QStringLiteral("draft.txt")), draft.replace(0, 6, "肌肤"));
    const Run run = tool({QStringLiteral("--tree"), dir.path(), QStringLiteral("import"), QStringLiteral("9"),
                          dir.filePath(QStringLiteral("draft.txt"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.err,
             QByteArray("now out of step: RESOURCE_8: heading contents: must list the 6 sub-entry titles "
                        "of the section in order\n"));
    QVERIFY(readFile(QDir(content).filePath(QStringLiteral("RESOURCE_9.txt")))
                .startsWith("\xBC\xA1\xB7\xF4<br>"));
}

void TestTool::checkReadsThePlanOnDisk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("embedded"); // the built-in texts against the tree's plan
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("as built") << QString() << false << 0 << QByteArray("ok: 101 entries");
    QTest::newRow("row 57 broken") << QStringLiteral("row57") << false << 1
                                   << QByteArray("row 57 reads \"剩饭剩菜\"");
    QTest::newRow("row 57 broken, embedded texts")
        << QStringLiteral("row57") << true << 1 << QByteArray("row 57 reads \"剩饭剩菜\"");
    QTest::newRow("a title renamed in text, heading and plan")
        << QStringLiteral("rename") << false << 0 << QByteArray("ok: 101 entries");
    QTest::newRow("no plan") << QStringLiteral("noplan") << false << 1
                             << QByteArray("no contents plan beside the texts");
}

void TestTool::checkReadsThePlanOnDisk()
{
    QFETCH(QString, change);
    QFETCH(bool, embedded);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    QTemporaryDir dir;
    const QDir content(makeTree(dir));
    const QString plan = content.filePath(QStringLiteral("contents.txt"));
    auto edit = [&](const QString &name, const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = readFile(content.filePath(name));
        QVERIFY2(bytes.contains(from), qPrintable(name));
        writeFile(content.filePath(name), bytes.replace(from, to));
    };
    if (change == u"row57")
        edit(QStringLiteral("contents.txt"), "57\t剩饭剩菜怎么处理\n", "57\t剩饭剩菜\n");
    if (change == u"rename") {
        // 皮肤 becomes 肌肤 (code page 936: C6 A4 B7 F4, BC A1 B7 F4) everywhere it is named.
        edit(QStringLiteral("RESOURCE_9.txt"), "\xC6\xA4\xB7\xF4<br>", "\xBC\xA1\xB7\xF4<br>");
        edit(QStringLiteral("RESOURCE_8.txt"), "\xA1\xA1\xC6\xA4\xB7\xF4<br>",
             "\xA1\xA1\xBC\xA1\xB7\xF4<br>");
        edit(QStringLiteral("contents.txt"), "9\t皮肤\n", "9\t肌肤\n");
    }
    if (change == u"noplan")
        QVERIFY(QFile::remove(plan));
    const Run run = embedded ? tool({QStringLiteral("--tree"), dir.path(), QStringLiteral("check")})
                             : tool({QStringLiteral("check"), content.path()});
    QCOMPARE(run.exitCode, exitCode);
    const QByteArray &where = exitCode == 0 ? run.out : run.err;
    QVERIFY2(where.contains(said), run.err.constData());
}

void TestTool::checkNamesFormFaults_data()
{
    QTest::addColumn<QList<int>>("entries"); // each replaced by a small sub-entry of these lines
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("said");
    const QString sources = QStringLiteral("参考：中国居民膳食指南（2022）");
    const QString a = QStringLiteral("成年人每天吃盐不超过五克，酱油咸菜里的盐也都要算在内。");
    QTest::newRow("no sources line") << QList<int>{5} << QStringList{"正文。"}
                                     << QByteArray("RESOURCE_5: sources line: the last line must be the "
                                                   "sources line \"参考：…\", not \"正文。\"\n");
    QTest::newRow("six inline references")
        << QList<int>{5} << QStringList{QStringLiteral("详见《皮肤》。").repeated(6), sources}
        << QByteArray(
               "RESOURCE_5: cross-references: 6 inline \"详见《\", at most 5; gather the others in a line "
               "\"相关条目：《…》《…》\" right before the sources line\n");
    QTest::newRow("a title gathered twice")
        << QList<int>{5} << QStringList{"正文。", "相关条目：《皮肤》《皮肤》", sources}
        << QByteArray(
               "RESOURCE_5: cross-references: line 4: the gathered line lists 《皮肤》 more than once\n");
    QTest::newRow("a sentence twice in an entry")
        << QList<int>{5} << QStringList{a + a, sources}
        << QStringLiteral("RESOURCE_5: repeated sentence: \"%1\" 2 times in this entry\n").arg(a).toUtf8();
    QTest::newRow("a sentence in four entries")
        << QList<int>{5, 6, 7, 9} << QStringList{a, sources}
        << QStringLiteral(
               "RESOURCE_7: sentence in many entries: \"%1\" is in 4 entries (5, 6, 7, 9), at most 3\n")
               .arg(a)
               .toUtf8();
}

// Each rule of the handbook's form, as check reports it: entry, rule, what is wrong.
void TestTool::checkNamesFormFaults()
{
    QFETCH(QList<int>, entries);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, said);
    QTemporaryDir dir;
    const QDir content(makeTree(dir));
    QString text = QStringLiteral("标题<br>　　");
    for (const QString &line : std::as_const(lines))
        text += QStringLiteral("<br>　　") + line;
    text += QStringLiteral("<br>　　<br><br>");
    for (int n : entries)
        writeFile(content.filePath(QStringLiteral("RESOURCE_%1.txt").arg(n)),
                  velmora::cp936::encode(text).value());
    const Run run = tool({QStringLiteral("check"), content.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(said), run.err.constData());
}

void TestTool::checkNamesTheBadByte_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("lead byte before a space") << QByteArray("\x81\x20") << false;
    QTest::newRow("lead byte before a line mark") << QByteArray("\x81<") << false;
    QTest::newRow("lead byte at the end") << QByteArray("\x81") << true;
}

void TestTool::checkNamesTheBadByte()
{
    QFETCH(QByteArray, bad);
    QFETCH(bool, atEnd);
    QTemporaryDir dir;
    const QDir content(makeTree(dir));
    QByteArray bytes = readFile(content.filePath(QStringLiteral("RESOURCE_5.txt")));
    // The first character boundary from offset 30 on.
    qsizetype at = 0;
    while (at < 30)
        at += static_cast<unsigned char>(bytes[at]) >= 0x81 ? 2 : 1;
    if (atEnd) {
        at = bytes.size();
        bytes.append(bad);
    } else {
        bytes.replace(at, bad.size(), bad);
    }
    writeFile(content.filePath(QStringLiteral("RESOURCE_5.txt")), bytes);
    const Run run = tool({QStringLiteral("check"), content.path()});
    QCOMPARE(run.exitCode, 1);
    const QByteArray said =
        QStringLiteral("RESOURCE_5: valid code page 936: bytes do not round-trip at offset %1\n")
            .arg(at)
            .toUtf8();
    QVERIFY2(run.err.contains(said), run.err.constData());
}

void TestTool::importOnAFullDisk_data()
{
    QTest::addColumn<QString>("limit");
    QTest::newRow("no room at all") << QStringLiteral("ulimit -f 0");
    QTest::newRow("room for a part") << QStringLiteral("ulimit -f 2");
}

void TestTool::importOnAFullDisk()
{
#ifdef Q_OS_WIN
    QSKIP("no file size limit here");
#endif
    QFETCH(QString, limit);
    QTemporaryDir dir;
    const QString content = makeTree(dir);
    const QString target = QDir(content).filePath(QStringLiteral("RESOURCE_9.txt"));
    const QByteArray before = readFile(target);
    writeFile(dir.filePath(QStringLiteral("draft.txt")), changedNine());
    const Run run = tool({QStringLiteral("--tree"), dir.path(), QStringLiteral("import"), QStringLiteral("9"),
                          dir.filePath(QStringLiteral("draft.txt"))},
                         How{{}, {}, {}, limit});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("not stored, the old text is kept: "), run.err.constData());
    QVERIFY2(run.err.contains("(EFBIG)\n"), run.err.constData());
    QVERIFY(run.out.isEmpty());
    QCOMPARE(readFile(target), before);
    QCOMPARE(othersIn(content), QStringList());
}

void TestTool::importOnAFullFileSystem_data()
{
    QTest::addColumn<int>("kibLeft");
    QTest::newRow("full") << 0;
    QTest::newRow("room for a part") << 16;
}

void TestTool::importOnAFullFileSystem()
{
    // A small tmpfs over the tree's content/, in a mount namespace of its own.
    QFETCH(int, kibLeft);
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                 QStringLiteral("none"), QStringLiteral("/mnt")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("no mount namespace with tmpfs here (needs root)");
    QTemporaryDir dir;
    makeTree(dir);
    // The largest entry, about 45 KiB.
    writeFile(dir.filePath(QStringLiteral("draft.txt")), changedEntry(98));
    const char script[] = R"(
set -e
T=$1 D=$2 TOOL=$3 LEFT=$4
cp -a "$T/content" "$T/saved"
mount -t tmpfs -o size=1m tmpfs "$T/content"
cp "$T/saved"/* "$T/content"/
if [ "$LEFT" -gt 0 ]; then dd if=/dev/zero of="$T/content/.spare" bs=1k count="$LEFT" 2>/dev/null; fi
dd if=/dev/zero of="$T/content/.fill" bs=1k 2>/dev/null || true
rm -f "$T/content/.spare"
set +e
"$TOOL" --tree "$T" import 98 "$D"
rc=$?
cmp -s "$T/saved/RESOURCE_98.txt" "$T/content/RESOURCE_98.txt" && echo "old text kept"
ls -A "$T/content" | grep -v -e '^RESOURCE_[0-9]*\.txt$' -e '^contents\.txt$' -e '^\.fill$' | sed 's/^/left: /'
exit $rc
)";
    QProcess p;
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), QString::fromUtf8(script),
             QStringLiteral("sh"), dir.path(), dir.filePath(QStringLiteral("draft.txt")),
             QStringLiteral(VELMORA_CONTENT_TOOL), QString::number(kibLeft)});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains("not stored, the old text is kept: "), err.constData());
    QVERIFY2(err.contains("(ENOSPC)\n"), err.constData());
    QCOMPARE(out, QByteArray("old text kept\n"));
}

void TestTool::readErrors_data()
{
    QTest::addColumn<QStringList>("args"); // %TREE, %CONTENT and %DRAFT filled in
    QTest::addColumn<QString>("fault"); // an injected read error: "N:PATH"
    QTest::addColumn<bool>("memText"); // RESOURCE_5.txt made a link to /proc/self/mem
    const QStringList importDraft{"--tree", "%TREE", "import", "9", "%DRAFT"};
    QTest::newRow("import /proc/self/mem")
        << QStringList{"--tree", "%TREE", "import", "9", "/proc/self/mem"} << QString() << false;
    QTest::newRow("import, the second read fails") << importDraft << QStringLiteral("2:%DRAFT") << false;
    QTest::newRow("convert /proc/self/mem") << QStringList{"convert", "/proc/self/mem"} << QString() << false;
    QTest::newRow("convert, the second read fails")
        << QStringList{"convert", "%DRAFT"} << QStringLiteral("2:%DRAFT") << false;
    QTest::newRow("check, a text that cannot be read")
        << QStringList{"check", "%CONTENT"} << QString() << true;
    QTest::newRow("check, the first read of a text fails")
        << QStringList{"check", "%CONTENT"} << QStringLiteral("1:%CONTENT/RESOURCE_5.txt") << false;
    QTest::newRow("import, a text of the tree fails")
        << importDraft << QStringLiteral("2:%CONTENT/RESOURCE_50.txt") << false;
}

void TestTool::readErrors()
{
#ifdef Q_OS_WIN
    QSKIP("no /proc here");
#endif
    QFETCH(QStringList, args);
    QFETCH(QString, fault);
    QFETCH(bool, memText);
    QTemporaryDir dir;
    const QString content = QFileInfo(makeTree(dir)).canonicalFilePath();
    const QString draft = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/draft.txt");
    writeFile(draft, changedNine());
    const QString target = QDir(content).filePath(QStringLiteral("RESOURCE_9.txt"));
    const QByteArray before = readFile(target);
    if (memText) {
        QVERIFY(QFile::remove(QDir(content).filePath(QStringLiteral("RESOURCE_5.txt"))));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"),
                            QDir(content).filePath(QStringLiteral("RESOURCE_5.txt"))));
    }
    const auto fill = [&](QString s) {
        return s.replace(QLatin1String("%TREE"), dir.path())
            .replace(QLatin1String("%CONTENT"), content)
            .replace(QLatin1String("%DRAFT"), draft);
    };
    for (QString &a : args)
        a = fill(a);
    How how;
    if (!fault.isEmpty()) {
#ifdef VELMORA_IOFAULT
        how.env = withFaults({QStringLiteral("VELMORA_FAULT_READ=") + fill(fault)});
#else
        QSKIP("no fault injection on this system");
#endif
    }
    const Run run = tool(args, how);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("(EIO)"), run.err.constData());
    QVERIFY(!run.err.contains("layout"));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(readFile(target), before);
}

void TestTool::outputErrors_data()
{
    QTest::addColumn<QStringList>("args"); // %TREE, %CONTENT and %DRAFT filled in
    QTest::addColumn<QString>("limit"); // run under this shell limit, into a file
    QTest::addColumn<QByteArrayList>("said");
    const QByteArrayList full{"velmora-content: standard output: ", "(ENOSPC)\n"};
    QTest::newRow("--help") << QStringList{"--help"} << QString() << full;
    QTest::newRow("show") << QStringList{"show", "9"} << QString() << full;
    QTest::newRow("stats") << QStringList{"stats"} << QString() << full;
    QTest::newRow("check") << QStringList{"--tree", "%TREE", "check"} << QString() << full;
    QTest::newRow("check a folder") << QStringList{"check", "%CONTENT"} << QString() << full;
    QTest::newRow("convert") << QStringList{"convert", "%DRAFT"} << QString() << full;
    QTest::newRow("import's report") << QStringList{"--tree", "%TREE", "import", "9", "%DRAFT"} << QString()
                                     << (QByteArrayList(full)
                                         << "RESOURCE_9.txt ("
                                         << " bytes)\nvelmora-content: standard output: ");
    // A draft written on a full disk is not left empty behind a success.
    QTest::newRow("show into a full disk")
        << QStringList{"show", "9"} << QStringLiteral("ulimit -f 0")
        << QByteArrayList{"velmora-content: standard output: ", "(EFBIG)\n"};
}

void TestTool::outputErrors()
{
#ifdef Q_OS_WIN
    QSKIP("no /dev/full here");
#endif
    QFETCH(QStringList, args);
    QFETCH(QString, limit);
    QFETCH(QByteArrayList, said);
    QTemporaryDir dir;
    const QString content = makeTree(dir);
    const QString draft = dir.filePath(QStringLiteral("draft.txt"));
    writeFile(draft, changedNine());
    for (QString &a : args)
        a.replace(QLatin1String("%TREE"), dir.path())
            .replace(QLatin1String("%CONTENT"), content)
            .replace(QLatin1String("%DRAFT"), draft);
    const QString out =
        limit.isEmpty() ? QStringLiteral("/dev/full") : dir.filePath(QStringLiteral("out.txt"));
    const Run run = tool(args, How{{}, {}, out, limit});
    QCOMPARE(run.exitCode, 1);
    for (const QByteArray &part : said)
        QVERIFY2(run.err.contains(part), run.err.constData());
}

void TestTool::killAtTheRename()
{
#ifndef VELMORA_IOFAULT
    QSKIP("no fault injection on this system");
#else
    QTemporaryDir dir;
    const QString content = makeTree(dir);
    const QString target = QDir(content).filePath(QStringLiteral("RESOURCE_9.txt"));
    const QByteArray before = readFile(target);
    const QByteArray draft = changedNine();
    writeFile(dir.filePath(QStringLiteral("draft.txt")), draft);
    const QStringList args{QStringLiteral("--tree"), dir.path(), QStringLiteral("import"),
                           QStringLiteral("9"), dir.filePath(QStringLiteral("draft.txt"))};
    Run run = tool(args, How{{}, withFaults({QStringLiteral("VELMORA_FAULT_KILL_AT_RENAME=1")}), {}, {}});
    QCOMPARE(run.exitCode, -1);
    QCOMPARE(readFile(target), before);

    // The next import leaves nothing of the one that was stopped.
    run = tool(args);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(othersIn(content), QStringList());
    QCOMPARE(tool({QStringLiteral("convert"), target}).out, draft);
#endif
}

void TestTool::importKeepsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("read-only") << 0444;
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group writable") << 0664;
}

void TestTool::importKeepsPermissions()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX permission bits");
#else
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString content = makeTree(dir);
    const QByteArray target = QFile::encodeName(QDir(content).filePath(QStringLiteral("RESOURCE_9.txt")));
    QCOMPARE(::chmod(target.constData(), mode_t(mode)), 0);
    writeFile(dir.filePath(QStringLiteral("draft.txt")), changedNine());
    const Run run = tool({QStringLiteral("--tree"), dir.path(), QStringLiteral("import"), QStringLiteral("9"),
                          dir.filePath(QStringLiteral("draft.txt"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    struct stat st
    {
    };
    QCOMPARE(::stat(target.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), mode);
#endif
}

void TestTool::importSyncsBeforeAndAfterTheRename()
{
#ifndef VELMORA_IOFAULT
    QSKIP("no fault injection on this system");
#else
    QTemporaryDir dir;
    makeTree(dir);
    writeFile(dir.filePath(QStringLiteral("draft.txt")), changedNine());
    const QString log = dir.filePath(QStringLiteral("calls.log"));
    const Run run = tool({QStringLiteral("--tree"), dir.path(), QStringLiteral("import"), QStringLiteral("9"),
                          dir.filePath(QStringLiteral("draft.txt"))},
                         How{{}, withFaults({QStringLiteral("VELMORA_FAULT_LOG=") + log}), {}, {}});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QByteArray calls = readFile(log);
    // The text is on disk before it is renamed, and the rename before the tool says so.
    QVERIFY2(calls.endsWith("fsync file\nrename\nfsync folder\n"), calls.constData());
#endif
}

void TestTool::convertLargeInputs_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("16 MiB of line feeds")
        << QByteArray(16 << 20, '\n') << QByteArray("\r\n").repeated(16 << 20);
    QTest::newRow("16 MiB of line marks")
        << QByteArray("<br>").repeated(4 << 20) << QByteArray("\r\n").repeated((4 << 20) + 1);
}

void TestTool::convertLargeInputs()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("in.txt")), input);
    const Run run = tool({QStringLiteral("convert"), dir.filePath(QStringLiteral("in.txt"))},
                         How{{}, {}, dir.filePath(QStringLiteral("out.txt")), {}});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(readFile(dir.filePath(QStringLiteral("out.txt"))) == output);
#if !defined(Q_OS_WIN) && !defined(__SANITIZE_ADDRESS__)
    // The largest child so far: a few times the input, never a line list.
    struct rusage usage
    {
    };
    QCOMPARE(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    QVERIFY2(usage.ru_maxrss < 256 * 1024, qPrintable(QString::number(usage.ru_maxrss) + " KiB"));
#endif
}

QTEST_GUILESS_MAIN(TestTool)
#include "tst_tool.moc"
