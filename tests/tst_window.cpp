// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"
#include "entryloader.h"
#include "formfixture.h"
#include "lazypane.h"
#include "links.h"
#include "scriptconverter.h"
#include "skindata.h"
#include "urlrecorder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontInfo>
#include <QMessageBox>
#include <QRawFont>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

using velmora::Application;

namespace {

struct BoxSeen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false;
};

// Answers the next modal box with OK and tells what it showed.
void answerNextBox(BoxSeen *seen)
{
    QTimer::singleShot(50, [seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return answerNextBox(seen);
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->modal = box->isModal();
        for (QAbstractButton *b : box->buttons())
            seen->buttons << b->text();
        box->button(QMessageBox::Ok)->click();
    });
}

QString paneText(const QPlainTextEdit *pane)
{
    return pane->toPlainText();
}

// The pane shows text with its own line breaks; the loader's are CR LF.
QString asShown(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void controlsInsideAndApart();
    void readingOrder();
    void textsFit();
    void windowFrame();
    void initialTexts();
    void timetableLaidOutWhenShown();
    void focusStartsOnExit();
    void exitKeysRightAfterStart_data();
    void exitKeysRightAfterStart();
    void clickSelectsEntry_data();
    void clickSelectsEntry();
    void keysSelectEntry_data();
    void keysSelectEntry();
    void clickOnSelectedRowRereadsOnce();
    void missingEntryShowsErrorBox();
    void links_data();
    void links();
    void skinRestylesNamedKindsOnly();
    void hiddenEditNeverTakesFocus();
    void faceSubstitutes_data();
    void faceSubstitutes();
    void familyNamesFromTheFace();
    void familyNamesOfDamagedTables_data();
    void familyNamesOfDamagedTables();

private:
    TForm1 *form() const { return Form1; }
    void clickRow(int row);

    UrlRecorder m_urls;
};

void TestWindow::initTestCase()
{
    formfixture::startUp();
}

void TestWindow::init()
{
    QVERIFY(formfixture::create(false));
    m_urls.opened.clear();
}

void TestWindow::cleanup()
{
    formfixture::destroy();
}

void TestWindow::clickRow(int row)
{
    QListWidgetItem *item = form()->ListBox1->item(row);
    form()->ListBox1->scrollToItem(item);
    QTest::mouseClick(form()->ListBox1->viewport(), Qt::LeftButton, {},
                      form()->ListBox1->visualItemRect(item).center());
}

void TestWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<QString>("text");

    QTest::newRow("PageControl1") << "PageControl1"
                                  << "Form1" << 15 << "";
    QTest::newRow("ListBox1") << "ListBox1"
                              << "TabSheet1" << 15 << "";
    QTest::newRow("Memo1") << "Memo1"
                           << "TabSheet1" << 19 << "";
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << "TabSheet3" << 15 << "";
    QTest::newRow("Memo2") << "Memo2"
                           << "GroupBox1" << 15 << "";
    QTest::newRow("Label2") << "Label2"
                            << "TabSheet2" << 15 << "Tarsilo " VELMORA_HOST;
    QTest::newRow("Label4") << "Label4"
                            << "TabSheet2" << 16
                            << "百度搜索无耻封杀降权 " VELMORA_HOST
                               " 请使用其他搜索引擎查询本站更多的实用信息。";
    QTest::newRow("Label1") << "Label1"
                            << "Form1" << 13 << "排毒养生品";
    QTest::newRow("Label3") << "Label3"
                            << "Form1" << 15 << "排毒养颜品";
    QTest::newRow("Edit_SoftVer") << "Edit_SoftVer"
                                  << "Form1" << 15 << "1.0.20131129";
    QTest::newRow("Button2") << "Button2"
                             << "Form1" << 15 << "软件更新";
    QTest::newRow("Button1") << "Button1"
                             << "Form1" << 15 << "退出";
    QTest::newRow("StatusBar1") << "StatusBar1"
                                << "Form1" << 15 << "";
}

void TestWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(int, fontPixels);
    QFETCH(QString, text);

    auto *w = form()->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->font().family(), QStringLiteral("微软雅黑"));
    QCOMPARE(w->font().pixelSize(), fontPixels);
    QVERIFY(!w->font().bold() && !w->font().italic());
    if (!text.isEmpty())
        QCOMPARE(w->property("text").toString(), text);
}

namespace {

// Where a control shows what it holds, in its parent's coordinates: a tab
// widget's frame may pass under the row below it, its page may not.
QRect shownRect(const QWidget *w)
{
    if (auto *tabs = qobject_cast<const QTabWidget *>(w); tabs && tabs->currentWidget()) {
        const QWidget *page = tabs->currentWidget();
        return QRect(page->mapTo(w->parentWidget(), QPoint(0, 0)), page->size());
    }
    return w->geometry();
}

QString describe(const QWidget *w)
{
    const QRect r = shownRect(w);
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(w->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

} // namespace

void TestWindow::controlsInsideAndApart()
{
    // Every page laid out as the reader would see it, then each control
    // must lie whole inside its parent and clear of its visible siblings.
    for (int page = 0; page < form()->PageControl1->count(); ++page) {
        form()->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        const QList<QWidget *> all = form()->findChildren<QWidget *>();
        int checked = 0;
        for (QWidget *w : all) {
            if (w->objectName().isEmpty() || !w->isVisible() || w->size().isEmpty() || !w->parentWidget()
                || w->isWindow())
                continue;
            if (w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QVERIFY2(w->parentWidget()->rect().contains(w->geometry()),
                     qPrintable(describe(w) + QStringLiteral(" outside ") + describe(w->parentWidget())));
            for (QWidget *other : all) {
                if (other == w || other->parentWidget() != w->parentWidget() || !other->isVisible()
                    || other->objectName().isEmpty() || other->objectName().startsWith(QLatin1String("qt_"))
                    || other->isWindow())
                    continue;
                QVERIFY2(!shownRect(w).intersects(shownRect(other)),
                         qPrintable(describe(w) + QStringLiteral(" overlaps ") + describe(other)));
            }
            ++checked;
        }
        QVERIFY(checked >= 8);
    }
}

void TestWindow::readingOrder()
{
    // What the reader meets, in order: the pages above one row of links and
    // buttons, the status bar below; left to right along the row.
    auto left = [](QWidget *a, QWidget *b) { return shownRect(a).right() < shownRect(b).left(); };
    auto above = [](QWidget *a, QWidget *b) { return shownRect(a).bottom() < shownRect(b).top(); };
    QList<QWidget *> row;
    for (QWidget *w : {static_cast<QWidget *>(form()->Label1), static_cast<QWidget *>(form()->Label3),
                       static_cast<QWidget *>(form()->Edit_SoftVer), static_cast<QWidget *>(form()->Button2),
                       static_cast<QWidget *>(form()->Button1)})
        if (w->isVisibleTo(form()))
            row << w;
    QVERIFY(row.size() >= 4);
    for (int page = 0; page < form()->PageControl1->count(); ++page) {
        form()->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        for (qsizetype i = 0; i < row.size(); ++i) {
            QVERIFY2(above(form()->PageControl1, row[i]), qPrintable(describe(row[i])));
            QVERIFY2(above(row[i], form()->StatusBar1), qPrintable(describe(row[i])));
            if (i > 0)
                QVERIFY2(left(row[i - 1], row[i]),
                         qPrintable(describe(row[i - 1]) + u' ' + describe(row[i])));
        }
    }
    // The contents list beside the reading pane, left to right, the same height.
    form()->PageControl1->setCurrentWidget(form()->TabSheet1);
    QVERIFY(form()->ListBox1->geometry().right() < form()->Memo1->geometry().left());
    QCOMPARE(form()->ListBox1->geometry().top(), form()->Memo1->geometry().top());
    QCOMPARE(form()->ListBox1->height(), form()->Memo1->height());
    // The About page reads top to bottom: site, search note, keys, versions.
    form()->PageControl1->setCurrentWidget(form()->TabSheet2);
    QApplication::processEvents();
    QVERIFY(above(form()->Label2, form()->Label4));
    QVERIFY(above(form()->Label4, form()->Label5));
    QVERIFY(above(form()->Label5, form()->Label6));
}

void TestWindow::textsFit()
{
    // Fixed geometry leaves no room to grow: every caption must fit its control.
    // Run with each font set-up, the face it is meant to give.
    if (qEnvironmentVariableIsSet("VELMORA_EXPECT_FACE"))
        QCOMPARE(QFontInfo(form()->Label5->font()).family(), qEnvironmentVariable("VELMORA_EXPECT_FACE"));
    for (int page = 0; page < form()->PageControl1->count(); ++page) {
        form()->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
    }
    const QList<QWidget *> captioned = {form()->Label1,
                                        form()->Label2,
                                        form()->Label3,
                                        form()->Label4,
                                        form()->Button1,
                                        form()->Button2,
                                        form()->StatusBar1->panel()};
    // Width as laid out; height by the ink of the text, since tall CJK faces
    // have line boxes taller than the declared 19-21 pixel controls.
    for (QWidget *w : captioned) {
        const QString text = w->property("text").toString();
        const int ink = w->fontMetrics().tightBoundingRect(text).height();
        QVERIFY2(w->sizeHint().width() <= w->width() && ink <= w->height(),
                 qPrintable(QStringLiteral("%1 needs %2 wide, %3 high; has %4x%5")
                                .arg(w->objectName())
                                .arg(w->sizeHint().width())
                                .arg(ink)
                                .arg(w->width())
                                .arg(w->height())));
    }

    // The About page's wrapped texts, the key list among them, need no more
    // lines than their labels hold, in each script the window shows: a line
    // below a label's bottom is drawn under the next one, or not at all.
    QList<velmora::Script> scripts{velmora::Script::Simplified};
    if (velmora::traditionalDisplayAvailable())
        scripts << velmora::Script::Taiwan << velmora::Script::HongKong;
    form()->PageControl1->setCurrentWidget(form()->TabSheet2);
    for (velmora::Script script : scripts) {
        QVERIFY(form()->showScript(script));
        QApplication::processEvents();
        for (QLabel *label : std::initializer_list<QLabel *>{form()->Label5, form()->Label6}) {
            const int needed = label->heightForWidth(label->width());
            QVERIFY2(needed <= label->height(),
                     qPrintable(QStringLiteral("%1 in script %2 (%3) needs %4 of %5 pixels")
                                    .arg(label->objectName())
                                    .arg(int(script))
                                    .arg(QFontInfo(label->font()).family())
                                    .arg(needed)
                                    .arg(label->height())));
            QVERIFY(label->geometry().bottom() < form()->TabSheet2->height());
        }
        QVERIFY(form()->Label5->geometry().bottom() < form()->Label6->geometry().top());
    }
    QVERIFY(form()->showScript(velmora::Script::Simplified));

    // Every contents row fits beside the list's scroll bar.
    auto *list = form()->ListBox1;
    for (int row = 0; row < list->count(); ++row) {
        const QString text = list->item(row)->text();
        const int needed = list->fontMetrics().horizontalAdvance(text);
        QVERIFY2(needed <= list->viewport()->width() - 6,
                 qPrintable(QStringLiteral("row %1 needs %2 of %3")
                                .arg(text)
                                .arg(needed)
                                .arg(list->viewport()->width())));
    }
}

void TestWindow::windowFrame()
{
    QCOMPARE(form()->windowTitle(), QStringLiteral("Velmora1.0.20131129"));
    QCOMPARE(form()->size(), QSize(761, 598));
    QCOMPARE(TForm1::designSize(), form()->size());
    QCOMPARE(form()->minimumSize(), QSize(761, 598));
    QCOMPARE(form()->maximumSize(), QSize(761, 598));
    const Qt::WindowFlags flags = form()->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QCOMPARE(velmora::ProductTag, QStringLiteral("VelmoraTome"));
    // Set just after the first frame.
    QTRY_VERIFY(!form()->windowIcon().isNull());

    // Three pages in their order, the first shown.
    auto *pages = form()->PageControl1;
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->widget(0)->objectName(), QStringLiteral("TabSheet1"));
    QCOMPARE(pages->widget(1)->objectName(), QStringLiteral("TabSheet3"));
    QCOMPARE(pages->widget(2)->objectName(), QStringLiteral("TabSheet2"));
    QCOMPARE(pages->tabText(0), QStringLiteral("目录/内容"));
    QCOMPARE(pages->tabText(1), QStringLiteral("人体排毒时间表"));
    QCOMPARE(pages->tabText(2), QStringLiteral("关于"));
    QCOMPARE(pages->currentIndex(), 0);

    // The status text spans the width although its panel is declared narrow.
    auto *status = form()->StatusBar1;
    QCOMPARE(status->panelText(), QStringLiteral("本软件完全免费,所有信息收集互联网版权归原作者所有"));
    QCOMPARE(status->panelWidth(), 50);
    QVERIFY2(status->panel()->width() > 700, qPrintable(QString::number(status->panel()->width())));
    QVERIFY(!status->isSizeGripEnabled());

    QCOMPARE(form()->ListBox1->count(), 101);
    QCOMPARE(form()->ListBox1->itemIndex(), -1);
    QCOMPARE(form()->ListBox1->visualItemRect(form()->ListBox1->item(0)).height(), 20);
    QCOMPARE(form()->Label1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(form()->Label3->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(form()->Label1->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0xFF));
    QCOMPARE(form()->Label3->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
    QCOMPARE(form()->Label4->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
    QVERIFY(form()->Memo1->verticalScrollBar()->isVisible());
    QVERIFY(form()->Memo1->lineWrapMode() == QPlainTextEdit::WidgetWidth);
    QVERIFY(!form()->Memo1->isReadOnly() && !form()->Memo2->isReadOnly());
}

// The timetable's text is there from the start, but shaped only once its
// page is shown; then it scrolls and keeps its caret in view as any pane.
void TestWindow::timetableLaidOutWhenShown()
{
    auto *pane = qobject_cast<velmora::LazyPane *>(form()->Memo2);
    QVERIFY(pane);
    QVERIFY(!pane->isVisible());
    QVERIFY(!pane->laidOut());
    QCOMPARE(pane->document()->firstBlock().text(), QStringLiteral("人体排毒时间表"));
    QCOMPARE(pane->document()->firstBlock().layout()->lineCount(), 0);

    form()->PageControl1->setCurrentWidget(form()->TabSheet3);
    QTRY_VERIFY(pane->isVisible());
    QVERIFY(pane->laidOut());
    QTest::qWait(50);
    QVERIFY(pane->document()->firstBlock().layout()->lineCount() > 0);
    QVERIFY(pane->verticalScrollBar()->maximum() > 0);
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(pane->textCursor().position(), pane->document()->characterCount() - 1);
    QVERIFY(pane->verticalScrollBar()->value() > 0);
    QVERIFY(pane->viewport()->rect().contains(pane->cursorRect()));
}

void TestWindow::initialTexts()
{
    const QStringList intro = paneText(form()->Memo1).split(u'\n');
    QCOMPARE(intro.size(), 10);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(intro[i].size(), 27);
    QCOMPARE(intro[8].size(), 15);
    QCOMPARE(intro[9], QStringLiteral(" "));

    const QStringList table = paneText(form()->Memo2).split(u'\n');
    QCOMPARE(table.size(), 59);
    QCOMPARE(table[0], QStringLiteral("人体排毒时间表"));
    QCOMPARE(table[1], QString());
    const QStringList slotLines = {"早上9:00-11:00", "11:00-13:00", "13:00-15:00", "15:00-17:00",
                                   "17:00-19:00",    "19:00-21:00", "21:00-23:00", "23:00-1:00",
                                   "1:00-3:00",      "3:00-5:00",   "5:00-7:00",   "7:00-9:00"};
    qsizetype at = 2;
    for (const QString &slotLine : slotLines) {
        QCOMPARE(table[at], QStringLiteral("\u3000\u3000") + slotLine);
        QCOMPARE(table[at + 1], QString());
        QVERIFY(table[at + 2].startsWith(QStringLiteral("\u3000\u3000")));
        // The block runs to the empty line before the next slot line.
        at += 3;
        while (at < table.size()
               && !(table[at].isEmpty() && at + 1 < table.size() && slotLines.contains(table[at + 1].mid(2))))
            QVERIFY(table[at++].size() <= 48);
        ++at;
    }
    QCOMPARE(at, table.size() + 1);
    QVERIFY(!table.last().isEmpty());
}

void TestWindow::focusStartsOnExit()
{
    form()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form()));
    QTRY_COMPARE(QApplication::focusWidget(), form()->Button1);
}

void TestWindow::exitKeysRightAfterStart_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestWindow::exitKeysRightAfterStart()
{
    QFETCH(int, key);
    form()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form()));
    QTRY_COMPARE(QApplication::focusWidget(), form()->Button1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(!form()->isVisible());
}

void TestWindow::clickSelectsEntry_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("row 1") << 0;
    QTest::newRow("row 9") << 8;
    QTest::newRow("row 101") << 100;
}

void TestWindow::clickSelectsEntry()
{
    QFETCH(int, row);
    // Start scrolled down, so that showing the text from its first line is seen.
    form()->Memo1->setPlainText(velmora::loadEntryText(97));
    form()->Memo1->verticalScrollBar()->setValue(form()->Memo1->verticalScrollBar()->maximum());
    clickRow(row);
    QCOMPARE(form()->ListBox1->itemIndex(), row);
    QCOMPARE(paneText(form()->Memo1), asShown(velmora::loadEntryText(row)));
    QCOMPARE(form()->Memo1->verticalScrollBar()->value(), 0);
}

void TestWindow::keysSelectEntry_data()
{
    QTest::addColumn<int>("start"); // -1: nothing selected yet
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::newRow("Down with nothing selected") << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("Down to row 9") << 7 << int(Qt::Key_Down) << 8;
    QTest::newRow("Up to row 1") << 1 << int(Qt::Key_Up) << 0;
    QTest::newRow("End to row 101") << 3 << int(Qt::Key_End) << 100;
    QTest::newRow("Down to row 101") << 99 << int(Qt::Key_Down) << 100;
}

void TestWindow::keysSelectEntry()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, row);
    auto *list = form()->ListBox1;
    if (start >= 0)
        clickRow(start);
    list->setFocus();
    QSignalSpy clicks(list, &velmora::ListBox::click);
    QTest::keyClick(list, Qt::Key(key));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(list->itemIndex(), row);
    QCOMPARE(paneText(form()->Memo1), asShown(velmora::loadEntryText(row)));
}

