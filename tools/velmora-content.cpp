// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Maintainer tool for the handbook texts: shows, converts, checks and stores
// them through the same code the reader uses.
//
// It is the one program of the project that writes, so every read, every
// write and every line of output is checked: a command that could not do all
// of its job says why and exits non-zero, and import replaces a text only
// once the new bytes are on disk and read back.

#include "codepage.h"
#include "entryloader.h"
#include "exceptions.h"
#include "handbook.h"
#include "pinyin.h"
#include "resourcestream.h"
#include "scriptconverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace velmora;

namespace {

constexpr int ExitProblem = 1;
constexpr int ExitUsage = 2;

const char Usage[] = "usage: velmora-content [--tree DIR] COMMAND [ARGS]\n"
                     "  show N          write entry N's display text (CR LF breaks) to standard output\n"
                     "  show --script zh-TW|zh-HK N\n"
                     "                  entry N as the reading pane shows it in that edition\n"
                     "  convert FILE    write the display text the reader makes of FILE's bytes\n"
                     "  check [DIR]     check the embedded texts, or the RESOURCE_N.txt files in DIR,\n"
                     "                  and the contents plan's rows against them (DIR/contents.txt,\n"
                     "                  or the source tree's content/contents.txt for the embedded ones)\n"
                     "  stats           size, <br> count and title of every embedded entry, and totals\n"
                     "  import N FILE   store a UTF-8 text as the source tree's content/RESOURCE_N.txt\n"
                     "                  in code page 936; each line becomes a <br>-ended line, the\n"
                     "                  draft's last line break closes its last line (what show writes)\n"
                     "  pinyin TEXT     the reading the search's result list shows for TEXT\n"
                     "  --tree DIR      the source tree (holding content/contents.txt) that import and\n"
                     "                  check use; by default the one this tool was built from\n"
                     "All output is UTF-8.\n";

// The system's message in the user's language, and where the C library can
// name it, the error's name, which reads the same in every locale.
QString systemError(int error)
{
    QString message = QString::fromLocal8Bit(std::strerror(error));
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char *name = ::strerrorname_np(error))
        message += QStringLiteral(" (%1)").arg(QLatin1String(name));
#endif
    return message;
}

// The first error on each stream; main turns one on standard output into a
// failure of the whole command.
int stdoutError = 0;
int stderrError = 0;

void writeBytes(FILE *stream, QByteArrayView bytes)
{
    int &error = stream == stdout ? stdoutError : stderrError;
    if (error)
        return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream) != size_t(bytes.size())
        || std::fflush(stream) != 0)
        error = errno ? errno : EIO;
}

// In slices, so a long text is never held twice over as UTF-8.
void writeOut(FILE *stream, QStringView text)
{
    constexpr qsizetype Slice = 1 << 20;
    while (!text.isEmpty()) {
        qsizetype n = qMin(Slice, text.size());
        if (n < text.size() && text[n - 1].isHighSurrogate())
            ++n;
        writeBytes(stream, text.first(n).toUtf8());
        text = text.sliced(n);
    }
}

int usage(const QString &reason = {})
{
    writeBytes(stderr, Usage);
    if (!reason.isEmpty())
        writeOut(stderr, reason + u'\n');
    return ExitUsage;
}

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

// The whole file, or the reason it could not be read. Every read is checked:
// an error after some bytes is an error, not the end of the file.
std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    const auto tooLarge = [&] {
        *error = QStringLiteral("%1: larger than %2 MiB, not a handbook text")
                     .arg(path)
                     .arg(handbook::MaxTextBytes >> 20);
        return std::nullopt;
    };
    QByteArray bytes;
    constexpr qsizetype Chunk = 64 * 1024;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        return std::nullopt;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("%1: %2").arg(path, systemError(EISDIR));
        return std::nullopt;
    }
    for (;;) {
        if (bytes.size() > handbook::MaxTextBytes) {
            ::close(fd);
            return tooLarge();
        }
        const qsizetype at = bytes.size();
        bytes.resize(at + Chunk);
        const ssize_t n = ::read(fd, bytes.data() + at, size_t(Chunk));
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            *error = QStringLiteral("%1: %2").arg(path, systemError(e));
            return std::nullopt;
        }
        bytes.resize(at + n);
        if (n == 0)
            break;
    }
    ::close(fd);
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    for (;;) {
        if (bytes.size() > handbook::MaxTextBytes)
            return tooLarge();
        const qsizetype at = bytes.size();
        bytes.resize(at + Chunk);
        const qint64 n = file.read(bytes.data() + at, Chunk);
        if (n < 0) {
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return std::nullopt;
        }
        bytes.resize(at + n);
        if (n == 0)
            break;
    }
