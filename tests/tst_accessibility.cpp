// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"
#include "crossreferencelinks.h"
#include "findbar.h"
#include "formfixture.h"
#include "listbox.h"
#include "navigator.h"
#include "searchpopup.h"
#include "urlrecorder.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

using velmora::Application;
using velmora::ListBox;
using velmora::SearchPopup;

namespace {

// Every interface below the window, depth first.
void collect(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out)
{
    out.append(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *child = iface->child(i))
            collect(child, out);
}

// Counts the times a widget is shown: each is an ObjectShow event for a
// screen reader. (The offscreen platform has no accessibility bridge, so Qt
// sends no accessibility events here; the Orca run hears the real ones.)
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget *w) { w->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void linkLabelsAreLinks();
    void keyboardAlone();
    void windowIsAFrameNamedByItsTitle();
    void pagesAreNamedAsTheirTabs();
    void statusMessagesAreAnnounced();
    void headingRowsAreNamedWithoutTheirMark_data();
    void headingRowsAreNamedWithoutTheirMark();
    void listAnnouncesRowsOnlyWithFocus();
    void popupsArePartsOfTheWindow();
    void searchResultsAreNamedForListening();
    void followedLinkIsAnnouncedWhereTheFocusIs();

private:
    UrlRecorder m_urls;
};

void TestAccessibility::initTestCase()
{
    formfixture::startUp();
}

void TestAccessibility::init()
{
    QVERIFY(formfixture::create(true, formfixture::StartScript::Simplified));
    m_urls.opened.clear();
}

void TestAccessibility::cleanup()
{
    formfixture::destroy();
}

void TestAccessibility::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::newRow("PageControl1") << "PageControl1" << int(QAccessible::Client);
    QTest::newRow("ListBox1") << "ListBox1" << int(QAccessible::List);
    QTest::newRow("Memo1") << "Memo1" << int(QAccessible::EditableText);
    QTest::newRow("Memo2") << "Memo2" << int(QAccessible::EditableText);
    QTest::newRow("GroupBox1") << "GroupBox1" << int(QAccessible::Grouping);
    QTest::newRow("Label2") << "Label2" << int(QAccessible::StaticText);
    QTest::newRow("Label4") << "Label4" << int(QAccessible::StaticText);
    QTest::newRow("Label1") << "Label1" << int(QAccessible::Link);
    QTest::newRow("Label3") << "Label3" << int(QAccessible::Link);
    QTest::newRow("Button1") << "Button1" << int(QAccessible::Button);
    QTest::newRow("Button2") << "Button2" << int(QAccessible::Button);
    QTest::newRow("StatusBar1") << "StatusBar1" << int(QAccessible::StatusBar);
}

void TestAccessibility::everyControlIsNamed()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    // Walk the tree the way a screen reader does, from the window down.
    for (int page = 0; page < Form1->PageControl1->count(); ++page) {
        Form1->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        QList<QAccessibleInterface *> all;
        collect(QAccessible::queryAccessibleInterface(Form1), all);
        for (QAccessibleInterface *iface : std::as_const(all)) {
            if (!iface->object() || iface->object()->objectName() != control)
                continue;
            if (control != u"PageControl1")
                QCOMPARE(int(iface->role()), role);
            QVERIFY2(!iface->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(control));
            return;
        }
    }
    QFAIL(qPrintable(control + QStringLiteral(" is not reachable in the accessibility tree")));
}

void TestAccessibility::linkLabelsAreLinks()
{
    for (QWidget *w : {static_cast<QWidget *>(Form1->Label1), static_cast<QWidget *>(Form1->Label3)}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Link);
        QVERIFY(iface->text(QAccessible::Description).contains(QStringLiteral("默认浏览器")));
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    QCOMPARE(m_urls.opened.size(), 2);
    QVERIFY(m_urls.opened[0].toString().contains(QStringLiteral("ID=MTM")));
    QVERIFY(m_urls.opened[1].toString().contains(QStringLiteral("ID=MTQ")));
}