void TestWindow::clickOnSelectedRowRereadsOnce()
{
    auto *list = form()->ListBox1;
    QSignalSpy clicks(list, &velmora::ListBox::click);
    clickRow(8);
    QCOMPARE(clicks.size(), 1);

    // The user's edits go when the row is chosen again.
    form()->Memo1->setPlainText(QStringLiteral("edited by the reader"));
    clickRow(8);
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(paneText(form()->Memo1), asShown(velmora::loadEntryText(8)));

    // Ctrl+click keeps the row chosen.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(8)).center());
    QCOMPARE(list->itemIndex(), 8);
}

void TestWindow::missingEntryShowsErrorBox()
{
    auto *list = form()->ListBox1;
    clickRow(8);
    const QString before = paneText(form()->Memo1);
    list->addItem(QStringLiteral("没有正文的一行"));

    BoxSeen seen;
    answerNextBox(&seen);
    clickRow(101);
    QCOMPARE(seen.text, QStringLiteral("Resource Resource_102 not found."));
    QCOMPARE(seen.title, QStringLiteral("Velmora"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons.size(), 1);
    QVERIFY(seen.modal);

    QCOMPARE(paneText(form()->Memo1), before);
    QCOMPARE(list->itemIndex(), 101);
    QVERIFY(form()->isVisible());

    // The program goes on: the next row reads as before.
    clickRow(0);
    QCOMPARE(paneText(form()->Memo1), asShown(velmora::loadEntryText(0)));
}

void TestWindow::links_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::newRow("software update") << "Button2"
                                     << "/?qq=";
    QTest::newRow("排毒养生品") << "Label1"
                                << "/Links/Go.asp?ID=MTM&qq=";
    QTest::newRow("排毒养颜品") << "Label3"
                                << "/Links/Go.asp?ID=MTQ&qq=";
}

