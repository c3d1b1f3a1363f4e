// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigator.h"

#include "application.h"
#include "listbox.h"
#include "paneplace.h"
#include "readingtypography.h"

#include "exceptions.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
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
        : page == m_parts.timetablePage       ? static_cast<QWidget *>(m_parts.timetablePane)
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
    return m_parts.pages->currentWidget() == m_parts.timetablePage ? m_parts.timetablePane
                                                                   : m_parts.entryPane;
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
    if (file.error() != QFileDevice::NoError) {
        *reason = QObject::tr("无法再次读取文件：%1").arg(file.errorString());
        return false;
    }
    if (!head.startsWith("%PDF-") || !tail.contains("%%EOF")) {
        *reason = QObject::tr("文件不完整，磁盘可能已满");
        return false;
    }
    return true;
}

// Writes a finished file into a device or pipe, every write checked.
bool copyInto(const QString &from, const QString &to, QString *reason)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = QObject::tr("无法再次读取文件：%1").arg(in.errorString());
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *reason = out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (in.error() != QFileDevice::NoError) {
            *reason = QObject::tr("无法再次读取文件：%1").arg(in.errorString());
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            *reason = out.errorString();
            return false;
        }
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        *reason = out.errorString();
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
            *reason =
                QObject::tr("文件 %1 是只读的").arg(QDir::toNativeSeparators(target.absoluteFilePath()));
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
        const bool renamed =
            MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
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
        const bool renamed =
            ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0;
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

// A preview draws through the printer into pictures of its pages, whatever
// file the printer would write.
bool previewing(QPrinter &printer)
{
    return printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
}

// Margins for a printer that gives none (a PDF): two centimetres.
void defaultMargins(QPrinter &printer)
{
    if (printer.pageLayout().margins(QPageLayout::Millimeter).isNull())
        printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
}

// The pane's text in pages, each headed by the entry's title and its page
// number. The text is laid out at 96 pixels per inch in the pane's own
// sizes and drawn scaled to the printer, so it breaks into lines as the
// pane's fonts do.
void paintPages(QPrinter &printer, const QPlainTextEdit *pane)
{
    defaultMargins(printer);
    QTextDocument doc;
    ReadingNavigator::printDocument(pane, &doc);
    const QFont font = doc.defaultFont();
    const qreal scale = printer.resolution() / 96.0;
    const QRectF page(QPointF(0, 0), QSizeF(printer.pageRect(QPrinter::DevicePixel).size()) / scale);
    QFont small = font;
    small.setBold(false);
    small.setPixelSize(qMax(8, qRound(font.pixelSize() * 0.7)));
    const QFontMetricsF smallMetrics(small);
    const qreal band = std::ceil(smallMetrics.height() * 2); // the heading line and a gap under it
    const QRectF body(page.left(), page.top() + band, page.width(), page.height() - band);
    doc.setPageSize(body.size());
    const int pages = doc.pageCount();
    const QString title = titleOf(pane);

    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QObject::tr("无法开始打印"));
    painter.scale(scale, scale);
    for (int n = 0; n < pages; ++n) {
        if (n > 0 && !printer.newPage())
            break;
        painter.save();
        painter.setFont(small);
        painter.setPen(QColor(0x40, 0x40, 0x40));
        const QString number = QObject::tr("第 %1 页，共 %2 页").arg(n + 1).arg(pages);
        const qreal numberWidth = smallMetrics.horizontalAdvance(number);
        const QRectF head(page.left(), page.top(), page.width(), smallMetrics.height());
        painter.drawText(head, Qt::AlignLeft | Qt::AlignTop,
                         smallMetrics.elidedText(title, Qt::ElideRight, page.width() - numberWidth - 24));
        painter.drawText(head, Qt::AlignRight | Qt::AlignTop, number);
        painter.drawLine(QPointF(page.left(), head.bottom() + 2), QPointF(page.right(), head.bottom() + 2));
        painter.restore();

        painter.save();
        const QRectF view(0, n * body.height(), body.width(), body.height());
        painter.translate(body.left(), body.top() - view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        // Line by line, each on the page its middle is on: the layout's own
        // drawing also sends lines of the next page, clipped away, into the
        // PDF's text, where copying from it would find them twice.
        painter.setPen(Qt::black);
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
            if (rect.bottom() < view.top() || rect.top() > view.bottom())
                continue;
            const QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const qreal middle = layout->position().y() + line.y() + line.height() / 2;
                if (middle >= view.top() && middle < view.bottom())
                    line.draw(&painter, layout->position());
            }
        }
        painter.restore();
    }
    painter.end();
}

} // namespace