void TestAccessibility::keyboardAlone()
{
    // From the exit button, Tab reaches every control that takes input, and
    // the keys do what a mouse would.
    QTRY_COMPARE(QApplication::focusWidget(), Form1->Button1);
    QList<QWidget *> order;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget());
    }
    const QList<QWidget *> expected = {Form1->Button2,  Form1->PageControl1->tabBar(),
                                       Form1->ListBox1, Form1->Memo1,
                                       Form1->Label1,   Form1->Label3,
                                       Form1->Button1,  Form1->Button2};
    QCOMPARE(order, expected);

    // The list by arrow keys.
    Form1->ListBox1->setFocus();
    QTest::keyClick(Form1->ListBox1, Qt::Key_Down);
    QTest::keyClick(Form1->ListBox1, Qt::Key_Down);
    QCOMPARE(Form1->ListBox1->itemIndex(), 1);
    QVERIFY(Form1->Memo1->toPlainText().startsWith(QStringLiteral("认识体内的毒素")));

    // The pages by arrow keys on the tab bar; the timetable pane then by Tab.
    Form1->PageControl1->tabBar()->setFocus();
    QTest::keyClick(Form1->PageControl1->tabBar(), Qt::Key_Right);
    QCOMPARE(Form1->PageControl1->currentIndex(), 1);
    QTest::keyClick(Form1->PageControl1->tabBar(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form1->Memo2);
    QTest::keyClick(Form1->PageControl1->tabBar(), Qt::Key_Right);

    // The link labels and the update button by Space and Enter.
    Form1->Label1->setFocus();
    QTest::keyClick(Form1->Label1, Qt::Key_Space);
    Form1->Label3->setFocus();
    QTest::keyClick(Form1->Label3, Qt::Key_Return);
    Form1->Button2->setFocus();
    QTest::keyClick(Form1->Button2, Qt::Key_Space);
    QCOMPARE(m_urls.opened.size(), 3);
    QVERIFY(m_urls.opened[2].toString().endsWith(QStringLiteral("/?qq=VelmoraTome1.0.20131129")));
}

void TestAccessibility::windowIsAFrameNamedByItsTitle()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(Form1);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), Form1->windowTitle());
    QVERIFY(window->state().active);
}

void TestAccessibility::pagesAreNamedAsTheirTabs()
{
    // A page command puts the focus inside the page: entering it, a screen
    // reader says the page's name, not an unnamed panel.
    QTabWidget *pages = Form1->PageControl1;
    QCOMPARE(pages->count(), 3);
    for (int i = 0; i < pages->count(); ++i) {
        QAccessibleInterface *page = QAccessible::queryAccessibleInterface(pages->widget(i));
        QVERIFY(page);
        QCOMPARE(page->text(QAccessible::Name), pages->tabText(i));
        QVERIFY(!pages->tabText(i).isEmpty());
    }
    // The stack holding them is named as the page shown.
    auto *stack = pages->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(stack);
    for (int i : {2, 1, 0}) {
        pages->setCurrentIndex(i);
        QCOMPARE(QAccessible::queryAccessibleInterface(stack)->text(QAccessible::Name), pages->tabText(i));
    }
}

void TestAccessibility::statusMessagesAreAnnounced()
{
    QLabel *label = Form1->StatusBar1->messageLabel();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(iface->role(), QAccessible::Notification);
    QCOMPARE(iface->parent()->role(), QAccessible::StatusBar);
    ShowCounter shows(label);
    // Two messages in one turn are heard once, as the second.
    Form1->StatusBar1->showMessage(QStringLiteral("第 1 处，共 3 处"));
    Form1->StatusBar1->showMessage(QStringLiteral("第 2 处，共 3 处"));
    QTRY_COMPARE(shows.shown, 2); // shown with the first, then once more for both
    QTest::qWait(50);
    QCOMPARE(shows.shown, 2);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("第 2 处，共 3 处"));
    QVERIFY(label->isVisible());
    QVERIFY(!Form1->StatusBar1->panel()->isVisible());
    // The next message is heard in turn.
    Form1->StatusBar1->showMessage(QStringLiteral("第 3 处，共 3 处"));
    QTRY_COMPARE(shows.shown, 3);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("第 3 处，共 3 处"));
    Form1->StatusBar1->clearMessage();
    QTRY_VERIFY(!label->isVisible());
    QVERIFY(Form1->StatusBar1->panel()->isVisible());
}

void TestAccessibility::headingRowsAreNamedWithoutTheirMark_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("first heading") << 0 << "用排毒缔造健康"
                                   << "第 1 章";
    QTest::newRow("an entry") << 1 << "认识体内的毒素"
                              << "";
    QTest::newRow("second heading") << 7 << "增强自身排毒功能"
                                    << "第 2 章";
}

void TestAccessibility::headingRowsAreNamedWithoutTheirMark()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(Form1->ListBox1);
    QAccessibleInterface *item = list->child(row);
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->text(QAccessible::Name), name);
    QCOMPARE(item->text(QAccessible::Description), description);
    // Shown as before, mark and all.
    QVERIFY(Form1->ListBox1->item(row)->text().endsWith(name));
}

void TestAccessibility::listAnnouncesRowsOnlyWithFocus()
{
    // With nothing chosen the focused list has no current row, so the first
    // Down is a move to row 1 that a screen reader announces.
    ListBox *list = Form1->ListBox1;
    QCOMPARE(list->itemIndex(), -1);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QVERIFY(!list->currentIndex().isValid());
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->itemIndex(), 0);
    QCOMPARE(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->itemIndex(), 1);
    // Back in the list, the chosen row stays current (and is announced).
    Form1->Memo1->setFocus();
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(list->currentRow(), 1);
}