void TestWindow::links()
{
    QFETCH(QString, control);
    QFETCH(QString, pathAndQuery);
    auto *w = form()->findChild<QWidget *>(control);
    QVERIFY(w);
    const QString base =
        QStringLiteral("http://" VELMORA_HOST) + pathAndQuery + QStringLiteral("VelmoraTome");

    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    form()->Edit_SoftVer->setText(QStringLiteral("2.0.20261216"));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());

    QCOMPARE(m_urls.opened.size(), 3);
    QCOMPARE(m_urls.opened[0].toString(QUrl::FullyEncoded), base + QStringLiteral("1.0.20131129"));
    QCOMPARE(m_urls.opened[1], m_urls.opened[0]);
    QCOMPARE(m_urls.opened[2].toString(QUrl::FullyEncoded), base + QStringLiteral("2.0.20261216"));
}

void TestWindow::skinRestylesNamedKindsOnly()
{
    auto *skin = form()->SkinData1;
    QVERIFY(skin->active());
    QVERIFY(!skin->isVisible());
    QCOMPARE(skin->disableTag(), 99);
    // One style sheet, the window's: the controls keep none of their own.
    QVERIFY(form()->styleSheet().contains(QStringLiteral("#Form1 {")));
    QVERIFY(!form()->styleSheet().contains(QStringLiteral("$form")));
    QVERIFY(form()->Button1->styleSheet().isEmpty());
    const auto kind = [](const QWidget *w) {
        return w->property(velmora::SkinData::kindProperty).toString();
    };
    QCOMPARE(kind(form()), QStringLiteral("form"));
    QCOMPARE(kind(form()->Button2), QStringLiteral("xcButton"));
    QCOMPARE(kind(form()->Memo1), QStringLiteral("xcEdit"));
    QCOMPARE(kind(form()->Memo1->verticalScrollBar()), QStringLiteral("xcScrollbar"));
    QCOMPARE(kind(form()->PageControl1), QStringLiteral("xcTab"));
    // Lists and labels are not among the kinds the skin is told to restyle.
    QVERIFY(kind(form()->ListBox1).isEmpty());
    QVERIFY(kind(form()->Label1).isEmpty());

    // The skin's button border, on the left edge of a button without focus.
    const auto edge = [](QWidget *w) {
        const QImage image = w->grab().toImage();
        return image.pixelColor(0, image.height() / 2);
    };
    QCOMPARE(edge(form()->Button2), QColor(0x5f, 0x9e, 0x7f));

    // A control tagged with the disable tag keeps its own look.
    form()->Button2->setProperty("tag", 99);
    skin->apply();
    QVERIFY(kind(form()->Button2).isEmpty());
    QCOMPARE(kind(form()->Button1), QStringLiteral("xcButton"));
    QVERIFY(edge(form()->Button2) != QColor(0x5f, 0x9e, 0x7f));

    skin->setActive(false);
    QVERIFY(kind(form()->Button1).isEmpty());
    QVERIFY(!form()->styleSheet().contains(QStringLiteral("velmoraSkin")));
    QVERIFY(form()->styleSheet().contains(QStringLiteral("#Form1 {")));
}