#endif
    if (bytes.size() > handbook::MaxTextBytes)
        return tooLarge();
    return bytes;
}

// The source tree: the one given with --tree, or the one the tool was built
// from. It must hold the contents plan, so a build folder or a stray
// content/ folder is never taken for it.
QString treeOverride;

std::optional<QDir> contentFolder(QString *error)
{
    const QString top = treeOverride.isEmpty() ? QStringLiteral(VELMORA_SOURCE_DIR) : treeOverride;
    const QDir content(QDir(top).absoluteFilePath(QStringLiteral("content")));
    if (!QFileInfo(content.filePath(QStringLiteral("contents.txt"))).isFile()) {
        *error = QStringLiteral("%1: not a Velmora source tree (no content/contents.txt); "
                                "give the tree's top with --tree DIR")
                     .arg(QDir::toNativeSeparators(top));
        return std::nullopt;
    }
    return content;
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
        return usage(QStringLiteral("show: \"%1\" is not an entry number (1-%2)")
                         .arg(args[0])
                         .arg(storedEntryCount()));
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
    auto bytes = readFile(args[0], &error);
    if (!bytes)
        return fail(error);
    const QString text = displayTextFromBytes(*bytes);
    // The reader shows such bytes as replacement characters; say how many.
    const qsizetype lost = text.count(QChar::ReplacementCharacter)
        + qMax<qsizetype>(0, text.count(QChar(0x1A)) - bytes->count('\x1a'));
    bytes.reset();
    writeOut(stdout, text);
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
        *error =
            QStringLiteral("%1: not a folder; check takes the folder that holds RESOURCE_N.txt").arg(dir);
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

// The rows of the plan file, or why there are none.
std::optional<QStringList> planRows(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("%1: no contents plan beside the texts").arg(path);
        return std::nullopt;
    }
    const auto bytes = readFile(path, error);
    if (!bytes)
        return std::nullopt;
    QString planError;
    QStringList rows = handbook::contentsPlanRows(*bytes, &planError);
    if (!planError.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(path, planError);
        return std::nullopt;
    }
    return rows;
}

