// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crossreferencelinks.h"
#include "entryloader.h"
#include "findbar.h"
#include "formfixture.h"
#include "linkpreview.h"
#include "navigator.h"
#include "outline.h"
#include "paneplace.h"
#include "readercommands.h"
#include "searchpopup.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>

using velmora::LinkPreview;
using velmora::subHeadingsOf;

namespace {

// The sub-headings of an entry as its stored text has them: indented short
// lines without final punctuation, outside a heading entry.
QStringList storedSubHeadings(int row)
{
    const QStringList lines = velmora::loadEntryText(row).split(QStringLiteral("\r\n"));
    QStringList out;
    if (lines.value(0).startsWith(u'第'))
        return out;
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (!line.startsWith(QStringLiteral("\u3000\u3000")) || line.size() < 3 || line[2].isSpace()
            || line.mid(2).startsWith(QStringLiteral("· ")))
            continue;
        const QString rest = line.mid(2);
        if (rest.size() <= 14 && !rest.back().isPunct())
            out.append(rest);
    }
    return out;
}

int positionOf(const QPlainTextEdit *pane, const QString &text)
{
    return int(pane->toPlainText().indexOf(text));
}

QPoint pointOf(QPlainTextEdit *pane, int position)
{
    QTextCursor c(pane->document());
    c.setPosition(position);
    const QRect a = pane->cursorRect(c);
    c.setPosition(position + 1);
    const QRect b = pane->cursorRect(c);
    return QPoint((a.x() + b.x()) / 2, a.center().y());
}

// Whether a row of the list is wholly in its view.
bool rowInView(const QListWidget *list, int row)
{
    return list->viewport()->rect().contains(list->visualItemRect(list->item(row)));
}

} // namespace

class TestOutline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void subHeadings_data();
    void subHeadings();
    void headingKeysStepFromThePlace();
    void headingKeysAtTheEnds();
    void outlinePopupByKeys();
    void outlinePopupEscapeLeavesThePlace();
    void outlinePopupForScreenReaders();
    void outlineOnTheTimetable();
    void keyListNamesTheOutlineKeys();
    void summaries_data();
    void summaries();
    void previewOnHover();
    void previewOnTabAndEscape();
    void previewEscapeBeforeTheFindBar();
    void previewForScreenReaders();
    void previewInTheScriptShown();
    void contentsFollowTheEntry_data();
    void contentsFollowTheEntry();
    void paneNamedWithItsSection_data();
    void paneNamedWithItsSection();

private:
    QPlainTextEdit *pane() const { return Form1->Memo1; }
    void choose(int row) { Form1->ListBox1->setCurrentRow(row); }
    void scrollListAway(int row);
};

void TestOutline::initTestCase()
{
    formfixture::startUp();
}

void TestOutline::init()
{
    QVERIFY(formfixture::create(true, formfixture::StartScript::Simplified));
}

void TestOutline::cleanup()
{
    formfixture::destroy();
}

void TestOutline::subHeadings_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("contains");
    QTest::newRow("the longest entry") << 97 << "奶类";
    QTest::newRow("a sub-entry") << 9 << "肠道是怎样工作的";
    QTest::newRow("a heading entry lists entries, no sub-headings") << 7 << "";
}

void TestOutline::subHeadings()
{
    QFETCH(int, row);
    QFETCH(QString, contains);
    choose(row);
    QStringList found;
    for (const velmora::SubHeading &h : subHeadingsOf(pane()->document())) {
        found.append(h.text);
        // Each points at its line, indent and all.
        QCOMPARE(pane()->document()->findBlock(h.position).position(), h.position);
        QCOMPARE(pane()->document()->findBlock(h.position).text().trimmed(), h.text);
    }
    QCOMPARE(found, storedSubHeadings(row));
    if (contains.isEmpty())
        QVERIFY(found.isEmpty());
    else
        QVERIFY2(found.contains(contains), qPrintable(found.join(u',')));
}