void TestWindow::hiddenEditNeverTakesFocus()
{
    form()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form()));
    QVERIFY(!form()->Edit_SoftVer->isVisible());
    QSet<QWidget *> reached;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
        QVERIFY(QApplication::focusWidget() != form()->Edit_SoftVer);
    }
    QVERIFY(reached.contains(form()->ListBox1));
    QVERIFY(reached.contains(form()->Button2));
}

void TestWindow::faceSubstitutes_data()
{
    using Families = QList<QStringList>;
    QTest::addColumn<Families>("installed");
    QTest::addColumn<QStringList>("substitutes");
    const QStringList all = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC",
                             "WenQuanYi Zen Hei", "Noto Sans SC"};
    QTest::newRow("installed under its own name")
        << Families{{"Arial"}, {"微软雅黑", "Microsoft YaHei"}, {"WenQuanYi Micro Hei"}} << QStringList();
    QTest::newRow("listed by its English name")
        << Families{{"Microsoft YaHei"}, {"SimSun"}, {"Noto Sans CJK SC"}} << QStringList{"Microsoft YaHei"};
    QTest::newRow("both Debian faces, WenQuanYi first")
        << Families{{"Noto Sans CJK SC"}, {"DejaVu Sans"}, {"WenQuanYi Micro Hei"}}
        << QStringList{"WenQuanYi Micro Hei", "Noto Sans CJK SC"};
    QTest::newRow("Noto alone") << Families{{"Noto Sans CJK SC"}} << QStringList{"Noto Sans CJK SC"};
    QTest::newRow("no CJK face at all") << Families{{"DejaVu Sans"}} << all;
    QTest::newRow("YaHei UI is another face") << Families{{"Microsoft YaHei UI"}} << all;
    // A Chinese locale lists faces by their Chinese names.
    QTest::newRow("WenQuanYi listed in Chinese")
        << Families{{"DejaVu Sans"}, {"文泉驿微米黑", "WenQuanYi Micro Hei", "文泉驛微米黑"}}
        << QStringList{"文泉驿微米黑"};
    QTest::newRow("WenQuanYi in Traditional, Noto in English")
        << Families{{"Noto Sans CJK SC"}, {"文泉驛微米黑", "WenQuanYi Micro Hei"}}
        << QStringList{"文泉驛微米黑", "Noto Sans CJK SC"};
    QTest::newRow("YaHei listed in English, carrying its Chinese name")
        << Families{{"Microsoft YaHei", "微软雅黑"}} << QStringList{"Microsoft YaHei"};
    QTest::newRow("a Chinese name alone is no match") << Families{{"文泉驿正黑"}} << all;
}

