#include "navigator.h"

#include "listbox.h"
#include "paneplace.h"

#include "exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velmora {

ReadingNavigator::ReadingNavigator(const Parts &parts, QObject *parent) : QObject(parent), m_parts(parts)
{
}

void ReadingNavigator::showEntry(int row)
{
    m_parts.pages->setCurrentWidget(m_parts.readingPage);
    m_parts.list->chooseRow(row);
    m_parts.list->scrollToItem(m_parts.list->item(row));
}

void ReadingNavigator::showTimetable()
{
    m_parts.pages->setCurrentWidget(m_parts.timetablePage);
}

void ReadingNavigator::stepEntry(int direction)
{
    ListBox *list = m_parts.list;
    m_parts.pages->setCurrentWidget(m_parts.readingPage);
    const int from = list->itemIndex();
    const int to = from < 0 ? 0 : qBound(0, from + direction, list->count() - 1);
    if (to != from)
        list->setCurrentRow(to);
}

void ReadingNavigator::showPage(int index)
{
    m_parts.pages->setCurrentIndex(index);
    // The reader lands in the page's text, where PgDown scrolls and Space
    // never presses 退出. The About page's labels take no focus: its own tab
    // does, where Space does nothing and the arrows change pages.
    QWidget *page = m_parts.pages->currentWidget();
    QWidget *to = page == m_parts.readingPage ? m_parts.entryPane
                : page == m_parts.timetablePage ? static_cast<QWidget *>(m_parts.timetablePane)
                                                 : nullptr;
    if (!to && page) {
        const auto inside = page->findChildren<QWidget *>();
        for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
            if (inside.contains(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                to = w;
                break;
            }
        if (!to)
            to = m_parts.pages->tabBar();
    }
    if (to)
        to->setFocus(Qt::OtherFocusReason);
}

void ReadingNavigator::toggleListAndPane()
{
    m_parts.pages->setCurrentWidget(m_parts.readingPage);
    if (m_parts.list->hasFocus())
        m_parts.entryPane->setFocus(Qt::OtherFocusReason);
    else
        m_parts.list->setFocus(Qt::OtherFocusReason);
}

void ReadingNavigator::leavingEntry()
{
    if (!m_travelling)
        m_history.remember(topPosition(m_parts.entryPane));
}

void ReadingNavigator::enteredEntry(int row)
{
    if (!m_travelling)
        m_history.visit(row);
    emit historyChanged();
}

void ReadingNavigator::back()
{
    if (!m_history.canGoBack())
        return;
    m_history.remember(topPosition(m_parts.entryPane));
    travel(m_history.back());
}

void ReadingNavigator::forward()
{
    if (!m_history.canGoForward())
        return;
    m_history.remember(topPosition(m_parts.entryPane));
    travel(m_history.forward());
}

void ReadingNavigator::travel(const std::optional<ReadingHistory::Visit> &visit)
{
    if (!visit)
        return;
    m_travelling = true;
    showEntry(visit->entry);
    m_travelling = false;
    scrollToTop(m_parts.entryPane, visit->place);
    emit historyChanged();
}

QPlainTextEdit *ReadingNavigator::currentPane() const
{
    return m_parts.pages->currentWidget() == m_parts.timetablePage ? m_parts.timetablePane : m_parts.entryPane;
}

namespace {

QString titleOf(const QPlainTextEdit *pane)
{
    return pane->document()->firstBlock().text().trimmed();
}

// A PDF that Qt finished writing ends with its trailer; one cut short by a
// full disk or a file-size limit does not.
bool completePdf(const QString &path, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    if (size < 16) {
        *reason = QObject::tr("文件不完整");
        return false;
    }
    const QByteArray head = file.read(5);
    file.seek(qMax<qint64>(0, size - 32));
    const QByteArray tail = file.read(32);
    if (!head.startsWith("%PDF-") || !tail.contains("%%EOF")) {
        *reason = QObject::tr("文件不完整，磁盘可能已满");
        return false;
    }
    return true;
}

// The new file a PDF is printed into before it replaces its target.
struct PendingFile
{
    QString path;

    // A new, empty file in the target's folder; none, with the reason, when
    // the target may not be replaced or the folder takes no new file.
    static std::optional<PendingFile> beside(const QFileInfo &target, QString *reason)
    {
        // Read-only is the owner's word even for a user the system would let write.
        if (target.exists()
            && (!target.isWritable()
                || !(target.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))) {
            *reason = QObject::tr("文件 %1 是只读的").arg(QDir::toNativeSeparators(target.absoluteFilePath()));
            return std::nullopt;
        }
        const QDir folder = target.absoluteDir();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = QStringLiteral(".%1.%2.part")
                                     .arg(target.fileName())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
            QFile file(folder.filePath(name));
            // NewOnly: never someone else's file; a new file gets the usual
            // permissions, a replacement those of the file it replaces.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                file.close();
                if (target.exists())
                    file.setPermissions(target.permissions());
                return PendingFile{file.fileName()};
            }
            if (!QFileInfo::exists(file.fileName())) { // not a name taken already
                *reason = QObject::tr("无法在文件夹 %1 中写入：%2")
                              .arg(QDir::toNativeSeparators(folder.absolutePath()), file.errorString());
                return std::nullopt;
            }
        }
        *reason = QObject::tr("无法在文件夹 %1 中写入").arg(QDir::toNativeSeparators(folder.absolutePath()));
        return std::nullopt;
    }

    // Puts the finished file in the target's place, on disk before the name
    // changes, so the target is always either the old file or the new one.
    bool replace(const QString &target, QString *reason) const
    {
#ifdef Q_OS_WIN
        // MOVEFILE_WRITE_THROUGH: the move returns once the file is on disk.
        const bool renamed = MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                         reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) {
            *reason = file.errorString();
            return false;
        }
        const bool synced = ::fsync(file.handle()) == 0;
        file.close();
        if (!synced) {
            *reason = QObject::tr("无法写入磁盘：%1").arg(qt_error_string());
            return false;
        }
        const bool renamed = ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0;
        if (renamed) { // the new name on disk too
            const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
        }
#endif
        if (!renamed) {
            *reason = QObject::tr("无法替换文件：%1").arg(qt_error_string());
            return false;
        }
        return true;
    }
};

} // namespace

