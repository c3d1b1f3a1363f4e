// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"
#include "entryloader.h"
#include "exceptions.h"
#include "findbar.h"
#include "formfixture.h"
#include "hitmarker.h"
#include "navigator.h"
#include "panezoom.h"
#include "readercommands.h"
#include "readingtypography.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif
#include "searchpopup.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

using velmora::Application;
using velmora::PaneZoom;

class TestReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchOpensAndFinds_data();
    void searchOpensAndFinds();
    void choosingResultHighlightsHits();
    void chosenTimetable();
    void escapeClosesSearch();
    void zoomStepsAndReset();
    void keys_data();
    void keys();
    void printsToPdf();
    void contextMenuAddsFindAndPrint();
    void layoutUnchanged();
    void readingNeverLeavesFocusOnExit();
    void commandsFollowTheShownPage();
    void failedPrintIsReported_data();
    void failedPrintIsReported();
    void printReplacesAnEarlierPdf();
    void printKeepsThePanesTypography();
    void printedPagesCarryTitleAndNumber();
    void pdfSuggestedInAFolderThatExists_data();
    void pdfSuggestedInAFolderThatExists();
    void withoutPrinterAFileDialogAsks_data();
    void withoutPrinterAFileDialogAsks();
    void printPreviewFromTheMenu();
    void printIntoADevice_data();
    void printIntoADevice();
    void queryIsCleaned_data();
    void queryIsCleaned();
    void placementKeepsTitleBarOnScreen_data();
    void placementKeepsTitleBarOnScreen();
    void scaleFitsTheScreen_data();
    void scaleFitsTheScreen();
    void aboutShowsVersionAndLicence();
    void searchNeedsEveryWord();
    void resultRowsHoldTheirText_data();
    void resultRowsHoldTheirText();
    void hitCounterInStatusBar();
    void findBarMarksAsTyped();
    void findBarKeys_data();
    void findBarKeys();
    void findBarStartsAtReadersPlace();
    void zoomKeepsFirstLine_data();
    void zoomKeepsFirstLine();
    void zoomAtTheEndKeepsFirstLine_data();
    void zoomAtTheEndKeepsFirstLine();
    void historyBackAndForward();
    void historyByMouseButtonsAndMenu();
    void manPageListsEveryKey();

private:
    velmora::SearchPopup *searchPopup() const { return Form1->searchPopup(); }
    const QList<qsizetype> &hitsIn(const QPlainTextEdit *pane) const { return Form1->hitsOf(pane)->hits(); }
    int zoomPercent(const QPlainTextEdit *pane) const { return Form1->zoomOf(pane)->percent(); }
    void type(const QString &text);
    static void typeInto(QLineEdit *field, const QString &text);
};

void TestReading::initTestCase()
{
    formfixture::startUp();
}

void TestReading::init()
{
    QVERIFY(formfixture::create(true));
}

void TestReading::cleanup()
{
    formfixture::destroy();
}

void TestReading::type(const QString &text)
{
    QLineEdit *field = searchPopup()->field();
    field->clear();
    typeInto(field, text);
    QCOMPARE(field->text(), text);
}

