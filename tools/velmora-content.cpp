// Maintainer tool for the handbook texts: shows, converts, checks and stores
// them through the same code the reader uses.

#include "codepage.h"
#include "entryloader.h"
#include "exceptions.h"
#include "handbook.h"
#include "resourcestream.h"
#include "scriptconverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>

#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

using namespace velmora;

namespace {

constexpr int ExitProblem = 1;
constexpr int ExitUsage = 2;

const char Usage[] =
    "usage: velmora-content COMMAND [ARGS]\n"
    "  show N          write entry N's display text (CR LF breaks) to standard output\n"
    "  show --script zh-TW|zh-HK N\n"
    "                  entry N as the reading pane shows it in that edition\n"
    "  convert FILE    write the display text the reader makes of FILE's bytes\n"
    "  check [DIR]     check the embedded texts, or the RESOURCE_N.txt files in DIR,\n"
    "                  and the contents plan's rows against them\n"
    "  stats           size, <br> count and title of every embedded entry, and totals\n"
    "  import N FILE   store a UTF-8 text as content/RESOURCE_N.txt in code page 936;\n"
    "                  every line break of FILE becomes a <br> mark\n"
    "All output is UTF-8.\n";

void writeOut(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int usage(const QString &reason = {})
{
    std::fputs(Usage, stderr);
    if (!reason.isEmpty())
        writeOut(stderr, reason + u'\n');
    return ExitUsage;
}

// Nothing the tool reads is near this; /dev/zero or a wrong file would be.
constexpr qint64 MaxInputBytes = 16 * 1024 * 1024;

int fail(const QString &message)
{
    writeOut(stderr, message + u'\n');
    return ExitProblem;
}

std::optional<int> parseNumber(const QString &arg)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,9}$"));
    if (!number.match(arg).hasMatch())
        return std::nullopt;
    return arg.toInt();
}

std::optional<int> parseEntry(const QString &arg)
{
    const auto n = parseNumber(arg);
    if (!n || *n < 1 || *n > handbook::EntryCount)
        return std::nullopt;
    return n;
}

std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.read(MaxInputBytes + 1);
    if (bytes.size() > MaxInputBytes) {
        *error = QStringLiteral("%1: larger than %2 MiB, not a handbook text").arg(path).arg(MaxInputBytes >> 20);
        return std::nullopt;
    }
    return bytes;
}

// "--script zh-TW|zh-HK" taken out of the arguments, wherever it stands.
std::optional<Script> takeScript(QStringList &args, QString *error)
{
    const qsizetype at = args.indexOf(QLatin1String("--script"));
    if (at < 0)
        return Script::Simplified;
    const QString name = at + 1 < args.size() ? args[at + 1] : QString();
    args.remove(at, qMin<qsizetype>(2, args.size() - at));
    if (name == u"zh-TW")
        return Script::Taiwan;
    if (name == u"zh-HK")
        return Script::HongKong;
    *error = QStringLiteral("--script: \"%1\" is not zh-TW or zh-HK").arg(name);
    return std::nullopt;
}

// The text as the reading pane shows it in a script, with the display
// text's CR LF breaks.
std::optional<QString> inScript(const QString &text, Script script, QString *error)
{
    ScriptConverter converter;
    if (!converter.setScript(script)) {
        *error = converter.errorString();
        return std::nullopt;
    }
    QString inPane = text;
    inPane.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return converter.convert(inPane).replace(u'\n', QLatin1String("\r\n"));
}

int cmdShow(QStringList args)
{
    QString error;
    const std::optional<Script> script = takeScript(args, &error);
    if (!script)
        return usage(QStringLiteral("show: ") + error);
    if (args.size() != 1)
        return usage();
    const auto n = parseNumber(args[0]);
    if (!n)
        return usage(QStringLiteral("show: \"%1\" is not an entry number (1-%2)").arg(args[0]).arg(storedEntryCount()));
    try {
        const std::optional<QString> text = inScript(loadEntryText(*n - 1), *script, &error);
        if (!text)
            return fail(QStringLiteral("show: ") + error);
        writeOut(stdout, *text);
    } catch (const Exception &e) {
        // The reader's own error first, then what would have worked.
        writeOut(stderr, withFullStop(e.message()) + u'\n');
        return fail(QStringLiteral("show: entries are 1-%1").arg(storedEntryCount()));
    }
    return 0;
}