QString ReadingNavigator::defaultPdfPath(const QPlainTextEdit *pane)
{
    QString name = titleOf(pane);
    // A title is one line of text, but keep it a plain file name.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(u'.'))
        name = QStringLiteral("Velmora");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(name + QStringLiteral(".pdf"));
}

void ReadingNavigator::printPane(QPrinter &printer, QPlainTextEdit *pane)
{
    const QString title = titleOf(pane);
    printer.setDocName(title.isEmpty() ? QStringLiteral("Velmora") : title);
    const bool toPdf = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    const QString path = printer.outputFileName();
    // A PDF is written beside its target under a name of its own and takes
    // the target's place only when complete, so a failure never costs the
    // file that was there: it removes only what this print made.
    std::optional<PendingFile> pending;
    const auto fail = [&](const QString &reason) {
        if (pending) {
            printer.setOutputFileName(path);
            QFile::remove(pending->path);
        }
        throw Exception(tr("打印失败：%1").arg(reason));
    };
    if (toPdf) {
        const QFileInfo target(path);
        if (!target.absoluteDir().exists())
            fail(tr("文件夹 %1 不存在").arg(QDir::toNativeSeparators(target.absolutePath())));
        // A device or pipe is written as it is; a link, the file it names.
        if (!target.exists() || target.isFile()) {
            QString reason;
            pending = PendingFile::beside(target.exists() ? QFileInfo(target.canonicalFilePath()) : target, &reason);
            if (!pending)
                fail(reason);
            printer.setOutputFileName(pending->path);
        }
    }
    // A document of its own, laid out in pages; the pane's document is laid
    // out as one endless column and would print as a single page.
    QTextDocument pages;
    // Screen pixels mean nothing to a printer: the same size in points, as
    // the pane is designed at 96 pixels per inch.
    QFont font = pane->document()->defaultFont();
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    pages.setDefaultFont(font);
    pages.setPlainText(pane->toPlainText());
    pages.print(&printer);
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        fail(tr("打印机报告错误"));
    if (!pending)
        return;
    QString reason;
    const QFileInfo target(path);
    if (!completePdf(pending->path, &reason)
        || !pending->replace(target.exists() ? target.canonicalFilePath() : path, &reason))
        fail(QStringLiteral("%1（%2）").arg(reason, QDir::toNativeSeparators(path)));
    printer.setOutputFileName(path);
}

QString ReadingNavigator::print(QPlainTextEdit *pane, QWidget *dialogParent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(titleOf(pane));
    // With no printer installed the dialog can only write a PDF: suggest
    // the documents folder rather than wherever the program was started.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(defaultPdfPath(pane));
    }
    QPrintDialog dialog(&printer, dialogParent);
    dialog.setWindowTitle(tr("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    printPane(printer, pane);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return tr("已保存为 %1").arg(QDir::toNativeSeparators(printer.outputFileName()));
    return tr("已送往打印机 %1").arg(printer.printerName());
}

} // namespace velmora
