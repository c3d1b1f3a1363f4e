// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Finding things while reading: where the page keys leave the focus, the find
// bar with its marks and counter, Tab to the links from the reader's place,
// and what the whole-handbook search shows of its results.
#include "formfixture.h"

#include "contrast.h"
#include "crossreferencelinks.h"
#include "entryloader.h"
#include "findbar.h"
#include "hitmarker.h"
#include "navigator.h"
#include "paneplace.h"
#include "searchpopup.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

using velmora::FindBar;

class TestFinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageKeysPutTheFocusInThePage_data();
    void pageKeysPutTheFocusInThePage();

    void findBarFollowsANewEntry();
    void findBarTakesTheSearchQuery();
    void closingTheBarClearsMarksAndCounter_data();
    void closingTheBarClearsMarksAndCounter();
    void counterSpeaksOfThePageShown();
    void findBarNeverCoversText();

    void tabStartsFromTheReadersPlace_data();
    void tabStartsFromTheReadersPlace();
    void tabShowsAWrappedLinkWhole_data();
    void tabShowsAWrappedLinkWhole();

    void resultsMarkEveryKindOfMatch_data();
    void resultsMarkEveryKindOfMatch();
    void popupTextsAreReadable();

private:
    static QString shown(int row)
    {
        return velmora::loadEntryText(row).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    static const QList<qsizetype> &hitsIn(const QPlainTextEdit *pane) { return Form1->hitsOf(pane)->hits(); }
    static QString status() { return Form1->StatusBar1->currentMessage(); }
    static bool isCounter(const QString &message) { return message.contains(QStringLiteral("处，共")); }
    static void type(QLineEdit *field, const QString &text);
    static FindBar *openFindBar(const QString &query);
};

void TestFinding::initTestCase()
{
    formfixture::startUp();
}

void TestFinding::init()
{
    QVERIFY(formfixture::create(true, formfixture::StartScript::Simplified));
}

void TestFinding::cleanup()
{
    formfixture::destroy();
}

void TestFinding::type(QLineEdit *field, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// Ctrl+F over the page shown, with a query typed.
FindBar *TestFinding::openFindBar(const QString &query)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    FindBar *bar = Form1->findBarOf(Form1->navigator()->currentPane());
    bar->field()->clear();
    type(bar->field(), query);
    return bar;
}

void TestFinding::pageKeysPutTheFocusInThePage_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << QStringLiteral("Memo1");
    QTest::newRow("Ctrl+2") << int(Qt::Key_2) << QStringLiteral("Memo2");
    // The About page's labels take no focus; its own tab does.
    QTest::newRow("Ctrl+3") << int(Qt::Key_3) << QStringLiteral("tabs");
}