void ReadingNavigator::printDocument(const QPlainTextEdit *pane, QTextDocument *doc)
{
    // The pane's sizes as drawn, zoom included.
    QFont font = pane->document()->defaultFont();
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    if (pane->findChild<ReadingTypography *>(QString(), Qt::FindDirectChildrenOnly)) {
        ReadingTypography::typeset(doc, pane->toPlainText(), font);
    } else {
        doc->setDefaultFont(font);
        doc->setDocumentMargin(0);
        doc->setPlainText(pane->toPlainText());
    }
}

QString ReadingNavigator::defaultPdfPath(const QPlainTextEdit *pane)
{
    QString name = titleOf(pane);
    // A title is one line of text, but keep it a plain file name.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(u'.'))
        name = QStringLiteral("Velmora");
    // The documents folder only where there is one: a missing folder would
    // be offered, and refused, by the file dialog.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder =
        !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void ReadingNavigator::printPane(QPrinter &printer, QPlainTextEdit *pane)
{
    const QString title = titleOf(pane);
    printer.setDocName(title.isEmpty() ? QStringLiteral("Velmora") : title);
    const bool toPdf = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
        && !previewing(printer);
    const QString path = printer.outputFileName();
    // A PDF is written beside its target under a name of its own and takes
    // the target's place only when complete, so a failure never costs the
    // file that was there: it removes only what this print made.
    std::optional<PendingFile> pending;
    bool device = false;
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
        // A link is the file it names. A device or pipe cannot be put in
        // place: the PDF is made whole in the temporary folder, then copied
        // into it, where every write is checked (Qt's own are not).
        device = target.exists() && !target.isFile();
        QString reason;
        pending = PendingFile::beside(device ? QFileInfo(QDir::temp().filePath(QStringLiteral("velmora.pdf")))
                                          : target.exists() ? QFileInfo(target.canonicalFilePath())
                                                            : target,
                                      &reason);
        if (!pending)
            fail(reason);
        printer.setOutputFileName(pending->path);
    }
    paintPages(printer, pane);
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        fail(tr("打印机报告错误"));
    if (!pending)
        return;
    QString reason;
    const QFileInfo target(path);
    if (!completePdf(pending->path, &reason)
        || !(device ? copyInto(pending->path, path, &reason)
                    : pending->replace(target.exists() ? target.canonicalFilePath() : path, &reason)))
        fail(QStringLiteral("%1（%2）").arg(reason, QDir::toNativeSeparators(path)));
    if (device)
        QFile::remove(pending->path);
    printer.setOutputFileName(path);
}

bool ReadingNavigator::hasPrinter() const
{
    return m_hasPrinter ? m_hasPrinter() : !QPrinterInfo::availablePrinters().isEmpty();
}

QString ReadingNavigator::print(QPlainTextEdit *pane, QWidget *dialogParent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(titleOf(pane));
    if (!hasPrinter()) {
        // Without a printer there is only a PDF to make; Windows' print
        // dialog cannot even show for one, so a file dialog asks where.
        QFileDialog dialog(dialogParent, tr("另存为 PDF"), defaultPdfPath(pane), tr("PDF 文件 (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(defaultPdfPath(pane));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dialog.selectedFiles().constFirst());
    } else {
        QPrintDialog dialog(&printer, dialogParent);
        dialog.setWindowTitle(tr("打印"));
        if (dialog.exec() != QDialog::Accepted)
            return {};
    }
    printPane(printer, pane);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return tr("已保存为 %1").arg(QDir::toNativeSeparators(printer.outputFileName()));
    return tr("已送往打印机 %1").arg(printer.printerName());
}

void ReadingNavigator::preview(QPlainTextEdit *pane, QWidget *dialogParent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(titleOf(pane));
    if (!hasPrinter()) {
        // The preview's own print button then saves a PDF, suggested here.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(defaultPdfPath(pane));
    }
    QPrintPreviewDialog dialog(&printer, dialogParent);
    dialog.setWindowTitle(tr("打印预览"));
    // The preview draws into its own pages; printing from it goes the
    // same way as printing from the menu.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, pane](QPrinter *target) {
        Application::guard([&] {
            const bool shown = previewing(*target);
            printPane(*target, pane);
            if (!shown)
                emit printed(target->outputFormat() == QPrinter::PdfFormat
                                     && !target->outputFileName().isEmpty()
                                 ? tr("已保存为 %1").arg(QDir::toNativeSeparators(target->outputFileName()))
                                 : tr("已送往打印机 %1").arg(target->printerName()));
        });
    });
    dialog.exec();
}

} // namespace velmora