// Alt+Down goes on from the first line in view when the caret is not in
// view, and from the caret when it is; the sub-heading comes to the top.
void TestOutline::headingKeysStepFromThePlace()
{
    choose(97);
    pane()->setFocus();
    QTRY_VERIFY(pane()->hasFocus());
    pane()->moveCursor(QTextCursor::Start);
    const QList<velmora::SubHeading> headings = subHeadingsOf(pane()->document());
    QVERIFY(headings.size() > 6);

    QTest::keyClick(pane(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(pane()->textCursor().position(), headings[0].position);
    QCOMPARE(velmora::topPosition(pane()), headings[0].position);
    QVERIFY(Form1->StatusBar1->currentMessage().contains(headings[0].text));
    QTest::keyClick(pane(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(pane()->textCursor().position(), headings[1].position);
    QTest::keyClick(pane(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(pane()->textCursor().position(), headings[0].position);
    QCOMPARE(velmora::topPosition(pane()), headings[0].position);

    // Scrolled by the wheel to the middle, caret left at the start: the next
    // sub-heading is the one after the reader's line, not the text's first.
    pane()->moveCursor(QTextCursor::Start);
    const int middle = headings[5].position + 2;
    velmora::scrollToTop(pane(), middle);
    QVERIFY(!pane()->viewport()->rect().intersects(pane()->cursorRect()));
    QTest::keyClick(pane(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(pane()->textCursor().position(), headings[6].position);
    // Inside a paragraph, back goes to the sub-heading it comes under.
    QTextCursor inside(pane()->document());
    inside.setPosition(headings[6].position + headings[6].text.size() + 10);
    pane()->setTextCursor(inside);
    QTest::keyClick(pane(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(pane()->textCursor().position(), headings[6].position);
    QCOMPARE(QApplication::focusWidget(), pane());
}

void TestOutline::headingKeysAtTheEnds()
{
    choose(9);
    pane()->setFocus();
    pane()->moveCursor(QTextCursor::End);
    const int end = pane()->textCursor().position();
    QTest::keyClick(pane(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(pane()->textCursor().position(), end);
    QCOMPARE(Form1->StatusBar1->currentMessage(), QStringLiteral("后面没有小标题了"));
    pane()->moveCursor(QTextCursor::Start);
    QTest::keyClick(pane(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(pane()->textCursor().position(), 0);
    QCOMPARE(Form1->StatusBar1->currentMessage(), QStringLiteral("前面没有小标题了"));
    // A heading entry has none to go to, and no list to show.
    choose(7);
    pane()->setFocus();
    QTest::keyClick(pane(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(Form1->StatusBar1->currentMessage(), QStringLiteral("本条没有小标题"));
    QTest::keyClick(pane(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!Form1->outline()->isVisible());
    QCOMPARE(Form1->StatusBar1->currentMessage(), QStringLiteral("本条没有小标题"));
    // Nothing to step through on the About page.
    Form1->commands()->pages[2]->trigger();
    QVERIFY(!Form1->commands()->nextHeading->isEnabled());
    QVERIFY(!Form1->commands()->outline->isEnabled());
}

// How a reader finds 奶类 in the longest entry: Ctrl+L, the arrows, Enter.
void TestOutline::outlinePopupByKeys()
{
    choose(97);
    pane()->setFocus();
    QTRY_VERIFY(pane()->hasFocus());
    pane()->moveCursor(QTextCursor::Start);
    const QList<velmora::SubHeading> headings = subHeadingsOf(pane()->document());
    QTest::keyClick(pane(), Qt::Key_L, Qt::ControlModifier);
    velmora::EntryOutline *outline = Form1->outline();
    QVERIFY(outline->isVisible());
    QListWidget *list = outline->list();
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->count(), headings.size());
    QCOMPARE(list->currentRow(), 0);
    // Over the pane, inside the window.
    QVERIFY(QRect(pane()->mapTo(Form1, QPoint(0, 0)), pane()->size()).contains(outline->geometry()));

    int milk = -1;
    for (int i = 0; i < headings.size(); ++i)
        if (headings[i].text == QStringLiteral("奶类"))
            milk = i;
    QVERIFY(milk > 0);
    for (int i = 0; i < milk; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(rowInView(list, milk));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!outline->isVisible());
    QCOMPARE(QApplication::focusWidget(), pane());
    QCOMPARE(pane()->textCursor().position(), headings[milk].position);
    QCOMPARE(velmora::topPosition(pane()), headings[milk].position);

    // Open again from there: the sub-heading the reader is under is chosen.
    QTextCursor further(pane()->document());
    further.setPosition(headings[milk].position + 20);
    pane()->setTextCursor(further);
    QTest::keyClick(pane(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(list->currentRow(), milk);
    // A click chooses too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(milk + 1)).center());
    QVERIFY(!outline->isVisible());
    QCOMPARE(pane()->textCursor().position(), headings[milk + 1].position);
}

void TestOutline::outlinePopupEscapeLeavesThePlace()
{
    choose(9);
    pane()->setFocus();
    QTRY_VERIFY(pane()->hasFocus());
    const int at = positionOf(pane(), QStringLiteral("肠道分为"));
    QTextCursor c(pane()->document());
    c.setPosition(at);
    pane()->setTextCursor(c);
    const int top = velmora::topPosition(pane());
    Form1->commands()->outline->trigger();
    QVERIFY(Form1->outline()->isVisible());
    QTest::keyClick(Form1->outline()->list(), Qt::Key_Down);
    QTest::keyClick(Form1->outline()->list(), Qt::Key_Escape);
    QVERIFY(!Form1->outline()->isVisible());
    QCOMPARE(QApplication::focusWidget(), pane());
    QCOMPARE(pane()->textCursor().position(), at);
    QCOMPARE(velmora::topPosition(pane()), top);
    // The focus going elsewhere closes it too.
    Form1->commands()->outline->trigger();
    QVERIFY(Form1->outline()->isVisible());
    Form1->ListBox1->setFocus();
    QTRY_VERIFY(!Form1->outline()->isVisible());
}

void TestOutline::outlinePopupForScreenReaders()
{
    choose(9);
    pane()->setFocus();
    Form1->commands()->outline->trigger();
    QListWidget *list = Form1->outline()->list();
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(Form1->outline());
    QCOMPARE(panel->role(), QAccessible::Grouping);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("本条小标题"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(iface->role(), QAccessible::List);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("小标题列表"));
    // The entry and how many, said with the list.
    QVERIFY(iface->text(QAccessible::Description).startsWith(QStringLiteral("肠道：")));
    QVERIFY(iface->text(QAccessible::Description).contains(QString::number(list->count())));
    const QStringList expected = storedSubHeadings(9);
    QCOMPARE(iface->childCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QAccessibleInterface *item = iface->child(i);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), expected[i]);
    }
}

// The timetable's slot lines are its sub-headings: the same keys walk them.
void TestOutline::outlineOnTheTimetable()
{
    Form1->commands()->pages[1]->trigger();
    Form1->Memo2->setFocus();
    Form1->Memo2->moveCursor(QTextCursor::Start);
    Form1->commands()->nextHeading->trigger();
    QCOMPARE(Form1->Memo2->textCursor().block().text(), QStringLiteral("　　早上9:00-11:00"));
    Form1->commands()->outline->trigger();
    QCOMPARE(Form1->outline()->list()->count(), 12);
    QCOMPARE(Form1->outline()->list()->currentRow(), 0);
}

void TestOutline::keyListNamesTheOutlineKeys()
{
    const velmora::ReaderCommands *c = Form1->commands();
    for (const QAction *a : {c->nextHeading, c->previousHeading, c->outline}) {
        QVERIFY(!a->shortcut().isEmpty());
        QVERIFY2(Form1->Label5->text().contains(a->shortcut().toString(QKeySequence::NativeText)),
                 qPrintable(a->text()));
    }
    // No key of theirs is taken by another command.
    for (const QAction *a : Form1->actions())
        for (const QAction *b : {c->nextHeading, c->previousHeading, c->outline})
            if (a != b)
                for (const QKeySequence &k : a->shortcuts())
                    QVERIFY2(!b->shortcuts().contains(k), qPrintable(k.toString()));
}

void TestOutline::summaries_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("firstPoint");
    QTest::newRow("five key points") << 8 << "皮肤" << 5 << "温和清洁：";
    QTest::newRow("four") << 68 << "晒太阳要适度" << 4 << "春秋季";
    QTest::newRow("more than shown") << 80 << "" << int(LinkPreview::MostPoints) << "";
    QTest::newRow("a heading entry: its list") << 7 << "第二章增强自身排毒功能" << 0 << "皮肤、肠道、肝脏";
}

void TestOutline::summaries()
{
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(int, points);
    QFETCH(QString, firstPoint);
    const QString text = velmora::loadEntryText(row);
    const LinkPreview::Summary s = LinkPreview::summarise(text);
    QCOMPARE(s.title, text.left(text.indexOf(u'\r')).trimmed());
    if (!title.isEmpty())
        QCOMPARE(s.title, title);
    QCOMPARE(s.points.size(), points);
    if (points > 0) {
        // The points are the first lines with a bullet, word for word.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        const int first = int(lines.indexOf(QStringLiteral("\u3000\u3000· ") + s.points[0]));
        QVERIFY(first > 0);
        for (int i = 0; i < points; ++i)
            QCOMPARE(QStringLiteral("\u3000\u3000· ") + s.points[i], lines[first + i]);
        QVERIFY(s.points[0].startsWith(firstPoint));
    } else {
        QVERIFY2(s.lead.startsWith(firstPoint), qPrintable(s.lead));
    }
}

void TestOutline::previewOnHover()
{
    choose(8); // 皮肤 refers to 《晒太阳要适度》
    const int at = positionOf(pane(), QStringLiteral("晒太阳要适度"));
    QTextCursor c(pane()->document());
    c.setPosition(at);
    pane()->setTextCursor(c);
    pane()->ensureCursorVisible();
    LinkPreview *preview = Form1->linkPreview();
    QTest::mouseMove(pane()->viewport(), pointOf(pane(), at + 2));
    QVERIFY(!preview->isVisible()); // not at once
    QTRY_VERIFY(preview->isVisible());
    QVERIFY(preview->shownLink());
    QCOMPARE(preview->shownLink()->entry, 69);
    const auto plain = [](const QLabel *label) {
        return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    };
    const QString shownText = plain(preview->findChildren<QLabel *>().at(0)) + u'\n'
        + plain(preview->findChildren<QLabel *>().at(1));
    QVERIFY2(shownText.startsWith(QStringLiteral("晒太阳要适度")), qPrintable(shownText));
    QVERIFY2(shownText.contains(QStringLiteral("春秋季")), qPrintable(shownText));
    // Near the link, not over it, within the window.
    const QRect link(pane()->viewport()->mapTo(Form1, pointOf(pane(), at)), QSize(1, 1));
    QVERIFY(!preview->geometry().contains(link.topLeft()));
    QVERIFY(qAbs(preview->geometry().top() - link.top()) < 80
            || qAbs(preview->geometry().bottom() - link.top()) < 80);
    QVERIFY(Form1->rect().contains(preview->geometry()));
    // Away from the link it goes, and the pane's text and place stay.
    const QString text = pane()->toPlainText();
    QTest::mouseMove(pane()->viewport(), pointOf(pane(), at - 6));
    QTRY_VERIFY(!preview->isVisible());
    QCOMPARE(pane()->toPlainText(), text);
    QCOMPARE(Form1->ListBox1->itemIndex(), 8);
}

// With the find bar open, Esc first closes the preview in front of it, then the bar.
void TestOutline::previewEscapeBeforeTheFindBar()
{
    choose(8);
    pane()->setFocus();
    QTRY_VERIFY(pane()->hasFocus());
    QTest::keyClick(pane(), Qt::Key_F, Qt::ControlModifier);
    velmora::FindBar *bar = Form1->findBarOf(pane());
    QVERIFY(bar && bar->isOpen());
    pane()->setFocus();
    pane()->moveCursor(QTextCursor::Start);
    LinkPreview *preview = Form1->linkPreview();
    QTest::keyClick(pane(), Qt::Key_Tab);
    QTRY_VERIFY(preview->isVisible());
    QTest::keyClick(pane(), Qt::Key_Escape);
    QVERIFY(!preview->isVisible());
    QVERIFY(bar->isOpen());
    QTest::keyClick(pane(), Qt::Key_Escape);
    QVERIFY(!bar->isOpen());
}

void TestOutline::previewOnTabAndEscape()
{
    choose(8);
    pane()->setFocus();
    QTRY_VERIFY(pane()->hasFocus());
    pane()->moveCursor(QTextCursor::Start);
    LinkPreview *preview = Form1->linkPreview();
    QTest::keyClick(pane(), Qt::Key_Tab);
    const auto link = Form1->links()->selectedLink();
    QVERIFY(link);
    QTRY_VERIFY(preview->isVisible());
    QCOMPARE(preview->shownLink(), link);
    // The next link's preview takes its place.
    QTest::keyClick(pane(), Qt::Key_Tab);
    const auto next = Form1->links()->selectedLink();
    QVERIFY(next && next != link);
    QVERIFY(!preview->isVisible());
    QTRY_COMPARE(preview->shownLink(), next);
    // Esc closes it and nothing else: the link stays selected, the focus in the pane.
    QTest::keyClick(pane(), Qt::Key_Escape);
    QVERIFY(!preview->isVisible());
    QCOMPARE(Form1->links()->selectedLink(), next);
    QCOMPARE(QApplication::focusWidget(), pane());
    QTest::qWait(LinkPreview::Delay * 2);
    QVERIFY(!preview->isVisible());
    // Moving the caret off the link takes a preview away.
    QTest::keyClick(pane(), Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_VERIFY(preview->isVisible());
    QTest::keyClick(pane(), Qt::Key_Right);
    QVERIFY(!preview->isVisible());
    // A link Tab scrolls into view gets its preview all the same, beside it.
    const int later = positionOf(pane(), QStringLiteral("规律作息养出好气色"));
    pane()->moveCursor(QTextCursor::Start);
    velmora::scrollToTop(pane(), positionOf(pane(), QStringLiteral("晒太阳要适度")) + 40);
    QVERIFY(later > 0 && velmora::topPosition(pane()) < later);
    QTest::keyClick(pane(), Qt::Key_Tab);
    QVERIFY(Form1->links()->selectedLink());
    QTRY_VERIFY(preview->isVisible());
    QCOMPARE(preview->shownLink(), Form1->links()->selectedLink());
    const QRect caret(pane()->viewport()->mapTo(Form1, pane()->cursorRect().topLeft()),
                      pane()->cursorRect().size());
    QVERIFY(qAbs(preview->geometry().top() - caret.bottom()) < 20
            || qAbs(preview->geometry().bottom() - caret.top()) < 20);
}

void TestOutline::previewForScreenReaders()
{
    choose(8);
    pane()->setFocus();
    pane()->moveCursor(QTextCursor::Start);
    QTest::keyClick(pane(), Qt::Key_Tab);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(pane());
    const QString description = iface->text(QAccessible::Description);
    // The link, then where it goes: its title and first key point.
    const LinkPreview::Summary target = LinkPreview::summarise(velmora::loadEntryText(68));
    QVERIFY2(description.startsWith(QStringLiteral("链接：晒太阳要适度，按 Enter 打开。晒太阳要适度：")),
             qPrintable(description));
    QVERIFY2(description.contains(target.points[0]), qPrintable(description));
    QTRY_VERIFY(Form1->linkPreview()->isVisible());
    QAccessibleInterface *tip = QAccessible::queryAccessibleInterface(Form1->linkPreview());
    QCOMPARE(tip->role(), QAccessible::ToolTip);
    QCOMPARE(tip->text(QAccessible::Name), QStringLiteral("晒太阳要适度"));
    QVERIFY(tip->text(QAccessible::Description).contains(target.points[0]));
}

// The preview speaks as the pane does: in Traditional, Traditional.
void TestOutline::previewInTheScriptShown()
{
    if (!velmora::traditionalDisplayAvailable())
        QSKIP("built without Traditional display");
    QVERIFY(Form1->showScript(velmora::Script::Taiwan));
    choose(8);
    const QString heard = Form1->linkPreview()->spokenSummary(69);
    QVERIFY2(heard.startsWith(QStringLiteral("曬太陽要適度：")), qPrintable(heard));
    QVERIFY(!heard.contains(QStringLiteral("阳")));
    pane()->setFocus();
    pane()->moveCursor(QTextCursor::Start);
    Form1->commands()->nextHeading->trigger();
    QVERIFY2(Form1->StatusBar1->currentMessage().contains(QStringLiteral("一道會更新的屏障")),
             qPrintable(Form1->StatusBar1->currentMessage()));
}

void TestOutline::scrollListAway(int row)
{
    QListWidget *list = Form1->ListBox1;
    list->scrollToItem(list->item(row < 50 ? list->count() - 1 : 0));
    QVERIFY(!rowInView(list, row));
}

void TestOutline::contentsFollowTheEntry_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("expected");
    QTest::newRow("link") << "link" << 68;
    QTest::newRow("back") << "back" << 8;
    QTest::newRow("forward") << "forward" << 97;
    QTest::newRow("search result") << "search" << 97;
    QTest::newRow("next entry") << "next" << 9;
}

// Whichever way the reader comes to an entry, its row is the selected one
// and in the list's view, even when the list was scrolled away from it.
void TestOutline::contentsFollowTheEntry()
{
    QFETCH(QString, way);
    QFETCH(int, expected);
    QListWidget *list = Form1->ListBox1;
    if (way == "link") {
        choose(8);
        pane()->setFocus();
        pane()->moveCursor(QTextCursor::Start);
        QTest::keyClick(pane(), Qt::Key_Tab);
        scrollListAway(expected);
        QTest::keyClick(pane(), Qt::Key_Return);
    } else if (way == "back" || way == "forward") {
        choose(8);
        choose(97);
        Form1->commands()->back->trigger();
        if (way == "forward")
            Form1->commands()->forward->trigger();
        scrollListAway(expected);
        (way == "back" ? Form1->commands()->forward : Form1->commands()->back)->trigger();
        (way == "back" ? Form1->commands()->back : Form1->commands()->forward)->trigger();
    } else if (way == "search") {
        choose(3);
        scrollListAway(expected);
        Form1->commands()->find->trigger();
        Form1->searchPopup()->field()->setText(QStringLiteral("常见食物营养指南"));
        QVERIFY(Form1->searchPopup()->results()->count() > 0);
        QTest::keyClick(Form1->searchPopup()->field(), Qt::Key_Return);
    } else {
        choose(8);
        scrollListAway(expected);
        Form1->commands()->nextEntry->trigger();
    }
    QCOMPARE(Form1->ListBox1->itemIndex(), expected);
    QCOMPARE(pane()->toPlainText(),
             velmora::loadEntryText(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QTRY_VERIFY(rowInView(list, expected));
    QCOMPARE(list->currentRow(), expected);
}

void TestOutline::paneNamedWithItsSection_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("first of a section") << 8 << "正文：皮肤（第 2 章 增强自身排毒功能）";
    QTest::newRow("last of the handbook") << 100 << "";
    QTest::newRow("a heading entry is its own section") << 7 << "正文：第二章增强自身排毒功能";
}

void TestOutline::paneNamedWithItsSection()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    choose(row);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(pane());
    const QString heard = iface->text(QAccessible::Name);
    if (!name.isEmpty()) {
        QCOMPARE(heard, name);
    } else {
        const QString title = pane()->document()->firstBlock().text().trimmed();
        QVERIFY2(heard.startsWith(QStringLiteral("正文：") + title + QStringLiteral("（第 11 章 ")),
                 qPrintable(heard));
    }
}

QTEST_MAIN(TestOutline)
#include "tst_outline.moc"