void TestWindow::faceSubstitutes()
{
    QFETCH(QList<QStringList>, installed);
    QFETCH(QStringList, substitutes);
    QCOMPARE(Application::faceSubstitutes(installed), substitutes);
}

void TestWindow::familyNamesFromTheFace()
{
    // The CJK face every build installs carries its English name and the
    // Simplified and Traditional Chinese ones.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    QStringList names = Application::familyNames(raw.fontTable("name"));
    QVERIFY2(names.contains(QStringLiteral("WenQuanYi Micro Hei")), qPrintable(names.join(u',')));
    QVERIFY2(names.contains(QStringLiteral("文泉驿微米黑")), qPrintable(names.join(u',')));
    QVERIFY2(names.contains(QStringLiteral("文泉驛微米黑")), qPrintable(names.join(u',')));
    QCOMPARE(names.removeDuplicates(), 0);
}

void TestWindow::familyNamesOfDamagedTables_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << QByteArray::fromHex("000000010012");
    // One record whose string runs past the table's end.
    QTest::newRow("string past the end") << QByteArray::fromHex("0000000100120003000104090001004000000041");
    QTest::newRow("more records than bytes") << QByteArray::fromHex("0000ffff0012");
}

void TestWindow::familyNamesOfDamagedTables()
{
    QFETCH(QByteArray, table);
    QCOMPARE(Application::familyNames(table), QStringList());
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