// Right after start the focus is on 退出: a page key must take it into the
// page, so PgDown scrolls and Space never quits.
void TestFinding::pageKeysPutTheFocusInThePage()
{
    QFETCH(int, key);
    QFETCH(QString, focus);
    QTRY_COMPARE(QApplication::focusWidget(), Form1->Button1);
    QTest::keyClick(Form1->Button1, Qt::Key(key), Qt::ControlModifier);
    QWidget *expected = focus == u"tabs" ? static_cast<QWidget *>(Form1->PageControl1->tabBar())
                                         : Form1->findChild<QWidget *>(focus);
    QCOMPARE(QApplication::focusWidget(), expected);
    QVERIFY(QApplication::focusWidget() != Form1->Button1);
    if (focus == u"Memo2") {
        QScrollBar *bar = Form1->Memo2->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QVERIFY(bar->value() > 0);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    QVERIFY(Form1->isVisible());
    QCOMPARE(QApplication::focusWidget(), expected);
}

// Ctrl+PgDown with the bar open: the new entry is searched for the bar's
// query, F3 goes through its hits, Esc in the pane closes bar and marks.
void TestFinding::findBarFollowsANewEntry()
{
    const QString query = QStringLiteral("膳食纤维");
    int row = -1;
    for (int r = 10; r < 100 && row < 0; ++r)
        if (shown(r).count(query) >= 2 && shown(r + 1).count(query) >= 2)
            row = r;
    QVERIFY(row >= 0);
    Form1->ListBox1->setCurrentRow(row);
    Form1->Memo1->setFocus();
    FindBar *bar = openFindBar(query);
    QCOMPARE(hitsIn(Form1->Memo1).size(), shown(row).count(query));

    QTest::keyClick(bar->field(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(Form1->ListBox1->itemIndex(), row + 1);
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->field()->text(), query);
    QTRY_COMPARE(hitsIn(Form1->Memo1).size(), shown(row + 1).count(query));
    const QString text = Form1->Memo1->toPlainText();
    for (qsizetype at : hitsIn(Form1->Memo1))
        QCOMPARE(text.mid(at, query.size()), query);
    QCOMPARE(Form1->Memo1->extraSelections().size(), hitsIn(Form1->Memo1).size());
    // The counter speaks of the new entry and names it.
    const int count = int(hitsIn(Form1->Memo1).size());
    QVERIFY2(status().endsWith(QStringLiteral("第 1 处，共 %1 处").arg(count)), qPrintable(status()));
    QVERIFY(status().startsWith(Form1->Memo1->document()->firstBlock().text().trimmed()));

    QTest::keyClick(Form1->Memo1, Qt::Key_F3);
    QCOMPARE(Form1->hitsOf(Form1->Memo1)->current(), 1);
    QCOMPARE(status(), QStringLiteral("第 2 处，共 %1 处").arg(count));
    QTest::keyClick(Form1->Memo1, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(hitsIn(Form1->Memo1).isEmpty());
    QVERIFY(Form1->Memo1->extraSelections().isEmpty());
    QVERIFY(!isCounter(status()));
}

// A chosen search result puts its query in the bar: what the bar says is
// what the pane marks.
void TestFinding::findBarTakesTheSearchQuery()
{
    Form1->ListBox1->setCurrentRow(8);
    Form1->Memo1->setFocus();
    FindBar *bar = openFindBar(QStringLiteral("皮肤"));
    QVERIFY(!hitsIn(Form1->Memo1).isEmpty());

    Form1->openSearch();
    velmora::SearchPopup *popup = Form1->searchPopup();
    popup->field()->clear();
    type(popup->field(), QStringLiteral("膳食纤维"));
    QTest::keyClick(popup->field(), Qt::Key_Return);
    QVERIFY(!popup->isVisible());
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);

    QVERIFY(bar->isVisible());
    QCOMPARE(bar->field()->text(), QStringLiteral("膳食纤维"));
    const QString text = Form1->Memo1->toPlainText();
    QCOMPARE(hitsIn(Form1->Memo1).size(), text.count(QStringLiteral("膳食纤维")));
    for (qsizetype at : hitsIn(Form1->Memo1))
        QCOMPARE(text.mid(at, 4), QStringLiteral("膳食纤维"));
    QApplication::processEvents(); // nothing later puts the old query back
    QCOMPARE(hitsIn(Form1->Memo1).size(), text.count(QStringLiteral("膳食纤维")));
}

void TestFinding::closingTheBarClearsMarksAndCounter_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc in the field") << QStringLiteral("field");
    QTest::newRow("Esc in the pane") << QStringLiteral("pane");
    QTest::newRow("the close button") << QStringLiteral("button");
}

void TestFinding::closingTheBarClearsMarksAndCounter()
{
    QFETCH(QString, how);
    Form1->ListBox1->setCurrentRow(16);
    Form1->Memo1->setFocus();
    FindBar *bar = openFindBar(QStringLiteral("膳食纤维"));
    const qsizetype count = hitsIn(Form1->Memo1).size();
    QVERIFY(count > 2);
    QVERIFY(isCounter(status()));
    if (how == u"field") {
        QTest::keyClick(bar->field(), Qt::Key_Escape);
    } else if (how == u"pane") {
        Form1->Memo1->setFocus();
        QTest::keyClick(Form1->Memo1, Qt::Key_Escape);
    } else {
        const auto buttons = bar->findChildren<QToolButton *>();
        const auto closer =
            std::find_if(buttons.begin(), buttons.end(), [](QToolButton *b) { return b->text() == u"×"; });
        QVERIFY(closer != buttons.end());
        (*closer)->click();
    }
    QVERIFY(!bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
    QVERIFY(hitsIn(Form1->Memo1).isEmpty());
    QVERIFY(Form1->Memo1->extraSelections().isEmpty());
    QVERIFY2(!isCounter(status()), qPrintable(status()));

    // F3 opens the bar again on its query, marks from the reader's place.
    QTest::keyClick(Form1->Memo1, Qt::Key_F3);
    QVERIFY(bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), Form1->Memo1);
    QCOMPARE(hitsIn(Form1->Memo1).size(), count);
    QVERIFY(isCounter(status()));
}

// The timetable's counter goes with its page, for other pages and entries,
// and comes back with it while its bar is open.
void TestFinding::counterSpeaksOfThePageShown()
{
    QTest::keyClick(Form1, Qt::Key_2, Qt::ControlModifier);
    FindBar *bar = openFindBar(QStringLiteral("小肠"));
    const qsizetype count = hitsIn(Form1->Memo2).size();
    QVERIFY(count >= 1);
    const QString counter = QStringLiteral("第 1 处，共 %1 处").arg(count);
    QCOMPARE(status(), counter);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    QVERIFY2(!isCounter(status()), qPrintable(status()));
    Form1->ListBox1->setCurrentRow(3);
    QVERIFY2(!isCounter(status()), qPrintable(status()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
    QVERIFY2(!isCounter(status()), qPrintable(status()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3); // nothing to find on About
    QVERIFY2(!isCounter(status()), qPrintable(status()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QCOMPARE(status(), counter);
}

// The bar takes a strip of its own above the text: every line shown stays
// whole, and the reader's first line stays first.
void TestFinding::findBarNeverCoversText()
{
    QPlainTextEdit *pane = Form1->Memo1;
    Form1->ListBox1->setCurrentRow(97);
    pane->setFocus();
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum() / 3);
    const QRect before = pane->viewport()->geometry();
    const int top = velmora::topPosition(pane);

    QTest::keyClick(pane, Qt::Key_F, Qt::ControlModifier);
    FindBar *bar = Form1->findBarOf(pane);
    QVERIFY(bar->isVisible());
    const QRect text = pane->viewport()->geometry();
    QVERIFY2(!bar->geometry().intersects(text),
             qPrintable(QStringLiteral("bar %1,%2 %3x%4 over text from %5")
                            .arg(bar->x())
                            .arg(bar->y())
                            .arg(bar->width())
                            .arg(bar->height())
                            .arg(text.top())));
    QVERIFY(pane->rect().contains(bar->geometry()));
    QCOMPARE(pane->geometry(), QRect(193, 0, 560, 512)); // the fixed layout stays
    QCOMPARE(velmora::topPosition(pane), top);
    // The first line in view is drawn below the bar, not under it.
    QTextCursor first(pane->document());
    first.setPosition(top);
    QVERIFY(pane->cursorRect(first).top() >= 0);
    QVERIFY(pane->viewport()->mapTo(pane, pane->cursorRect(first).topLeft()).y() > bar->geometry().bottom());

    QTest::keyClick(bar->field(), Qt::Key_Escape);
    QCOMPARE(pane->viewport()->geometry(), before);
}

namespace {

// An entry with links both before and after the middle of its text.
int entryWithLinksThroughout(velmora::CrossReferenceLinks *links, QPlainTextEdit *pane)
{
    for (int row = 0; row < 101; ++row) {
        Form1->ListBox1->setCurrentRow(row);
        const auto &all = links->links();
        const int middle = pane->document()->characterCount() / 2;
        const auto before =
            std::count_if(all.begin(), all.end(), [&](const auto &r) { return r.start < middle - 400; });
        const auto after =
            std::count_if(all.begin(), all.end(), [&](const auto &r) { return r.start > middle; });
        if (before >= 1 && after >= 2 && pane->document()->characterCount() > 2500)
            return row;
    }
    return -1;
}

int lastInView(const QPlainTextEdit *pane)
{
    QTextCursor c = pane->cursorForPosition(pane->viewport()->rect().bottomRight());
    c.movePosition(QTextCursor::EndOfLine);
    return c.position();
}

} // namespace

void TestFinding::tabStartsFromTheReadersPlace_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("Tab") << true;
    QTest::newRow("Shift+Tab") << false;
}

// Back mid-entry with Alt+Left, Tab selects the first link at or after the
// first line shown (Shift+Tab the last before the end of the last line), and
// the view stays where the reader is.
void TestFinding::tabStartsFromTheReadersPlace()
{
    QFETCH(bool, forward);
    QPlainTextEdit *pane = Form1->Memo1;
    velmora::CrossReferenceLinks *links = Form1->links();
    const int row = entryWithLinksThroughout(links, pane);
    QVERIFY(row >= 0);
    Form1->ListBox1->setCurrentRow(row);
    const auto all = links->links();
    // The line of a link past the middle at the top.
    const auto target = std::find_if(all.begin(), all.end(), [&](const auto &r) {
        return r.start > pane->document()->characterCount() / 2;
    });
    velmora::scrollToTop(pane, int(target->start) - 30);
    Form1->ListBox1->setCurrentRow(row == 0 ? 1 : 0);
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Form1->ListBox1->itemIndex(), row);
    QCOMPARE(QApplication::focusWidget(), pane);
    const int top = velmora::topPosition(pane);
    const int bottom = lastInView(pane);
    QVERIFY(top > 1000);
    QVERIFY(!pane->viewport()->rect().intersects(pane->cursorRect())); // the caret is elsewhere

    QTest::keyClick(pane, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    const auto selected = links->selectedLink();
    QVERIFY(selected);
    QVERIFY(selected->start >= 0);
    if (forward) {
        const auto expected =
            std::find_if(all.begin(), all.end(), [&](const auto &r) { return r.start >= top; });
        QCOMPARE(selected->start, expected->start);
    } else {
        const auto expected = std::find_if(all.rbegin(), all.rend(),
                                           [&](const auto &r) { return r.start + r.length <= bottom; });
        QCOMPARE(selected->start, expected->start);
    }
    // Still about where the reader was: the link is in view, the start was not visited.
    QVERIFY(velmora::topPosition(pane) > 1000);
    QVERIFY(qAbs(velmora::topPosition(pane) - top) < bottom - top);
}

void TestFinding::tabShowsAWrappedLinkWhole_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("Tab to a link wrapping below the view") << true;
    QTest::newRow("Shift+Tab to a link wrapping from above it") << false;
}

// A link that wraps onto a second line is shown whole once selected, both
// its lines, whichever side of the view it was cut by.
void TestFinding::tabShowsAWrappedLinkWhole()
{
    QFETCH(bool, forward);
    QPlainTextEdit *pane = Form1->Memo1;
    velmora::CrossReferenceLinks *links = Form1->links();
    pane->setFocus();
    const auto lineTop = [pane](int position) {
        QTextCursor c(pane->document());
        c.setPosition(position);
        return pane->cursorRect(c);
    };
    // A link whose first and last characters lie on different lines, far
    // enough from the entry's end that its last line can be scrolled to the
    // top of the view (one in the last screenful never leaves its first line).
    std::optional<velmora::CrossReference> wrapped;
    const QRect shown = pane->viewport()->rect();
    for (int row = 0; row < 101 && !wrapped; ++row) {
        Form1->ListBox1->setCurrentRow(row);
        for (const auto &r : links->links()) {
            const int first = int(r.start), last = int(r.start + r.length - 1);
            velmora::scrollToTop(pane, first);
            if (r.start <= 200 || lineTop(first).top() == lineTop(last).top())
                continue;
            velmora::scrollToTop(pane, last + 1);
            if (!shown.contains(lineTop(first))) {
                wrapped = r;
                break;
            }
        }
    }
    QVERIFY(wrapped);
    const int start = int(wrapped->start), end = int(wrapped->start + wrapped->length);
    QScrollBar *bar = pane->verticalScrollBar();
    const QRect view = pane->viewport()->rect();
    QTextCursor caret(pane->document());
    caret.setPosition(forward ? start - 1 : end);
    pane->setTextCursor(caret);
    if (forward) {
        // The link's first line the last one in view, the caret just before it.
        velmora::scrollToTop(pane, start);
        const int pitch = lineTop(end - 1).top() - lineTop(start).top();
        while (bar->value() > 0 && lineTop(start).bottom() + pitch <= view.bottom())
            bar->setValue(bar->value() - 1);
    } else {
        // The link's last line the first one in view, the caret just after it.
        velmora::scrollToTop(pane, end);
    }
    QVERIFY(view.contains(pane->cursorRect()));
    QVERIFY(!view.contains(lineTop(forward ? end - 1 : start)));

    QTest::keyClick(pane, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    const auto selected = links->selectedLink();
    QVERIFY(selected);
    QCOMPARE(selected->start, wrapped->start);
    for (int at : {start, end - 1})
        QVERIFY2(view.contains(lineTop(at)),
                 qPrintable(QStringLiteral("character %1 at y %2 of %3")
                                .arg(at)
                                .arg(lineTop(at).top())
                                .arg(view.height())));
}

namespace {

// The text a result opens, as the pane shows it.
QString documentText(int document)
{
    return document == velmora::SearchPopup::Timetable ? Form1->Memo2->toPlainText()
                                                       : velmora::loadEntryText(document - 1);
}

} // namespace

void TestFinding::resultsMarkEveryKindOfMatch_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("a section heading's initials") << QStringLiteral("gxy");
    QTest::newRow("a title's initials, title with a comma") << QStringLiteral("dhshds");
    QTest::newRow("full pinyin") << QStringLiteral("gaoxueya");
    QTest::newRow("the timetable's times") << QStringLiteral("zaoshang");
    QTest::newRow("a word") << QStringLiteral("高血压");
    QTest::newRow("a word in Traditional") << QStringLiteral("高血壓");
    QTest::newRow("two words") << QStringLiteral("肝脏 饮酒");
}

// Whatever found a result, its snippet shows the hit between 【】; the count
// above says how many results and how many hits their entries will mark.
void TestFinding::resultsMarkEveryKindOfMatch()
{
    QFETCH(QString, query);
    Form1->openSearch();
    velmora::SearchPopup *popup = Form1->searchPopup();
    popup->field()->clear();
    type(popup->field(), query);
    QListWidget *results = popup->results();
    const auto found = Form1->handbookSearch().find(query);
    QVERIFY(!found.isEmpty());
    QCOMPARE(results->count(), found.size());
    static const QRegularExpression bracketed(QStringLiteral("【([^】]+)】"));
    int hits = 0;
    for (int i = 0; i < results->count(); ++i) {
        const QString snippet = results->item(i)->text().section(u'\n', 2);
        QVERIFY2(bracketed.match(snippet).hasMatch(),
                 qPrintable(QStringLiteral("%1: %2").arg(found[i].title, snippet)));
        const QString text = documentText(found[i].document);
        const auto marks = Form1->handbookSearch().hitsIn(text, query);
        hits += int(marks.size());
        // What is bracketed is what the entry marks.
        QStringList marked;
        for (const auto &m : marks)
            marked << text.mid(m.start, m.length).remove(QRegularExpression(QStringLiteral("\\s")));
        for (auto it = bracketed.globalMatch(snippet); it.hasNext();) {
            const QString piece = it.next().captured(1).remove(u' ');
            QVERIFY2(marked.contains(piece),
                     qPrintable(QStringLiteral("%1: 【%2】").arg(found[i].title, piece)));
        }
    }
    QVERIFY(popup->count()->isVisible());
    QCOMPARE(popup->count()->text(), QStringLiteral("%1 条结果，共 %2 处").arg(found.size()).arg(hits));
}

namespace {

// The most contrasting ink drawn in a part of an image against the colour
// that fills most of it.
double inkContrast(const QImage &image, const QRect &part)
{
    QHash<QRgb, int> counts;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, velmora::contrastRatio(QColor(it.key()), QColor(background)));
    return best;
}

} // namespace

// Every text the popup draws holds 4.5:1 against what it is drawn on: the
// field's text and placeholder, the count, a result and the chosen one, and
// the line that says nothing was found. Measured on the pixels drawn.
void TestFinding::popupTextsAreReadable()
{
    Form1->openSearch();
    velmora::SearchPopup *popup = Form1->searchPopup();
    QLineEdit *field = popup->field();
    QListWidget *results = popup->results();
    const auto measure = [&](const QString &what, QWidget *w, QRect part = {}) {
        QApplication::processEvents();
        const qreal ratio = w->devicePixelRatioF();
        const QImage image = popup->grab().toImage();
        if (part.isNull())
            part = w->rect();
        const QRect inPopup(w->mapTo(popup, part.topLeft()) * ratio, part.size() * ratio);
        const double contrast = inkContrast(image, inPopup.adjusted(2, 2, -2, -2));
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(what).arg(contrast, 0, 'f', 2)));
    };
    field->clear();
    // The placeholder, left of where the clear button would be.
    measure(QStringLiteral("placeholder"), field, field->rect().adjusted(4, 3, -field->width() / 3, -3));
    type(field, QStringLiteral("gxy"));
    measure(QStringLiteral("query"), field, field->rect().adjusted(4, 3, -field->width() / 3, -3));
    measure(QStringLiteral("count"), popup->count());
    QVERIFY(results->count() >= 2);
    QCOMPARE(results->currentRow(), 0);
    measure(QStringLiteral("chosen result"), results->viewport(), results->visualItemRect(results->item(0)));
    measure(QStringLiteral("result"), results->viewport(), results->visualItemRect(results->item(1)));
    field->clear();
    type(field, QStringLiteral("没有这种说法的词语组合"));
    measure(QStringLiteral("nothing found"), results->viewport(), results->visualItemRect(results->item(0)));
}

QTEST_MAIN(TestFinding)
#include "tst_finding.moc"