void TestReading::typeInto(QLineEdit *field, const QString &text)
{
    // One character at a time, as typed: results follow every keystroke.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

void TestReading::searchOpensAndFinds_data()
{
    // Ctrl+F finds in the entry shown (the find bar); the whole handbook is
    // searched with Ctrl+K and Ctrl+Shift+F.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Shift+F") << int(Qt::Key_F) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier);
}

void TestReading::searchOpensAndFinds()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QTest::keyClick(Form1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    auto *popup = searchPopup();
    QVERIFY(popup->isVisible());
    QCOMPARE(QApplication::focusWidget(), popup->field());
    QCOMPARE(Form1->handbookSearch().size(), 102); // 101 entries and the timetable

    // The entry titled 皮肤 comes first for its own title.
    type(QStringLiteral("皮肤"));
    QVERIFY(popup->results()->count() > 3);
    QVERIFY(popup->results()->item(0)->text().startsWith(QStringLiteral("皮肤\n")));
    QCOMPARE(popup->results()->item(0)->data(Qt::UserRole).toInt(), 9);

    type(QStringLiteral("没有这种说法的词语组合"));
    QCOMPARE(popup->results()->count(), 1);
    QVERIFY(!(popup->results()->item(0)->flags() & Qt::ItemIsSelectable));
}

void TestReading::choosingResultHighlightsHits()
{
    Form1->Memo1->verticalScrollBar()->setValue(0);
    QTest::keyClick(Form1, Qt::Key_K, Qt::ControlModifier);
    type(QStringLiteral("膳食纤维"));
    auto *results = searchPopup()->results();
    // Pick the entry 膳食纤维是肠道清道夫 (17) with the arrow keys and Enter.
    int row = -1;
    for (int i = 0; i < results->count(); ++i)
        if (results->item(i)->data(Qt::UserRole).toInt() == 17)
            row = i;
    QVERIFY(row >= 0);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(searchPopup()->field(), Qt::Key_Down);
    QTest::keyClick(searchPopup()->field(), Qt::Key_Return);

    QVERIFY(!searchPopup()->isVisible());
    QCOMPARE(Form1->ListBox1->itemIndex(), 16);
    const QString shown = Form1->Memo1->toPlainText();
    QCOMPARE(shown, velmora::loadEntryText(16).replace(QLatin1String("\r\n"), QLatin1String("\n")));

    // Every hit is marked, the first one current, and F3 / Shift+F3 cycle in order.
    const QList<qsizetype> hits = hitsIn(Form1->Memo1);
    QCOMPARE(hits.size(), shown.count(QStringLiteral("膳食纤维")));
    QVERIFY(hits.size() >= 3);
    QCOMPARE(Form1->Memo1->extraSelections().size(), hits.size());
    for (qsizetype at : hits)
        QCOMPARE(shown.mid(at, 4), QStringLiteral("膳食纤维"));
    QCOMPARE(Form1->Memo1->textCursor().position(), int(hits[0]));
    QTest::keyClick(Form1->Memo1, Qt::Key_F3);
    QCOMPARE(Form1->Memo1->textCursor().position(), int(hits[1]));
    QTest::keyClick(Form1->Memo1, Qt::Key_F3);
    QCOMPARE(Form1->hitsOf(Form1->Memo1)->current(), 2);
    QTest::keyClick(Form1->Memo1, Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(Form1->Memo1, Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(Form1->Memo1, Qt::Key_F3, Qt::ShiftModifier); // wraps to the last
    QCOMPARE(Form1->hitsOf(Form1->Memo1)->current(), int(hits.size()) - 1);
    QCOMPARE(Form1->Memo1->textCursor().position(), int(hits.last()));

    // Another entry replaces the text; the find bar holds the query, and it
    // is searched for in the new text.
    QCOMPARE(Form1->findBarOf(Form1->Memo1)->field()->text(), QStringLiteral("膳食纤维"));
    Form1->ListBox1->setCurrentRow(0);
    QTRY_COMPARE(hitsIn(Form1->Memo1).size(), velmora::loadEntryText(0).count(QStringLiteral("膳食纤维")));
    QCOMPARE(Form1->Memo1->extraSelections().size(), hitsIn(Form1->Memo1).size());
}

void TestReading::chosenTimetable()
{
    Form1->openSearch();
    type(QStringLiteral("膀胱"));
    auto *results = searchPopup()->results();
    int row = -1;
    for (int i = 0; i < results->count(); ++i)
        if (results->item(i)->data(Qt::UserRole).toInt() == velmora::SearchPopup::Timetable)
            row = i;
    QVERIFY(row >= 0);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualItemRect(results->item(row)).center());
    QCOMPARE(Form1->PageControl1->currentIndex(), 1);
    QVERIFY(!hitsIn(Form1->Memo2).isEmpty());
    QCOMPARE(Form1->Memo2->extraSelections().size(), hitsIn(Form1->Memo2).size());
}

void TestReading::escapeClosesSearch()
{
    Form1->ListBox1->setFocus();
    QTest::keyClick(Form1, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(searchPopup()->isVisible());
    QTest::keyClick(searchPopup()->field(), Qt::Key_Escape);
    QVERIFY(!searchPopup()->isVisible());
    QCOMPARE(QApplication::focusWidget(), Form1->ListBox1);
    QCOMPARE(Form1->ListBox1->itemIndex(), -1); // nothing chosen by closing
}

void TestReading::zoomStepsAndReset()
{
    QPlainTextEdit *pane = Form1->Memo1;
    const auto shownPixels = [](const QPlainTextEdit *p) { return p->document()->defaultFont().pixelSize(); };
    QCOMPARE(shownPixels(pane), 19);
    QTest::keyClick(Form1, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(zoomPercent(pane), 110);
    QCOMPARE(shownPixels(pane), 21);
    // The zoom stays when another entry is chosen.
    Form1->ListBox1->setCurrentRow(3);
    QCOMPARE(shownPixels(pane), 21);
    QVERIFY(Form1->StatusBar1->currentMessage().contains(QStringLiteral("110%")));
    QVERIFY(!Form1->StatusBar1->panel()->isVisible());

    QTest::keyClick(Form1, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(Form1, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(zoomPercent(pane), 90);
    QCOMPARE(shownPixels(pane), 17);

    // Ctrl+wheel over the pane, and the bounds hold.
    for (int i = 0; i < 40; ++i) {
        QWheelEvent wheel(QPointF(10, 10), pane->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane->viewport(), &wheel);
    }
    QCOMPARE(zoomPercent(pane), PaneZoom::Max);
    QCOMPARE(shownPixels(pane), 57);

    QTest::keyClick(Form1, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(zoomPercent(pane), 100);
    QCOMPARE(shownPixels(pane), 19);

    // The timetable pane zooms on its own page, from its own size.
    QTest::keyClick(Form1, Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(Form1, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(zoomPercent(Form1->Memo2), 110);
    QCOMPARE(shownPixels(Form1->Memo2), 17);
    QCOMPARE(zoomPercent(pane), 100);

    // The status text comes back once the notice has been shown.
    QTRY_VERIFY_WITH_TIMEOUT(Form1->StatusBar1->panel()->isVisible(), 3000);
    QCOMPARE(Form1->StatusBar1->panelText(),
             QStringLiteral("本软件完全免费,所有信息收集互联网版权归原作者所有"));
}

void TestReading::keys_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("page");
    QTest::newRow("Ctrl+PgDown from nothing")
        << -1 << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 0 << 0;
    QTest::newRow("Ctrl+PgDown") << 8 << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 9 << 0;
    QTest::newRow("Ctrl+PgUp") << 8 << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << 7 << 0;
    QTest::newRow("Ctrl+PgDown at the end")
        << 100 << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 100 << 0;
    QTest::newRow("Ctrl+2") << 3 << int(Qt::Key_2) << int(Qt::ControlModifier) << 3 << 1;
    QTest::newRow("Ctrl+3") << 3 << int(Qt::Key_3) << int(Qt::ControlModifier) << 3 << 2;
}

void TestReading::keys()
{
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, row);
    QFETCH(int, page);
    if (startRow >= 0)
        Form1->ListBox1->setCurrentRow(startRow);
    Form1->Memo1->setFocus(); // the keys work wherever the focus is
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Form1->ListBox1->itemIndex(), row);
    QCOMPARE(Form1->PageControl1->currentIndex(), page);
    if (page == 0)
        QCOMPARE(Form1->Memo1->toPlainText(),
                 velmora::loadEntryText(row).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(Form1->PageControl1->currentIndex(), 0);

    // F6 moves between the list and the reading pane.
    Form1->ListBox1->setFocus();
    QTest::keyClick(Form1->ListBox1, Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
    QTest::keyClick(Form1->Memo1, Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), Form1->ListBox1);
}

void TestReading::printsToPdf()
{
    Form1->ListBox1->setCurrentRow(97); // the long food guide: several pages
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    Form1->navigator()->printEntry(printer);
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    // Qt writes one "/Type /Page" object a page, and one "/Type /Pages" tree.
    const qsizetype pages = bytes.count("/Type /Page") - bytes.count("/Type /Pages");
    QVERIFY2(pages > 5, qPrintable(QString::number(pages)));
    QCOMPARE(printer.docName(), QStringLiteral("常见食物营养指南"));
}

void TestReading::contextMenuAddsFindAndPrint()
{
    QStringList seen;
    QTimer::singleShot(100, [&seen] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    seen << a->text().split(u'\t').first();
            menu->close();
        }
    });
    emit Form1->Memo1->customContextMenuRequested(QPoint(20, 20));
    QVERIFY2(seen.contains(QStringLiteral("查找…")), qPrintable(seen.join(u',')));
    QVERIFY(seen.contains(QStringLiteral("搜索全书…")));
    QVERIFY(seen.contains(QStringLiteral("打印…")));
    QVERIFY(std::any_of(seen.begin(), seen.end(),
                        [](const QString &t) { return t.contains(u"Copy") || t.contains(u"复制"); }));
    QVERIFY(std::any_of(seen.begin(), seen.end(),
                        [](const QString &t) { return t.contains(u"Select All") || t.contains(u"全选"); }));
}

void TestReading::layoutUnchanged()
{
    // The aids add no control to the fixed layout: the key list sits below
    // the About labels, and focus still starts on the exit button.
    QTRY_COMPARE(QApplication::focusWidget(), Form1->Button1);
    QCOMPARE(Form1->Label4->geometry(), QRect(96, 232, 622, 21));
    QVERIFY(Form1->Label5->geometry().top() >= Form1->Label4->geometry().bottom());
    QVERIFY(Form1->Label5->text().contains(QStringLiteral("Ctrl+F")));
    QVERIFY(Form1->Label5->text().contains(QStringLiteral("F6")));
    Form1->PageControl1->setCurrentIndex(2);
    QApplication::processEvents();
    QVERIFY(Form1->Label5->geometry().bottom() < Form1->TabSheet2->height());
    const int needed = Form1->Label5->heightForWidth(Form1->Label5->width());
    QVERIFY2(needed <= Form1->Label5->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(Form1->Label5->height())));
    QVERIFY(!searchPopup()->isVisible());
}

void TestReading::readingNeverLeavesFocusOnExit()
{
    // Focus starts on 退出; moving through entries by keys takes it to the text.
    QTRY_COMPARE(QApplication::focusWidget(), Form1->Button1);
    QTest::keyClick(Form1->Button1, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(Form1->ListBox1->itemIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // types a space, does not quit
    QVERIFY(Form1->isVisible());

    // Esc from the search goes back to the text once an entry has been shown,
    // even if the focus was on 退出 when the search opened.
    Form1->Button1->setFocus();
    QTest::keyClick(Form1->Button1, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(searchPopup()->isVisible());
    QTest::keyClick(searchPopup()->field(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
}

void TestReading::commandsFollowTheShownPage()
{
    auto *commands = Form1->commands();
    QTest::keyClick(Form1, Qt::Key_3, Qt::ControlModifier);
    QVERIFY(!commands->print->isEnabled());
    QVERIFY(!commands->zoomIn->isEnabled());
    QTest::keyClick(Form1, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(zoomPercent(Form1->Memo1), 100);
    QCOMPARE(zoomPercent(Form1->Memo2), 100);

    QTest::keyClick(Form1, Qt::Key_2, Qt::ControlModifier);
    QVERIFY(commands->print->isEnabled());
    QTest::keyClick(Form1, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(zoomPercent(Form1->Memo2), 110);
    QCOMPARE(zoomPercent(Form1->Memo1), 100);
    QVERIFY(Form1->StatusBar1->currentMessage().startsWith(QStringLiteral("人体排毒时间表")));

    // The timetable prints itself, not the hidden reading pane.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("t.pdf")));
    Form1->navigator()->printPane(printer, Form1->navigator()->currentPane());
    QCOMPARE(printer.docName(), QStringLiteral("人体排毒时间表"));
}

namespace {

// What a folder holds: each file's name, bytes and permissions.
QMap<QString, QPair<QByteArray, int>> folderContents(const QString &path)
{
    QMap<QString, QPair<QByteArray, int>> files;
    for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(info.filePath());
        const QByteArray bytes =
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("(unreadable)");
        files.insert(info.fileName(), {bytes, int(info.permissions())});
    }
    return files;
}

} // namespace

void TestReading::failedPrintIsReported_data()
{
    QTest::addColumn<QString>("where"); // relative to a fresh folder
    QTest::addColumn<QByteArray>("existing"); // what is there before, empty for nothing
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<qint64>("sizeLimit"); // bytes a file may grow to, 0 for none
    const QByteArray earlier = QByteArrayLiteral("%PDF-1.4\nthe reader's earlier print\n%%EOF\n");
    QTest::newRow("missing folder") << QStringLiteral("nowhere/entry.pdf") << QByteArray() << false << false
                                    << qint64(0);
    QTest::newRow("read-only PDF") << QStringLiteral("entry.pdf") << earlier << true << false << qint64(0);
#ifdef Q_OS_UNIX
    // A file-size limit stands in for a full disk; Windows has no such limit.
    QTest::newRow("disk full halfway")
        << QStringLiteral("entry.pdf") << QByteArray() << false << false << qint64(20000);
    QTest::newRow("disk full over a PDF")
        << QStringLiteral("entry.pdf") << earlier << false << false << qint64(20000);
    QTest::newRow("unwritable folder")
        << QStringLiteral("entry.pdf") << earlier << false << true << qint64(0);
    // A really full file system where the runner provides one: a small
    // tmpfs, e.g. mount -t tmpfs -o size=64k tmpfs DIR; VELMORA_FULL_FOLDER=DIR.
    if (!qEnvironmentVariableIsEmpty("VELMORA_FULL_FOLDER"))
        QTest::newRow("full file system")
            << QStringLiteral("@full/entry.pdf") << earlier << false << false << qint64(0);
    // Reading the finished PDF back fails: ctest tst_reading_read_error
    // preloads the fault library for it.
    if (!qEnvironmentVariableIsEmpty("VELMORA_FAULT_READ"))
        QTest::newRow("read error") << QStringLiteral("entry.pdf") << earlier << false << false << qint64(0);
#endif
}

void TestReading::failedPrintIsReported()
{
    QFETCH(QString, where);
    QFETCH(QByteArray, existing);
    QFETCH(bool, readOnlyFile);
    QFETCH(bool, readOnlyFolder);
    QFETCH(qint64, sizeLimit);
    Form1->ListBox1->setCurrentRow(97); // the long food guide
    const bool full = where.startsWith(QLatin1String("@full/"));
    QTemporaryDir dir(full ? qEnvironmentVariable("VELMORA_FULL_FOLDER") + QStringLiteral("/print-XXXXXX")
                           : QDir::tempPath() + QStringLiteral("/tst_reading-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(full ? where.mid(6) : where);
    if (!existing.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(existing), existing.size());
        file.close();
        if (readOnlyFile)
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
#ifdef Q_OS_UNIX
    if (readOnlyFolder) {
        if (geteuid() == 0)
            QSKIP("root writes into any folder");
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
#endif
    const auto before = folderContents(dir.path());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);

#ifdef Q_OS_UNIX
    // A file-size limit stands in for a full disk: writes past it fail.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (sizeLimit > 0) {
        rlimit limited = saved;
        limited.rlim_cur = rlim_t(sizeLimit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
#else
    QCOMPARE(sizeLimit, qint64(0));
    QVERIFY(!readOnlyFolder);
#endif
    QString message;
    try {
        Form1->navigator()->printEntry(printer);
    } catch (const velmora::Exception &e) {
        message = e.message();
    }
#ifdef Q_OS_UNIX
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
#endif
    const auto after = folderContents(dir.path());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY2(message.startsWith(QStringLiteral("打印失败")), qPrintable(message));
    // The folder is as it was: the earlier file whole, no partial PDF left behind.
    QCOMPARE(after, before);
    QCOMPARE(QFileInfo::exists(path), !existing.isEmpty());
    QCOMPARE(printer.outputFileName(), path);
}

void TestReading::printReplacesAnEarlierPdf()
{
    Form1->ListBox1->setCurrentRow(0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry.pdf"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("%PDF-1.4\nearlier\n%%EOF\n");
    earlier.close();
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(earlier.setPermissions(permissions));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    Form1->navigator()->printEntry(printer);

    // Only the new PDF, under the chosen name, with the earlier file's permissions.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("entry.pdf")});
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray bytes = earlier.readAll();
    QVERIFY(bytes.startsWith("%PDF-") && bytes.size() > 1000);
#ifdef Q_OS_UNIX
    QCOMPARE(earlier.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), permissions);
#else
    QVERIFY(earlier.permissions() & QFile::WriteOwner); // Windows keeps only "read-only", and that is off
#endif
    QCOMPARE(printer.outputFileName(), path);
}

void TestReading::queryIsCleaned_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("searched");
    QTest::newRow("plain") << QStringLiteral("膳食纤维") << QStringLiteral("膳食纤维");
    QTest::newRow("zero-width space") << QStringLiteral("膳食\u200B纤维") << QStringLiteral("膳食纤维");
    QTest::newRow("bidi override") << QStringLiteral("\u202E膳食纤维\u202C") << QStringLiteral("膳食纤维");
    QTest::newRow("control characters") << QStringLiteral("膳\t食\u0007纤维") << QStringLiteral("膳食纤维");
    QTest::newRow("byte-order mark") << QStringLiteral("\uFEFF皮肤") << QStringLiteral("皮肤");
    QTest::newRow("ideographic space kept")
        << QStringLiteral("皮肤\u3000水") << QStringLiteral("皮肤\u3000水");
}

void TestReading::queryIsCleaned()
{
    QFETCH(QString, typed);
    QFETCH(QString, searched);
    QCOMPARE(velmora::SearchPopup::cleanQuery(typed), searched);
    Form1->openSearch();
    searchPopup()->field()->setText(typed);
    QCOMPARE(searchPopup()->field()->text(), searched);
}

void TestReading::placementKeepsTitleBarOnScreen_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("fits: centred") << QSize(761, 598) << QRect(0, 0, 1920, 1040) << QPoint(580, 221);
    QTest::newRow("200 % on 1080 lines") << QSize(1522, 1230) << QRect(0, 0, 1920, 1040) << QPoint(199, 0);
    QTest::newRow("panel at the top") << QSize(1522, 1230) << QRect(0, 32, 1920, 1048) << QPoint(199, 32);
    QTest::newRow("wider than the screen")
        << QSize(2000, 1230) << QRect(1920, 0, 1280, 1024) << QPoint(1920, 0);
}

void TestReading::placementKeepsTitleBarOnScreen()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, topLeft);
    QCOMPARE(Application::placement(frame, available), topLeft);
}

void TestReading::scaleFitsTheScreen_data()
{
    // Device pixels: the available area (screen less panels), the frame the
    // window manager adds at that scale, the platform's scale.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("fitted");
    QTest::newRow("100 % on 1920×1080") << QRect(0, 0, 1920, 1040) << QMargins(1, 30, 1, 1) << 1.0 << 1.0;
    QTest::newRow("150 % on 2560×1440") << QRect(0, 0, 2560, 1392) << QMargins(2, 45, 2, 2) << 1.5 << 1.5;
    QTest::newRow("200 % on 3840×2160") << QRect(0, 0, 3840, 2080) << QMargins(2, 60, 2, 2) << 2.0 << 2.0;
    // (1040 - 62) / 598 = 1.635
    QTest::newRow("200 % on 1920×1080") << QRect(0, 0, 1920, 1040) << QMargins(2, 60, 2, 2) << 2.0 << 1.63;
    // (728 - 39) / 598 = 1.152
    QTest::newRow("125 % on 1366×768") << QRect(0, 0, 1366, 728) << QMargins(1, 38, 1, 1) << 1.25 << 1.15;
    // (1080 - 62) / 598 = 1.702; the width would allow 4.9
    QTest::newRow("200 % on 3840×1080, panel left")
        << QRect(64, 0, 3776, 1080) << QMargins(2, 60, 2, 2) << 2.0 << 1.70;
    // (728 - 46) / 598 = 1.140
    QTest::newRow("150 % on 1024×768") << QRect(0, 0, 1024, 728) << QMargins(1, 45, 1, 1) << 1.5 << 1.14;
    // (1300 - 2) / 761 = 1.705 across; down would allow 3.9
    QTest::newRow("portrait 1300 wide at 200 %")
        << QRect(0, 0, 1300, 2400) << QMargins(1, 30, 1, 1) << 2.0 << 1.70;
    // Smaller than the design even at 1: it stays at 1, placed with its title bar on screen.
    QTest::newRow("100 % on 800×600") << QRect(0, 0, 800, 560) << QMargins(1, 30, 1, 1) << 1.0 << 1.0;
    QTest::newRow("90 % on 640×480") << QRect(0, 0, 640, 440) << QMargins(1, 27, 1, 1) << 0.9 << 0.9;
    QTest::newRow("75 % fits") << QRect(0, 0, 1024, 768) << QMargins(1, 22, 1, 1) << 0.75 << 0.75;
}

void TestReading::scaleFitsTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(qreal, scale);
    QFETCH(qreal, fitted);
    const QSize design = TForm1::designSize();
    const qreal s = Application::fittingScale(design, frame, available, scale);
    QCOMPARE(s, fitted);
    // Where it shrinks, the window fits and a step more would not.
    const auto fits = [&](qreal at) {
        return qRound(design.width() * at) + frame.left() + frame.right() <= available.width()
            && qRound(design.height() * at) + frame.top() + frame.bottom() <= available.height();
    };
    if (s < scale && s > 1.0) {
        QVERIFY(fits(s));
        QVERIFY(!fits(s + 0.01));
    }
}

namespace {

QString shown(int row)
{
    return velmora::loadEntryText(row).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The first character of the first line in view, found by the point at the
// top left of the text.
int firstInView(const QPlainTextEdit *pane)
{
    return pane->cursorForPosition(QPoint(18, 12)).position();
}

// Start and end of the laid out line holding a position.
QPair<int, int> lineAround(const QPlainTextEdit *pane, int position)
{
    const QTextBlock block = pane->document()->findBlock(position);
    pane->document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return {block.position() + line.textStart(), block.position() + line.textStart() + line.textLength()};
}

} // namespace

void TestReading::resultRowsHoldTheirText_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("one character, most entries") << QStringLiteral("水");
    QTest::newRow("the commonest character") << QStringLiteral("的");
    QTest::newRow("pinyin") << QStringLiteral("gaoxueya");
    QTest::newRow("two words") << QStringLiteral("肝脏 饮酒");
    QTest::newRow("a long title") << QStringLiteral("常见食物营养指南");
    QTest::newRow("nothing found") << QStringLiteral("没有这种说法的词语组合");
}

// The rows share one height; every result's text still fits its row, as a
// list measuring each row on its own lays it out.
void TestReading::resultRowsHoldTheirText()
{
    QFETCH(QString, query);
    Form1->openSearch();
    type(query);
    QApplication::processEvents();
    QListWidget *results = searchPopup()->results();
    const auto found = Form1->handbookSearch().find(query);
    QCOMPARE(results->count(), qMax<qsizetype>(1, found.size()));
    for (int i = 0; i < found.size(); ++i) {
        QCOMPARE(results->item(i)->data(Qt::UserRole).toInt(), found[i].document);
        QVERIFY(results->item(i)->text().startsWith(found[i].title + u'\n' + found[i].reading + u'\n'));
    }

    // Each text as tall as it lays out in a list like this one, with or
    // without the scroll bar.
    bool sameFont = true;
    const auto natural = [&](bool withBar) {
        QListWidget probe(searchPopup()); // under the window's style sheet too
        probe.setStyleSheet(results->styleSheet());
        probe.setWordWrap(true);
        probe.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        probe.setVerticalScrollBarPolicy(withBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        probe.setGeometry(results->geometry());
        for (int i = 0; i < results->count(); ++i)
            probe.addItem(results->item(i)->text());
        probe.show();
        sameFont = sameFont && probe.font() == results->font();
        QList<int> heights;
        for (int i = 0; i < probe.count(); ++i)
            heights << probe.visualItemRect(probe.item(i)).height();
        return heights;
    };
    const QList<int> here = natural(results->verticalScrollBar()->isVisible());
    const QList<int> narrowest = natural(true);
    QVERIFY(sameFont);
    int previousBottom = -1;
    for (int i = 0; i < results->count(); ++i) {
        const QRect row = results->visualItemRect(results->item(i));
        QVERIFY2(
            row.height() >= here[i],
            qPrintable(
                QStringLiteral("row %1: %2 px for %3 px of text").arg(i).arg(row.height()).arg(here[i])));
        QVERIFY(row.top() > previousBottom);
        previousBottom = row.bottom();
    }
    // No taller than the tallest text needs.
    const int tallest = *std::max_element(narrowest.begin(), narrowest.end());
    QVERIFY(results->visualItemRect(results->item(0)).height() <= tallest);
}

void TestReading::aboutShowsVersionAndLicence()
{
    Form1->PageControl1->setCurrentIndex(2);
    QApplication::processEvents();
    QLabel *about = Form1->Label6;
    QVERIFY(about->text().contains(QStringLiteral("1.0.0.0")));
    QVERIFY(about->text().contains(QStringLiteral("不能代替医生")));
    // Both licences named, and where their texts are installed.
    QVERIFY(about->text().contains(QStringLiteral("GPL-3.0-or-later")));
    QVERIFY(about->text().contains(QStringLiteral("CC BY-SA 4.0")));
#if defined(Q_OS_WIN)
    QVERIFY(about->text().contains(QStringLiteral("licenses")));
#else
    QVERIFY(about->text().contains(QStringLiteral("/share/doc/velmora/copyright")));
#endif
    QVERIFY(about->isVisible());
    // Beside the fixed labels, below the key list, inside the page and not clipped.
    QCOMPARE(Form1->Label2->geometry(), QRect(288, 136, 191, 20));
    QCOMPARE(Form1->Label4->geometry(), QRect(96, 232, 622, 21));
    QVERIFY(about->geometry().top() >= Form1->Label5->geometry().bottom());
    QVERIFY(about->geometry().bottom() < Form1->TabSheet2->height());
    QVERIFY(about->geometry().right() < Form1->TabSheet2->width());
    QVERIFY2(about->heightForWidth(about->width()) <= about->height(),
             qPrintable(QString::number(about->heightForWidth(about->width()))));
}

void TestReading::searchNeedsEveryWord()
{
    Form1->openSearch();
    type(QStringLiteral("肝脏 饮酒"));
    auto *results = searchPopup()->results();
    QVERIFY(results->count() > 3);
    for (int i = 0; i < results->count(); ++i) {
        const QListWidgetItem *item = results->item(i);
        const int document = item->data(Qt::UserRole).toInt();
        const QString title = Form1->handbookSearch().find(QStringLiteral("肝脏 饮酒"))[i].title;
        QVERIFY(item->text().startsWith(title + u'\n'));
        const QString text =
            document == 0 ? Form1->Memo2->toPlainText() : velmora::loadEntryText(document - 1);
        QVERIFY2((title + text).contains(QStringLiteral("肝脏"))
                     && (title + text).contains(QStringLiteral("饮酒")),
                 qPrintable(title));
        // The words are bracketed in the snippet.
        const QString snippet = item->text().mid(title.size() + 1);
        QVERIFY2(snippet.contains(QStringLiteral("【肝脏】")) || snippet.contains(QStringLiteral("【饮酒】")),
                 qPrintable(snippet));
    }
    // Both words are marked when the entry opens.
    QTest::keyClick(searchPopup()->field(), Qt::Key_Return);
    const QString text = Form1->Memo1->toPlainText();
    const auto *hits = Form1->hitsOf(Form1->Memo1);
    QCOMPARE(hits->hits().size(), text.count(QStringLiteral("肝脏")) + text.count(QStringLiteral("饮酒")));
    QSet<QString> marked;
    for (int i = 0; i < hits->hits().size(); ++i)
        marked.insert(text.mid(hits->hits()[i], hits->hitLength(i)));
    QCOMPARE(marked, QSet<QString>({QStringLiteral("肝脏"), QStringLiteral("饮酒")}));
}

void TestReading::hitCounterInStatusBar()
{
    Form1->openSearch();
    type(QStringLiteral("膳食纤维"));
    QTest::keyClick(searchPopup()->field(), Qt::Key_Return);
    const int count = int(hitsIn(Form1->Memo1).size());
    QVERIFY(count > 2);
    const auto counter = [count](int n) { return QStringLiteral("第 %1 处，共 %2 处").arg(n).arg(count); };
    // Opening the result names the entry it opened with the first counter.
    QCOMPARE(Form1->StatusBar1->currentMessage(),
             Form1->Memo1->document()->firstBlock().text().trimmed() + QStringLiteral("：") + counter(1));
    QTest::keyClick(Form1->Memo1, Qt::Key_F3);
    QCOMPARE(Form1->StatusBar1->currentMessage(), counter(2));
    QTest::keyClick(Form1->Memo1, Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(Form1->Memo1, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(Form1->StatusBar1->currentMessage(), counter(count));
    // Closing the find bar that holds the query clears the marks and the counter with them.
    QTest::keyClick(Form1->Memo1, Qt::Key_Escape);
    QVERIFY(hitsIn(Form1->Memo1).isEmpty());
    QVERIFY(Form1->StatusBar1->currentMessage().isEmpty());
    QVERIFY(Form1->StatusBar1->panel()->isVisible());
}

void TestReading::findBarMarksAsTyped()
{
    Form1->ListBox1->setCurrentRow(8);
    Form1->Memo1->setFocus();
    QTest::keyClick(Form1, Qt::Key_F, Qt::ControlModifier);
    velmora::FindBar *bar = Form1->findBarOf(Form1->Memo1);
    QVERIFY(bar->isVisible());
    QVERIFY(!searchPopup()->isVisible());
    QCOMPARE(QApplication::focusWidget(), bar->field());
    // Over the pane, which keeps its place in the fixed layout.
    QCOMPARE(bar->parentWidget(), Form1->Memo1);
    QCOMPARE(Form1->Memo1->geometry(), QRect(193, 0, 560, 512));
    QVERIFY(Form1->Memo1->rect().contains(bar->geometry()));

    const QString text = Form1->Memo1->toPlainText();
    typeInto(bar->field(), QStringLiteral("皮"));
    QCOMPARE(hitsIn(Form1->Memo1).size(), text.count(u'皮'));
    typeInto(bar->field(), QStringLiteral("肤"));
    QCOMPARE(hitsIn(Form1->Memo1).size(), text.count(QStringLiteral("皮肤")));
    QCOMPARE(Form1->Memo1->extraSelections().size(), hitsIn(Form1->Memo1).size());
    QVERIFY(Form1->StatusBar1->currentMessage().startsWith(QStringLiteral("第 1 处，共 ")));
    typeInto(bar->field(), QStringLiteral("火星"));
    QVERIFY(hitsIn(Form1->Memo1).isEmpty());
    QCOMPARE(Form1->StatusBar1->currentMessage(), QStringLiteral("没有找到"));
    bar->field()->clear();
    QVERIFY(Form1->Memo1->extraSelections().isEmpty());
    QCOMPARE(Form1->Memo1->toPlainText(), shown(8)); // finding never changes the text
}

void TestReading::findBarKeys_data()
{
    QTest::addColumn<QList<int>>("keys"); // key | modifiers, pressed in the field
    QTest::addColumn<int>("current");
    const int shift = int(Qt::ShiftModifier);
    QTest::newRow("Enter") << QList<int>{Qt::Key_Return} << 1;
    QTest::newRow("keypad Enter twice") << QList<int>{Qt::Key_Enter, Qt::Key_Enter} << 2;
    QTest::newRow("F3") << QList<int>{Qt::Key_F3} << 1;
    QTest::newRow("Shift+Enter wraps") << QList<int>{Qt::Key_Return | shift} << -1;
    QTest::newRow("Shift+F3 after Enter")
        << QList<int>{Qt::Key_Return, Qt::Key_Return, Qt::Key_F3 | shift} << 1;
}

void TestReading::findBarKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, current);
    Form1->ListBox1->setCurrentRow(16);
    Form1->Memo1->setFocus();
    QTest::keyClick(Form1, Qt::Key_F, Qt::ControlModifier);
    velmora::FindBar *bar = Form1->findBarOf(Form1->Memo1);
    typeInto(bar->field(), QStringLiteral("膳食纤维"));
    const int count = int(hitsIn(Form1->Memo1).size());
    QVERIFY(count > 3);
    QCOMPARE(Form1->hitsOf(Form1->Memo1)->current(), 0);
    for (int k : keys)
        QTest::keyClick(bar->field(), Qt::Key(k & ~int(Qt::KeyboardModifierMask)),
                        Qt::KeyboardModifiers(k & int(Qt::KeyboardModifierMask)));
    const int expected = (current + count) % count;
    QCOMPARE(Form1->hitsOf(Form1->Memo1)->current(), expected);
    QCOMPARE(Form1->Memo1->textCursor().position(), int(hitsIn(Form1->Memo1)[expected]));
    QCOMPARE(QApplication::focusWidget(), bar->field());

    // Esc closes the bar, with its marks, and the focus goes back to the pane.
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(hitsIn(Form1->Memo1).isEmpty());
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
}

void TestReading::findBarStartsAtReadersPlace()
{
    // Scrolled down, the first hit marked current is the first one in view,
    // not the first of the text.
    Form1->ListBox1->setCurrentRow(97);
    QPlainTextEdit *pane = Form1->Memo1;
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum() / 2);
    const int top = firstInView(pane);
    QVERIFY(top > 1000);
    QTest::keyClick(Form1, Qt::Key_F, Qt::ControlModifier);
    typeInto(Form1->findBarOf(pane)->field(), QStringLiteral("蛋白质"));
    const auto *hits = Form1->hitsOf(pane);
    QVERIFY(hits->current() > 0);
    QVERIFY(hits->hits()[hits->current()] >= lineAround(pane, top).first);
    QVERIFY(hits->hits()[hits->current() - 1] < lineAround(pane, top).first);
}

void TestReading::zoomKeepsFirstLine_data()
{
    // Scrolled into a long paragraph, where a line of the block holds other
    // text once the lines are wrapped anew.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("line"); // of the longest paragraph, at the top
    QTest::addColumn<QList<int>>("keys");
    QTest::newRow("in") << 8 << 2 << QList<int>{Qt::Key_Equal};
    QTest::newRow("in three times") << 8 << 3 << QList<int>{Qt::Key_Equal, Qt::Key_Equal, Qt::Key_Equal};
    QTest::newRow("out") << 8 << 3 << QList<int>{Qt::Key_Minus};
    QTest::newRow("in, then back") << 97 << 2 << QList<int>{Qt::Key_Equal, Qt::Key_Equal, Qt::Key_0};
    QTest::newRow("out, then in") << 8 << 2 << QList<int>{Qt::Key_Minus, Qt::Key_Minus, Qt::Key_Equal};
}

void TestReading::zoomKeepsFirstLine()
{
    QFETCH(int, row);
    QFETCH(int, line);
    QFETCH(QList<int>, keys);
    Form1->ListBox1->setCurrentRow(row);
    QPlainTextEdit *pane = Form1->Memo1;
    for (QTextBlock b = pane->document()->firstBlock(); b.isValid(); b = b.next())
        pane->document()->documentLayout()->blockBoundingRect(b);
    // The longest paragraph that can be scrolled to the top with room to spare.
    QTextBlock longest = pane->document()->firstBlock();
    for (QTextBlock b = longest; b.isValid(); b = b.next())
        if (b.length() > longest.length()
            && b.firstLineNumber() + line < pane->verticalScrollBar()->maximum() - 2)
            longest = b;
    QVERIFY2(longest.layout()->lineCount() > line + 2,
             qPrintable(QStringLiteral("%1 lines, max %2")
                            .arg(longest.layout()->lineCount())
                            .arg(pane->verticalScrollBar()->maximum())));
    pane->verticalScrollBar()->setValue(longest.firstLineNumber() + line);
    QApplication::processEvents();
    const int start = lineAround(pane, firstInView(pane)).first;
    QCOMPARE(start, longest.position() + longest.layout()->lineAt(line).textStart());
    for (int key : keys) {
        QTest::keyClick(Form1, Qt::Key(key), Qt::ControlModifier);
        QApplication::processEvents();
        // The line now first in view holds the character that began the line
        // first in view before.
        const QPair<int, int> now = lineAround(pane, firstInView(pane));
        QVERIFY2(now.first <= start && start < now.second,
                 qPrintable(QStringLiteral("%1 not in %2..%3").arg(start).arg(now.first).arg(now.second)));
    }
    // Back at the declared size, the very line is first again: no drift.
    QTest::keyClick(Form1, Qt::Key_0, Qt::ControlModifier);
    QApplication::processEvents();
    QCOMPARE(lineAround(pane, firstInView(pane)).first, start);
}

void TestReading::zoomAtTheEndKeepsFirstLine_data()
{
    // The end of the longest entry, reached with Ctrl+End: the text above the
    // place was never laid out, and the pane counts each of its blocks as
    // one line.
    QTest::addColumn<int>("linesUp"); // from where Ctrl+End left the top
    QTest::addColumn<QList<int>>("keys");
    QTest::newRow("in") << 40 << QList<int>{Qt::Key_Equal};
    QTest::newRow("out") << 40 << QList<int>{Qt::Key_Minus};
    QTest::newRow("in twice, then out") << 40 << QList<int>{Qt::Key_Equal, Qt::Key_Equal, Qt::Key_Minus};
    QTest::newRow("in, from the last page") << 0 << QList<int>{Qt::Key_Equal, Qt::Key_Equal};
}

void TestReading::zoomAtTheEndKeepsFirstLine()
{
    QFETCH(int, linesUp);
    QFETCH(QList<int>, keys);
    Form1->ListBox1->setCurrentRow(97);
    QPlainTextEdit *pane = Form1->Memo1;
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    QScrollBar *bar = pane->verticalScrollBar();
    QVERIFY(bar->value() > 100);
    bar->setValue(bar->value() - linesUp);
    QApplication::processEvents();
    const QTextBlock title = pane->document()->firstBlock();
    const int start = lineAround(pane, firstInView(pane)).first;
    QVERIFY(start > pane->document()->characterCount() / 2);
    for (int key : keys) {
        QTest::keyClick(Form1, Qt::Key(key), Qt::ControlModifier);
        QApplication::processEvents();
        const QPair<int, int> now = lineAround(pane, firstInView(pane));
        QVERIFY2(now.first <= start && start < now.second,
                 qPrintable(QStringLiteral("%1 not in %2..%3").arg(start).arg(now.first).arg(now.second)));
        // A new size clears every layout; the place is found without laying
        // out again the text far above it.
        QCOMPARE(title.layout()->lineCount(), 0);
    }
    QTest::keyClick(Form1, Qt::Key_0, Qt::ControlModifier);
    QApplication::processEvents();
    QCOMPARE(lineAround(pane, firstInView(pane)).first, start);
}

void TestReading::historyBackAndForward()
{
    QPlainTextEdit *pane = Form1->Memo1;
    QAction *back = Form1->commands()->back;
    QAction *forward = Form1->commands()->forward;
    QVERIFY(!back->isEnabled() && !forward->isEnabled());
    Form1->ListBox1->setCurrentRow(97);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum() / 2);
    const int placeIn98 = firstInView(pane);
    Form1->ListBox1->setCurrentRow(8);
    pane->verticalScrollBar()->setValue(5);
    const int placeIn9 = firstInView(pane);
    Form1->ListBox1->setCurrentRow(20);
    QVERIFY(back->isEnabled() && !forward->isEnabled());

    // Alt+Left and Alt+Right, wherever the focus is, with the place kept.
    Form1->ListBox1->setFocus();
    QTest::keyClick(Form1->ListBox1, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Form1->ListBox1->itemIndex(), 8);
    QCOMPARE(pane->toPlainText(), shown(8));
    QCOMPARE(lineAround(pane, firstInView(pane)), lineAround(pane, placeIn9));
    QTest::keyClick(Form1->ListBox1, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Form1->ListBox1->itemIndex(), 97);
    QCOMPARE(lineAround(pane, firstInView(pane)), lineAround(pane, placeIn98));
    QVERIFY(!back->isEnabled() && forward->isEnabled());
    QTest::keyClick(Form1->ListBox1, Qt::Key_Left, Qt::AltModifier); // nothing before
    QCOMPARE(Form1->ListBox1->itemIndex(), 97);
    QTest::keyClick(Form1->ListBox1, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(Form1->ListBox1->itemIndex(), 8);
    QCOMPARE(lineAround(pane, firstInView(pane)), lineAround(pane, placeIn9));

    // A new choice drops what was ahead.
    Form1->ListBox1->setCurrentRow(50);
    QVERIFY(!forward->isEnabled());
    QTest::keyClick(Form1->ListBox1, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Form1->ListBox1->itemIndex(), 8);
    QCOMPARE(Form1->navigator()->history().size(), 3);
}

void TestReading::historyByMouseButtonsAndMenu()
{
    Form1->ListBox1->setCurrentRow(3);
    Form1->ListBox1->setCurrentRow(4);
    // The mouse's back button over any part of the window, here the pane.
    QWidget *over = Form1->Memo1->viewport();
    const auto press = [over](Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(20, 20), over->mapToGlobal(QPointF(20, 20)), button,
                      button, Qt::NoModifier);
        QApplication::sendEvent(over, &e);
    };
    press(Qt::BackButton);
    QCOMPARE(Form1->ListBox1->itemIndex(), 3);
    press(Qt::ForwardButton);
    QCOMPARE(Form1->ListBox1->itemIndex(), 4);

    QStringList seen;
    QTimer::singleShot(100, [&seen] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isEnabled())
                    seen << a->text().split(u'\t').first();
            menu->close();
        }
    });
    emit Form1->Memo1->customContextMenuRequested(QPoint(20, 20));
    QVERIFY2(seen.contains(QStringLiteral("后退")), qPrintable(seen.join(u',')));
    QVERIFY(!seen.contains(QStringLiteral("前进"))); // nothing ahead: shown disabled
    QVERIFY(Form1->commands()->keyList().contains(QStringLiteral("后退")));
}

void TestReading::manPageListsEveryKey()
{
    QFile page(QStringLiteral(VELMORA_MAN_PAGE));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
    QStringList missing;
    for (const QAction *action : Form1->actions())
        for (const QKeySequence &key : action->shortcuts()) {
            // The man page names keys in English; the About page as the desktop does.
            const QString name = key.toString(QKeySequence::PortableText);
            if (!text.contains(name))
                missing << name;
            // The About page lists only what this build offers (no script
            // switch without OpenCC).
            if (action->isVisible())
                QVERIFY2(Form1->Label5->text().contains(key.toString(QKeySequence::NativeText)),
                         qPrintable(name));
        }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

namespace {

#ifdef VELMORA_PDFTOTEXT
// The text of a PDF's pages, one string a page, by poppler's pdftotext.
QStringList pdfPages(const QString &path)
{
    QProcess p;
    // -layout: as the page shows it, the heading above the text.
    p.start(QStringLiteral(VELMORA_PDFTOTEXT),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
             QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
#endif

[[maybe_unused]] QString withoutSpace(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]"))); // the ideographic indent too
    return text;
}

// Answers the next modal dialog of type T with the given function.
template <typename T, typename F> void answerNext(F answer, int tries = 100)
{
    QTimer::singleShot(50, [answer, tries] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget()))
            return answer(d);
        if (tries > 0)
            answerNext<T>(answer, tries - 1);
    });
}

// Bold exactly from..to within the block, and nowhere else.
bool boldBetween(const QTextBlock &block, int from, int to)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const int start = f.position() - block.position(), end = start + f.length();
        const bool bold = f.charFormat().fontWeight() == QFont::Bold;
        if (bold ? (start < from || end > to) : (start < to && end > from))
            return false;
    }
    return true;
}

bool boldFrom(const QTextBlock &block, int length)
{
    return boldBetween(block, 0, length);
}

} // namespace

void TestReading::printKeepsThePanesTypography()
{
    using velmora::LineKind;
    using velmora::ReadingTypography;
    Form1->ListBox1->setCurrentRow(8); // 皮肤: key points, sub-headings, paragraphs
    QTextDocument doc;
    velmora::ReadingNavigator::printDocument(Form1->Memo1, &doc);
    // Exactly the entry's text: the typography is all formats.
    QCOMPARE(doc.toPlainText(), Form1->Memo1->toPlainText());
    const qreal em = 19;
    const QTextBlock title = doc.firstBlock();
    QVERIFY(boldFrom(title, title.length() - 1));
    bool heading = false, paragraph = false, point = false;
    for (QTextBlock b = doc.firstBlock(); b.isValid(); b = b.next()) {
        const LineKind kind = velmora::classifyLine(b.text(), b.blockNumber(), false);
        const QTextBlockFormat f = b.blockFormat();
        QCOMPARE(f.lineHeightType(), int(QTextBlockFormat::FixedHeight));
        QCOMPARE(f.lineHeight(), std::round(em * ReadingTypography::LineHeight));
        QCOMPARE(f.topMargin(), ReadingTypography::spaceAbove(kind, em));
        if (kind == LineKind::SubHeading) {
            heading = true;
            QVERIFY2(boldFrom(b, b.length() - 1), qPrintable(b.text()));
            QVERIFY(f.topMargin() > 0);
        } else if (kind == LineKind::Paragraph) {
            paragraph = true;
            QVERIFY(boldFrom(b, 0));
            QVERIFY(f.topMargin() > 0);
        } else if (kind == LineKind::KeyPoint && !point) {
            point = true;
            QVERIFY(b.text().startsWith(QStringLiteral("\u3000\u3000· 温和清洁：")));
            // The lead-in, from its own first character: a bold indent and
            // bullet would push the line out from under the others.
            QVERIFY(boldBetween(b, ReadingTypography::KeyPointTextStart, 9));
            // Wrapped lines start under the text, past the bullet.
            doc.setPageSize(QSizeF(400, 100000));
            doc.documentLayout()->blockBoundingRect(b);
            QTextLayout *layout = b.layout();
            QVERIFY(layout->lineCount() >= 2);
            const qreal textStart = layout->lineAt(0).cursorToX(ReadingTypography::KeyPointTextStart);
            QVERIFY(textStart > layout->lineAt(0).x() + em);
            QCOMPARE(layout->lineAt(1).x(), textStart);
        }
    }
    QVERIFY(heading && paragraph && point);
}

void TestReading::printedPagesCarryTitleAndNumber()
{
#ifndef VELMORA_PDFTOTEXT
    QSKIP("needs poppler's pdftotext");
#else
    Form1->ListBox1->setCurrentRow(97); // the long food guide: several pages
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    Form1->navigator()->printEntry(printer);
    // For a person to look at: VELMORA_KEEP_PDF=FILE keeps a copy.
    if (qEnvironmentVariableIsSet("VELMORA_KEEP_PDF"))
        QFile::copy(path, qEnvironmentVariable("VELMORA_KEEP_PDF"));
    const QStringList pages = pdfPages(path);
    QVERIFY2(pages.size() > 5, qPrintable(QString::number(pages.size())));
    const QString title = QStringLiteral("常见食物营养指南");
    QString body;
    for (int n = 0; n < pages.size(); ++n) {
        // Each page starts with the title and its number; then its share of the text.
        const QString number = QStringLiteral("第 %1 页，共 %2 页").arg(n + 1).arg(pages.size());
        QString page = withoutSpace(pages[n]);
        QVERIFY2(page.startsWith(withoutSpace(title)), qPrintable(pages[n].left(80)));
        page.remove(0, title.size());
        QVERIFY2(page.startsWith(withoutSpace(number)), qPrintable(pages[n].left(80)));
        body += page.mid(withoutSpace(number).size());
    }
    // Nothing lost, added or reordered between the pages.
    QCOMPARE(body, withoutSpace(Form1->Memo1->toPlainText()));
#endif
}

void TestReading::pdfSuggestedInAFolderThatExists_data()
{
    QTest::addColumn<bool>("documents");
    QTest::newRow("documents folder") << true;
    QTest::newRow("no documents folder: home") << false;
}

void TestReading::pdfSuggestedInAFolderThatExists()
{
#ifdef Q_OS_WIN
    QSKIP("the home and documents folders are the system's");
#else
    QFETCH(bool, documents);
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    if (documents)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    Form1->ListBox1->setCurrentRow(8);
    const QString path = velmora::ReadingNavigator::defaultPdfPath(Form1->Memo1);
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    QCOMPARE(path,
             QDir(home.path())
                 .filePath(documents ? QStringLiteral("Documents/皮肤.pdf") : QStringLiteral("皮肤.pdf")));
    QVERIFY(QFileInfo(path).absoluteDir().exists());
#endif
}

void TestReading::withoutPrinterAFileDialogAsks_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

void TestReading::withoutPrinterAFileDialogAsks()
{
#ifdef Q_OS_WIN
    QSKIP("Windows' file and print dialogs are the system's own, not widgets a test can answer");
#endif
    QFETCH(bool, accept);
    Form1->ListBox1->setCurrentRow(8);
    Form1->Memo1->setFocus();
    Form1->navigator()->setPrinterCheck([] { return false; });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("皮肤.pdf"));
    QString suggested, title, kind;
    answerNext<QDialog>([&](QDialog *d) {
        kind = QString::fromLatin1(d->metaObject()->className());
        auto *files = qobject_cast<QFileDialog *>(d);
        if (!files)
            return d->reject();
        suggested = QDir(files->directory()).filePath(files->selectedFiles().value(0).section(u'/', -1));
        title = files->windowTitle();
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        if (!accept)
            return files->reject();
        files->selectFile(path);
        QMetaObject::invokeMethod(files, "accept");
    });
    Form1->commands()->print->trigger();
    QCOMPARE(kind, QStringLiteral("QFileDialog"));
    QCOMPARE(title, QStringLiteral("另存为 PDF"));
    QCOMPARE(suggested, velmora::ReadingNavigator::defaultPdfPath(Form1->Memo1));
    QCOMPARE(QFileInfo::exists(path), accept);
    if (accept) {
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY2(Form1->StatusBar1->currentMessage().contains(QStringLiteral("已保存为")),
                 qPrintable(Form1->StatusBar1->currentMessage()));
    }

    // With a printer installed, the system's print dialog instead.
    Form1->navigator()->setPrinterCheck([] { return true; });
    kind.clear();
    answerNext<QDialog>([&kind](QDialog *d) {
        kind = QString::fromLatin1(d->metaObject()->className());
        d->reject();
    });
    Form1->commands()->print->trigger();
    QVERIFY2(kind.contains(QStringLiteral("PrintDialog")), qPrintable(kind));
    Form1->navigator()->setPrinterCheck({});
}