int cmdConvert(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    QString error;
    const auto bytes = readFile(args[0], &error);
    if (!bytes)
        return fail(error);
    const QString text = displayTextFromBytes(*bytes);
    writeOut(stdout, text);
    // The reader shows such bytes as replacement characters; say how many.
    const qsizetype lost = text.count(QChar::ReplacementCharacter)
        + qMax<qsizetype>(0, text.count(QChar(0x1A)) - bytes->count('\x1a'));
    if (lost > 0)
        writeOut(stderr, QStringLiteral("convert: %1 byte sequence(s) could not be decoded\n").arg(lost));
    return 0;
}

struct TextSet
{
    QMap<int, QByteArray> texts;
    QStringList strays;
};

TextSet embeddedTexts()
{
    TextSet set;
    static const QRegularExpression name(QStringLiteral("^RESOURCE_([1-9][0-9]*)$"));
    for (const QString &entry : Module::program().names(RT_RCDATA)) {
        const auto m = name.match(entry);
        const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (n < 1 || n > handbook::EntryCount) {
            set.strays.append(entry);
            continue;
        }
        ResourceStream stream(Module::program(), entry, RT_RCDATA);
        set.texts.insert(n, stream.device().readAll());
    }
    return set;
}

std::optional<TextSet> folderTexts(const QString &dir, QString *error)
{
    QDir folder(dir);
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir()) {
        *error = QStringLiteral("%1: not a folder; check takes the folder that holds RESOURCE_N.txt").arg(dir);
        return std::nullopt;
    }
    if (!folder.exists()) {
        *error = QStringLiteral("%1: no such folder").arg(dir);
        return std::nullopt;
    }
    if (folder.entryList({QStringLiteral("RESOURCE_*.txt")}, QDir::Files).isEmpty()) {
        *error = QStringLiteral("%1: no RESOURCE_N.txt texts in this folder").arg(dir);
        return std::nullopt;
    }
    TextSet set;
    static const QRegularExpression name(QStringLiteral("^RESOURCE_([1-9][0-9]*)\\.txt$"));
    for (const QString &entry : folder.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        if (!entry.startsWith(QLatin1String("RESOURCE_"), Qt::CaseInsensitive))
            continue;
        const auto m = name.match(entry);
        const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (n < 1 || n > handbook::EntryCount) {
            set.strays.append(entry);
            continue;
        }
        const auto bytes = readFile(folder.filePath(entry), error);
        if (!bytes)
            return std::nullopt;
        set.texts.insert(n, *bytes);
    }
    return set;
}