void TestAccessibility::popupsArePartsOfTheWindow()
{
    // Not frames: Orca takes a frame for a window of its own and drops its events.
    Form1->openSearch();
    QAccessibleInterface *search = QAccessible::queryAccessibleInterface(Form1->searchPopup());
    QCOMPARE(search->role(), QAccessible::Grouping);
    QCOMPARE(search->text(QAccessible::Name), QStringLiteral("搜索全书"));
    QTRY_VERIFY(Form1->searchPopup()->field()->hasFocus());
    QTest::keyClick(Form1->searchPopup()->field(), Qt::Key_Escape);
    Form1->openFindBar();
    QAccessibleInterface *find = QAccessible::queryAccessibleInterface(Form1->findBarOf(Form1->Memo1));
    QCOMPARE(find->role(), QAccessible::ToolBar);
    QTRY_VERIFY(Form1->findBarOf(Form1->Memo1)->field()->hasFocus());
}

void TestAccessibility::searchResultsAreNamedForListening()
{
    Form1->openSearch();
    SearchPopup *popup = Form1->searchPopup();
    ShowCounter shows(popup->count());
    popup->field()->setText(QStringLiteral("高血压"));
    QListWidget *results = popup->results();
    QVERIFY(results->count() > 3);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(results);
    for (int row = 0; row < results->count(); ++row) {
        const QString name = list->child(row)->text(QAccessible::Name);
        const QString shown = results->item(row)->text();
        // Title, then snippet: no pinyin line, no hit brackets, no bullets.
        QVERIFY2(name.startsWith(shown.section(u'\n', 0, 0) + QStringLiteral("：")), qPrintable(name));
        QVERIFY2(name.contains(QStringLiteral("高血压")), qPrintable(name));
        for (const QChar c : {QChar(u'【'), QChar(u'】'), QChar(u'\n'), QChar(0x00B7)})
            QVERIFY2(!name.contains(c), qPrintable(name));
    }
    // The count is shown and announced.
    QAccessibleInterface *count = QAccessible::queryAccessibleInterface(popup->count());
    QCOMPARE(count->role(), QAccessible::Notification);
    int hits = 0;
    for (const auto &r : Form1->handbookSearch().find(QStringLiteral("高血压")))
        hits += r.textHits;
    QCOMPARE(count->text(QAccessible::Name),
             QStringLiteral("%1 条结果，共 %2 处").arg(results->count()).arg(hits));
    QVERIFY(popup->count()->isVisible());
    QCOMPARE(shows.shown, 1);
    popup->field()->setText(QStringLiteral("血压不存在的词"));
    QCOMPARE(shows.shown, 2);
    QVERIFY(count->text(QAccessible::Name).startsWith(QStringLiteral("没有找到")));
    // Enter goes straight to the pane, never by way of the exit button.
    popup->field()->setText(QStringLiteral("高血压"));
    QList<QWidget *> focused;
    const auto watch = connect(qApp, &QApplication::focusChanged, this,
                               [&](QWidget *, QWidget *now) { focused.append(now); });
    QTest::keyClick(popup->field(), Qt::Key_Return);
    disconnect(watch);
    QCOMPARE(focused, QList<QWidget *>{Form1->Memo1});
    QTRY_VERIFY(
        Form1->StatusBar1->currentMessage().startsWith(Form1->Memo1->document()->firstBlock().text()));
}

void TestAccessibility::followedLinkIsAnnouncedWhereTheFocusIs()
{
    // Entry 10 (肠道) refers to another entry.
    Form1->navigator()->showEntry(9);
    Form1->Memo1->setFocus();
    QTRY_VERIFY(Form1->Memo1->hasFocus());
    QTest::keyClick(Form1->Memo1, Qt::Key_Tab);
    const auto link = Form1->links()->selectedLink();
    QVERIFY(link);
    QVERIFY(Form1->StatusBar1->currentMessage().startsWith(QStringLiteral("链接：")));
    QTest::keyClick(Form1->Memo1, Qt::Key_Return);
    QCOMPARE(Form1->ListBox1->itemIndex(), link->entry - 1);
    QVERIFY(Form1->Memo1->hasFocus());
    const QString title = Form1->Memo1->document()->firstBlock().text().trimmed();
    QCOMPARE(Form1->StatusBar1->currentMessage(), title);
    // Named with the entry and the section it is in.
    QVERIFY2(
        Form1->Memo1->accessibleName().startsWith(QStringLiteral("正文：") + title + QStringLiteral("（第 ")),
        qPrintable(Form1->Memo1->accessibleName()));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