void TestReading::printPreviewFromTheMenu()
{
    Form1->ListBox1->setCurrentRow(97);
    Form1->navigator()->setPrinterCheck([] { return false; });
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    int pages = 0;
    QString title;
    answerNext<QPrintPreviewDialog>([&](QPrintPreviewDialog *d) {
        title = d->windowTitle();
        if (auto *w = d->findChild<QPrintPreviewWidget *>())
            pages = w->pageCount();
        d->reject();
    });
    // The preview is one of the pane's menu commands.
    QTimer::singleShot(100, [] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            for (QAction *a : menu->actions())
                if (a->text() == QStringLiteral("打印预览…")) {
                    menu->close();
                    a->trigger();
                    return;
                }
    });
    emit Form1->Memo1->customContextMenuRequested(QPoint(20, 20));
    QTRY_COMPARE(title, QStringLiteral("打印预览"));
    qputenv("HOME", savedHome);
    QVERIFY2(pages > 5, qPrintable(QString::number(pages)));
    // Previewing writes nothing.
    const QStringList written =
        QDir(home.path())
            .entryList({QStringLiteral("*.pdf"), QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    QVERIFY2(written.isEmpty(), qPrintable(written.join(u',')));
    Form1->navigator()->setPrinterCheck({});
}

void TestReading::printIntoADevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("written");
#ifdef Q_OS_UNIX
    QTest::newRow("full disk") << QStringLiteral("/dev/full") << false;
    QTest::newRow("null") << QStringLiteral("/dev/null") << true;
#else
    QSKIP("no device files to print into");
#endif
}

void TestReading::printIntoADevice()
{
    QFETCH(QString, device);
    QFETCH(bool, written);
    Form1->ListBox1->setCurrentRow(8);
    const auto parts = [] {
        return QDir::temp().entryList({QStringLiteral(".velmora.pdf.*.part")}, QDir::Files | QDir::Hidden);
    };
    const QStringList before = parts();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(device);
    QString message;
    try {
        Form1->navigator()->printEntry(printer);
    } catch (const velmora::Exception &e) {
        message = e.message();
    }
    // A device that takes no more is reported, not called a success.
    QVERIFY2(message.isEmpty() == written, qPrintable(message));
    if (!written)
        QVERIFY2(message.startsWith(QStringLiteral("打印失败")) && message.contains(device),
                 qPrintable(message));
    QCOMPARE(parts(), before);
    QCOMPARE(printer.outputFileName(), device);
}

QTEST_MAIN(TestReading)
#include "tst_reading.moc"