int cmdCheck(const QStringList &args)
{
    if (args.size() > 1)
        return usage();
    TextSet set;
    if (args.isEmpty()) {
        set = embeddedTexts();
    } else {
        QString error;
        auto found = folderTexts(args[0], &error);
        if (!found)
            return fail(error);
        set = std::move(*found);
    }
    QList<handbook::Problem> problems = handbook::checkTexts(set.texts, set.strays);
    QFile plan(QStringLiteral(":/velmora-content/contents.txt"));
    if (!plan.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the contents plan is not built in"));
    QString planError;
    const QStringList rows = handbook::contentsPlanRows(plan.readAll(), &planError);
    if (!planError.isEmpty())
        problems.append({0, QStringLiteral("contents plan"), planError});
    problems += handbook::checkRows(rows, set.texts);
    for (const auto &p : problems)
        writeOut(stderr, p.toString() + u'\n');
    if (!problems.isEmpty())
        return fail(QStringLiteral("%1 problem(s) found").arg(problems.size()));
    qsizetype total = 0;
    for (const QByteArray &t : std::as_const(set.texts))
        total += t.size();
    writeOut(stdout, QStringLiteral("ok: %1 entries, %2 bytes, every rule kept\n")
                         .arg(set.texts.size())
                         .arg(total));
    return 0;
}

int cmdStats(const QStringList &args)
{
    if (!args.isEmpty())
        return usage();
    const TextSet set = embeddedTexts();
    qsizetype totalBytes = 0, totalMarks = 0;
    int largest = 0;
    QString out = QStringLiteral("entry\tbytes\t<br>\ttitle\n");
    for (auto it = set.texts.cbegin(); it != set.texts.cend(); ++it) {
        const qsizetype marks = it->count("<br>");
        out += QStringLiteral("%1\t%2\t%3\t%4\n")
                   .arg(it.key())
                   .arg(it->size())
                   .arg(marks)
                   .arg(handbook::storedLines(*it).value(0));
        totalBytes += it->size();
        totalMarks += marks;
        if (!largest || it->size() > set.texts.value(largest).size())
            largest = it.key();
    }
    out += QStringLiteral("total\t%1\t%2\t%3 entries; largest RESOURCE_%4 (%5 bytes)\n")
               .arg(totalBytes)
               .arg(totalMarks)
               .arg(set.texts.size())
               .arg(largest)
               .arg(set.texts.value(largest).size());
    writeOut(stdout, out);
    return 0;
}

int cmdImport(const QStringList &args)
{
    if (args.size() != 2)
        return usage();
    const auto n = parseEntry(args[0]);
    if (!n)
        return usage();
    QString error;
    const auto bytes = readFile(args[1], &error);
    if (!bytes)
        return fail(error);

    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(*bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("%1: not valid UTF-8").arg(args[1]));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    // Locate refusals by line and column for the writer.
    auto position = [&](qsizetype index) {
        const qsizetype lineStart = text.lastIndexOf(u'\n', index - 1) + 1;
        return QStringLiteral("line %1, column %2")
            .arg(text.first(index).count(u'\n') + 1)
            .arg(index - lineStart + 1);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && (c.unicode() < 0x20 || c.unicode() == 0x7F))
            return fail(QStringLiteral("%1: %2: control character U+%3 cannot be stored")
                            .arg(args[1], position(i))
                            .arg(c.unicode(), 4, 16, QChar(u'0')));
    }
    // Line feeds encode as themselves, so positions stay those of the file;
    // no code page 936 trail byte is 0x0A, so each one is a whole line break.
    cp936::Unmappable where{};
    auto encoded = cp936::encode(text, &where);
    if (!encoded)
        return fail(QStringLiteral("%1: %2: U+%3 has no code page 936 form")
                        .arg(args[1], position(where.index))
                        .arg(uint(text.sliced(where.index).toUcs4().value(0)), 4, 16, QChar(u'0')));
    encoded->replace('\n', "<br>");

    if (!QDir(QStringLiteral("content")).exists())
        return fail(QStringLiteral("no content/ folder here: run from the source tree's top"));
    QSaveFile out(QStringLiteral("content/RESOURCE_%1.txt").arg(*n));
    if (!out.open(QIODevice::WriteOnly) || out.write(*encoded) != encoded->size() || !out.commit())
        return fail(QStringLiteral("%1: %2").arg(out.fileName(), out.errorString()));
    writeOut(stdout, QStringLiteral("stored %1 (%2 bytes)\n").arg(out.fileName()).arg(encoded->size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    // The output is UTF-8 with CR LF as the reader has it; no text-mode LF
    // translation on top.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    const QString command = args.takeFirst();
    try {
        if (command == u"show")
            return cmdShow(args);
        if (command == u"convert")
            return cmdConvert(args);
        if (command == u"check")
            return cmdCheck(args);
        if (command == u"stats")
            return cmdStats(args);
        if (command == u"import")
            return cmdImport(args);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return usage();
}