int cmdCheck(const QStringList &args)
{
    if (args.size() > 1)
        return usage();
    TextSet set;
    QString error, planPath;
    if (args.isEmpty()) {
        // The embedded texts were built from the source tree: its plan on disk.
        const auto content = contentFolder(&error);
        if (!content)
            return fail(error);
        planPath = content->filePath(QStringLiteral("contents.txt"));
        set = embeddedTexts();
    } else {
        auto found = folderTexts(args[0], &error);
        if (!found)
            return fail(error);
        planPath = QDir(args[0]).filePath(QStringLiteral("contents.txt"));
        set = std::move(*found);
    }
    QList<handbook::Problem> problems = handbook::checkTexts(set.texts, set.strays);
    const auto rows = planRows(planPath, &error);
    if (!rows)
        problems.append({0, QStringLiteral("contents plan"), error});
    else
        problems += handbook::checkRows(*rows, set.texts);
    for (const auto &p : problems)
        writeOut(stderr, p.toString() + u'\n');
    if (!problems.isEmpty())
        return fail(QStringLiteral("%1 problem(s) found").arg(problems.size()));
    qsizetype total = 0;
    for (const QByteArray &t : std::as_const(set.texts))
        total += t.size();
    writeOut(stdout,
             QStringLiteral("ok: %1 entries, %2 bytes, every rule kept\n").arg(set.texts.size()).arg(total));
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

#ifdef Q_OS_UNIX

// While a new text waits for its rename it is named ".NAME.import-PID"; only a
// kill in that moment leaves one, and the next import removes it.
QByteArray pendingName(const QByteArray &name, pid_t pid)
{
    return '.' + name + ".import-" + QByteArray::number(pid);
}

void removeStalePending(int dirFd, const QString &dirPath)
{
    const int fd = ::dup(dirFd);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    static const QRegularExpression pending(QStringLiteral("^\\.RESOURCE_[0-9]+\\.txt\\.import-([0-9]+)$"));
    while (const dirent *e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        const auto m = pending.match(name);
        if (!m.hasMatch())
            continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue; // another import may be just about to rename it
        if (::unlinkat(dirFd, e->d_name, 0) == 0)
            writeOut(stderr,
                     QStringLiteral("removed %1, left by an import that was stopped\n")
                         .arg(QDir(dirPath).filePath(name)));
    }
    ::closedir(dir);
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// What the file holds from its start, up to one byte more than expected.
bool readBackEquals(int fd, const QByteArray &expected)
{
    QByteArray back(expected.size() + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < back.size()) {
        const ssize_t n = ::pread(fd, back.data() + got, size_t(back.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    back.truncate(got);
    if (back != expected) {
        errno = EIO;
        return false;
    }
    return true;
}

// Replaces dir/name with bytes, or leaves the old file as it was. The new
// bytes are written to a file with no name (where the file system allows),
// synced, dropped from the cache and read back, and only then named and
// renamed over the old one; the folder is synced after the rename. The old
// file's permission bits (and, as root, owner) are kept.
bool storeFile(const QString &dirPath, const QString &fileName, const QByteArray &bytes, QString *error)
{
    const QByteArray name = QFile::encodeName(fileName);
    const QByteArray pending = pendingName(name, ::getpid());
    const auto failWith = [&](const QString &what, int e) {
        *error = QStringLiteral("%1: %2").arg(what, systemError(e));
        return false;
    };
    const int dirFd = ::open(QFile::encodeName(dirPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return failWith(dirPath, errno);
    removeStalePending(dirFd, dirPath);

    struct stat old
    {
    };
    const bool hadOld = ::fstatat(dirFd, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) {
        ::close(dirFd);
        *error = QStringLiteral("%1: not a plain file, left as it is").arg(QDir(dirPath).filePath(fileName));
        return false;
    }

    bool named = false;
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
    if (fd < 0) {
        fd = ::openat(dirFd, pending.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        named = fd >= 0;
    }
    if (fd < 0) {
        const int e = errno;
        ::close(dirFd);
        return failWith(dirPath, e);
    }
    const auto abandon = [&](int e) {
        ::close(fd);
        if (named)
            ::unlinkat(dirFd, pending.constData(), 0);
        ::close(dirFd);
        return failWith(
            QStringLiteral("%1: not stored, the old text is kept").arg(QDir(dirPath).filePath(fileName)), e);
    };
    if (hadOld && ::fchmod(fd, old.st_mode & 07777) != 0)
        return abandon(errno);
    if (hadOld && ::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return abandon(errno);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        return abandon(errno);
    // Read back from the device rather than from the cache where it lets go.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    if (!readBackEquals(fd, bytes))
        return abandon(errno);
    if (!named) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), dirFd, pending.constData(), AT_SYMLINK_FOLLOW) != 0)
            return abandon(errno);
        named = true;
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlinkat(dirFd, pending.constData(), 0);
        ::close(dirFd);
        return failWith(
            QStringLiteral("%1: not stored, the old text is kept").arg(QDir(dirPath).filePath(fileName)), e);
    }
    if (::renameat(dirFd, pending.constData(), dirFd, name.constData()) != 0) {
        const int e = errno;
        ::unlinkat(dirFd, pending.constData(), 0);
        ::close(dirFd);
        return failWith(
            QStringLiteral("%1: not stored, the old text is kept").arg(QDir(dirPath).filePath(fileName)), e);
    }
    if (::fsync(dirFd) != 0) {
        const int e = errno;
        ::close(dirFd);
        return failWith(
            QStringLiteral("%1: renamed into place, but the folder could not be synced").arg(dirPath), e);
    }
    ::close(dirFd);
    return true;
}

#else

bool storeFile(const QString &dirPath, const QString &fileName, const QByteArray &bytes, QString *error)
{
    const QString path = QDir(dirPath).filePath(fileName);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()
        || !out.commit()) {
        *error = QStringLiteral("%1: not stored: %2").arg(path, out.errorString());
        return false;
    }
    QString readError;
    const auto back = readFile(path, &readError);
    if (!back || *back != bytes) {
        *error = QStringLiteral("%1: the stored bytes do not read back as written%2")
                     .arg(path, readError.isEmpty() ? QString() : QStringLiteral(": ") + readError);
        return false;
    }
    return true;
}

#endif

int cmdImport(const QStringList &args)
{
    if (args.size() != 2)
        return usage();
    const auto n = parseEntry(args[0]);
    if (!n)
        return usage();
    QString error;
    const auto content = contentFolder(&error);
    if (!content)
        return fail(error);
    const QString fileName = QStringLiteral("RESOURCE_%1.txt").arg(*n);
    const QString target = QDir::toNativeSeparators(content->absoluteFilePath(fileName));

    const auto draft = readFile(args[1], &error);
    if (!draft)
        return fail(error + QStringLiteral("; nothing stored"));
    const auto stored = handbook::storedFromDraft(*draft, &error);
    if (!stored)
        return fail(QStringLiteral("%1: %2; nothing stored").arg(args[1], error));

    // The rules check keeps, held before anything is written: the entry's own
    // and its contents row, against the texts and the plan on disk.
    auto set = folderTexts(content->path(), &error);
    if (!set)
        return fail(error);
    const auto rows = planRows(content->filePath(QStringLiteral("contents.txt")), &error);
    if (!rows)
        return fail(error);
    const QMap<int, QByteArray> before = set->texts;
    set->texts.insert(*n, *stored);
    QList<handbook::Problem> own = handbook::checkEntry(*n, *stored, set->texts);
    for (const auto &p : handbook::checkRows(*rows, set->texts))
        if (p.entry == *n)
            own.append(p);
    if (!own.isEmpty()) {
        for (const auto &p : own)
            writeOut(stderr, p.toString() + u'\n');
        return fail(QStringLiteral("%1: %2 problem(s); nothing stored, %3 is unchanged")
                        .arg(args[1])
                        .arg(own.size())
                        .arg(target));
    }

    if (!storeFile(content->absolutePath(), fileName, *stored, &error))
        return fail(error);
    const QString done = QStringLiteral("stored %1 (%2 bytes)\n").arg(target).arg(stored->size());
    writeOut(stdout, done);
    if (stdoutError) // the text is stored all the same: say so where it can be read
        writeOut(stderr, done);

    // A new title leaves its heading and row to follow: say what is now out of step.
    QSet<QString> known;
    for (const auto &p : handbook::checkTexts(before, {}))
        known.insert(p.toString());
    for (const auto &p : handbook::checkTexts(set->texts, {}))
        if (!known.contains(p.toString()))
            writeOut(stderr, QStringLiteral("now out of step: %1\n").arg(p.toString()));
    return 0;
}

// The result list's pinyin line for a title, as the reader makes it.
int cmdPinyin(const QStringList &args)
{
    if (args.size() != 1)
        return usage(QStringLiteral("pinyin: give one TEXT"));
    writeOut(stdout, pinyin::readingOf(args[0]) + u'\n');
    return 0;
}

int run(QStringList args)
{
    if (args.size() >= 2 && args.first() == QLatin1String("--tree")) {
        treeOverride = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        writeBytes(stdout, Usage);
        return 0;
    }
    const QString command = args.takeFirst();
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
    if (command == u"pinyin")
        return cmdPinyin(args);
    return usage();
}

} // namespace

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    // The output is UTF-8 with CR LF as the reader has it; no text-mode LF
    // translation on top.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#else
    // Past the file size limit write() then fails with EFBIG, which is
    // reported, instead of the signal ending the tool mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);
    int code;
    try {
        code = run(app.arguments().mid(1));
    } catch (const std::exception &e) {
        code = fail(QString::fromUtf8(e.what()));
    }
    // Output that did not arrive is a failure, whatever the command did.
    errno = 0;
    if (std::fclose(stdout) != 0 && !stdoutError)
        stdoutError = errno ? errno : EIO;
    if (stdoutError) {
        writeOut(stderr,
                 QStringLiteral("velmora-content: standard output: %1\n").arg(systemError(stdoutError)));
        return ExitProblem;
    }
    if (stderrError && code == 0)
        return ExitProblem;
    return code;
}
