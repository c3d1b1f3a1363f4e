// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crossreferencelinks.h"
#include "entryloader.h"
#include "formfixture.h"
#include "readingtypography.h"
#include "spokentext.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using velmora::ReadingTypography;

namespace {

QString shown(int row)
{
    return velmora::loadEntryText(row).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QTextBlock blockWithText(const QPlainTextEdit *pane, const QString &text)
{
    for (QTextBlock b = pane->document()->firstBlock(); b.isValid(); b = b.next())
        if (b.text() == text)
            return b;
    return {};
}

// Whether the highlighter's formats give the whole block bold.
bool boldThroughout(const QTextBlock &block)
{
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (r.start == 0 && r.length >= block.length() - 1 && r.format.fontWeight() == QFont::Bold)
            return true;
    return false;
}

// The middle of the character at a position, in viewport coordinates,
// scrolled into view first.
QPoint pointOf(QPlainTextEdit *pane, int position)
{
    QTextCursor c(pane->document());
    c.setPosition(position);
    pane->setTextCursor(c);
    pane->ensureCursorVisible();
    const QRect a = pane->cursorRect(c);
    c.setPosition(position + 1);
    const QRect b = pane->cursorRect(c);
    return QPoint((a.x() + b.x()) / 2, a.center().y());
}

int positionOf(const QPlainTextEdit *pane, const QString &text)
{
    return int(pane->toPlainText().indexOf(text));
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    p.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
    return p;
}

} // namespace

class TestReadingPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textAndCopyUnchanged_data();
    void textAndCopyUnchanged();
    void linePitch();
    void titleAndSubHeadings();
    void keyPointsHang();
    void introIsNoEntry();
    void introLinesFit();
    void headingRowsBold();
    void linkColourContrast_data();
    void linkColourContrast();
    void linkColourInPalette_data();
    void linkColourInPalette();
    void clickOpensLink_data();
    void clickOpensLink();
    void handCursorOverLinks();
    void tabThroughLinks();
    void linkAnnouncedToScreenReaders();
    void spokenText_data();
    void spokenText();
    void screenReaderTextKeepsOffsets();

private:
    QPlainTextEdit *pane() const { return Form1->Memo1; }
    void choose(int row) { Form1->ListBox1->setCurrentRow(row); }
};

void TestReadingPane::initTestCase()
{
    formfixture::startUp();
}

void TestReadingPane::init()
{
    QVERIFY(formfixture::create(true));
}

void TestReadingPane::cleanup()
{
    formfixture::destroy();
}

void TestReadingPane::textAndCopyUnchanged_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("chapter entry") << 0;
    QTest::newRow("皮肤, sub-headings and links") << 8;
    QTest::newRow("the longest") << 97;
    QTest::newRow("the last") << 100;
}

void TestReadingPane::textAndCopyUnchanged()
{
    QFETCH(int, row);
    choose(row);
    // Typography and links are presentation only: the text, and what copy
    // gives, are the display text with LF lines.
    QCOMPARE(pane()->toPlainText(), shown(row));
    pane()->selectAll();
    pane()->copy();
    QCOMPARE(QApplication::clipboard()->text(), shown(row));
    QVERIFY(!pane()->document()->isUndoAvailable());
}

void TestReadingPane::linePitch()
{
    choose(8);
    // A paragraph wrapped over several lines: the pitch is about 1.6 times
    // the face's size, at the declared size and zoomed.
    QTextBlock block = pane()->document()->firstBlock();
    for (QTextBlock b = block; b.isValid(); b = b.next())
        if (b.length() > block.length())
            block = b;
    QVERIFY(block.length() > 80);
    for (int pixels : {19, 21}) {
        if (pixels == 21)
            QTest::keyClick(Form1, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(pane()->document()->defaultFont().pixelSize(), pixels);
        pane()->document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        QVERIFY(layout->lineCount() >= 3);
        const qreal pitch = layout->lineAt(1).y() - layout->lineAt(0).y();
        QCOMPARE(layout->lineAt(2).y() - layout->lineAt(1).y(), pitch);
        QVERIFY2(pitch >= 1.5 * pixels && pitch <= 1.7 * pixels, qPrintable(QString::number(pitch)));
    }
    // Comfortable side margins.
    QVERIFY(block.layout()->lineAt(0).x() >= 12);
}

void TestReadingPane::titleAndSubHeadings()
{
    choose(8);
    const QAbstractTextDocumentLayout *layout = pane()->document()->documentLayout();
    const QTextBlock title = pane()->document()->firstBlock();
    const QTextBlock heading = blockWithText(pane(), QStringLiteral("\u3000\u3000一道会更新的屏障"));
    QVERIFY(heading.isValid());
    const QTextBlock paragraph = heading.next();
    QVERIFY(boldThroughout(title));
    QVERIFY(boldThroughout(heading));
    QVERIFY(!boldThroughout(paragraph));
    // Space above a sub-heading, less above a paragraph, none inside a line box.
    const auto firstLineTop = [layout](const QTextBlock &b) {
        layout->blockBoundingRect(b);
        return b.layout()->lineAt(0).y();
    };
    QVERIFY(firstLineTop(heading) > firstLineTop(paragraph));
    QVERIFY(firstLineTop(paragraph) > firstLineTop(title));

    // A key point's lead-in in bold from its first character, the indent,
    // bullet and the rest of it not.
    const QTextBlock point = pane()->document()->findBlockByNumber(2);
    QVERIFY(point.text().startsWith(QStringLiteral("\u3000\u3000· 温和清洁：")));
    bool lead = false;
    for (const QTextLayout::FormatRange &r : point.layout()->formats())
        lead = lead || (r.start == 4 && r.length == 5 && r.format.fontWeight() == QFont::Bold);
    QVERIFY(lead);
    QVERIFY(!boldThroughout(point));
}

void TestReadingPane::keyPointsHang()
{
    choose(8);
    const QTextBlock point = pane()->document()->findBlockByNumber(2);
    QVERIFY(point.text().startsWith(QStringLiteral("\u3000\u3000· 温和清洁：")));
    for (int zoom : {0, 2}) {
        for (int i = 0; i < zoom; ++i)
            QTest::keyClick(Form1, Qt::Key_Equal, Qt::ControlModifier);
        pane()->document()->documentLayout()->blockBoundingRect(point);
        const QTextLayout *layout = point.layout();
        QVERIFY2(layout->lineCount() >= 2, qPrintable(QString::number(layout->lineCount())));
        const QTextLine first = layout->lineAt(0);
        // Past the bullet: under the point's first character, still inside the pane.
        const qreal textStart = first.cursorToX(ReadingTypography::KeyPointTextStart);
        QVERIFY(textStart > first.x() + pane()->document()->defaultFont().pixelSize());
        int chars = first.textLength();
        for (int i = 1; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QCOMPARE(line.x(), textStart);
            QVERIFY(line.x() + line.naturalTextWidth() <= first.x() + first.width() + 0.5);
            chars += line.textLength();
        }
        QCOMPARE(chars, point.length() - 1);
        // The pane scrolls by lines: it counts the ones drawn.
        QCOMPARE(point.lineCount(), layout->lineCount());
    }
    // The indent is drawn, not typed: the text and what copy gives stay the entry's.
    QCOMPARE(pane()->toPlainText(), shown(8));
    QTextCursor c(point);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    pane()->setTextCursor(c);
    pane()->copy();
    QCOMPARE(QApplication::clipboard()->text(), point.text());
}

void TestReadingPane::introIsNoEntry()
{
    // The window's declared text is no entry: its first line is a sentence.
    const QTextBlock first = pane()->document()->firstBlock();
    QVERIFY(first.text().contains(QStringLiteral("肠道")));
    QVERIFY(!boldThroughout(first));
}

void TestReadingPane::introLinesFit()
{
    // The introduction is declared as lines of 27 columns; each must stay one
    // line in the pane, or every line leaves a character on a line of its own.
    const QAbstractTextDocumentLayout *layout = pane()->document()->documentLayout();
    int lines = 0;
    for (QTextBlock b = pane()->document()->firstBlock(); b.isValid(); b = b.next()) {
        if (b.text().trimmed().isEmpty())
            continue;
        layout->blockBoundingRect(b);
        QVERIFY2(b.layout()->lineCount() == 1, qPrintable(b.text()));
        ++lines;
    }
    QCOMPARE(lines, 9);
}

void TestReadingPane::headingRowsBold()
{
    for (int row = 0; row < Form1->ListBox1->count(); ++row) {
        QListWidgetItem *item = Form1->ListBox1->item(row);
        QCOMPARE(item->font().bold(), item->text().startsWith(u'■'));
        QCOMPARE(Form1->ListBox1->visualItemRect(item).height(), 20);
    }
}

void TestReadingPane::linkColourContrast_data()
{
    QTest::addColumn<QColor>("background");
    QTest::newRow("white") << QColor(Qt::white);
    QTest::newRow("light grey") << QColor(0xF0, 0xF0, 0xF0);
    QTest::newRow("cream") << QColor(0xFF, 0xF8, 0xDC);
    QTest::newRow("mid grey") << QColor(0x77, 0x77, 0x77);
    QTest::newRow("dark grey") << QColor(0x1E, 0x1E, 0x1E);
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("dark blue") << QColor(0x10, 0x20, 0x50);
}

void TestReadingPane::linkColourContrast()
{
    QFETCH(QColor, background);
    const QColor link = ReadingTypography::readableLinkColour(background);
    QVERIFY2(ReadingTypography::contrastRatio(link, background) >= 4.5,
             qPrintable(link.name() + QStringLiteral(" on ") + background.name()));
    QVERIFY(link.blue() > link.red()); // still a link's blue
}

void TestReadingPane::linkColourInPalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestReadingPane::linkColourInPalette()
{
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    if (dark) {
        formfixture::destroy();
        QApplication::setPalette(darkPalette());
        QVERIFY(formfixture::create(true));
    }
    choose(8);
    const QColor base = pane()->palette().color(QPalette::Base);
    QCOMPARE(base.lightness() < 128, dark);
    const QTextBlock block =
        pane()->document()->findBlock(positionOf(pane(), QStringLiteral("《晒太阳要适度》")));
    QColor link;
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (r.format.fontUnderline())
            link = r.format.foreground().color();
    QApplication::setPalette(before);
    QVERIFY(link.isValid());
    QVERIFY2(ReadingTypography::contrastRatio(link, base) >= 4.5,
             qPrintable(link.name() + u' ' + base.name()));
    QVERIFY(link != pane()->palette().color(QPalette::Text));
}

void TestReadingPane::clickOpensLink_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("target");
    QTest::newRow("《》 in a sub-entry") << 8 << "晒太阳要适度" << 68;
    QTest::newRow("second 《》 on a line") << 8 << "规律作息养出好气色" << 40;
    QTest::newRow("listed in a chapter entry") << 7 << "肝脏" << 10;
    QTest::newRow("last listed in the last chapter") << 98 << "慢性病患者的日常调养" << 100;
}

void TestReadingPane::clickOpensLink()
{
    QFETCH(int, row);
    QFETCH(QString, link);
    QFETCH(int, target);
    choose(row);
    const int at = positionOf(pane(), link);
    QVERIFY(at > 0);
    // Beside the link nothing happens; on it, its entry opens from the list.
    const QPoint beside = pointOf(pane(), at - (row == 7 || row == 98 ? 2 : 3));
    QTest::mouseClick(pane()->viewport(), Qt::LeftButton, {}, beside);
    QCOMPARE(Form1->ListBox1->itemIndex(), row);
    QTest::mouseClick(pane()->viewport(), Qt::LeftButton, {}, pointOf(pane(), at + 1));
    QCOMPARE(Form1->ListBox1->itemIndex(), target);
    QCOMPARE(pane()->toPlainText(), shown(target));
}

void TestReadingPane::handCursorOverLinks()
{
    choose(8);
    const int at = positionOf(pane(), QStringLiteral("出汗与排毒"));
    const QPoint on = pointOf(pane(), at + 2);
    QTest::mouseMove(pane()->viewport(), on);
    QTRY_COMPARE(pane()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(pane()->viewport(), pointOf(pane(), at - 6));
    QTRY_COMPARE(pane()->viewport()->cursor().shape(), Qt::IBeamCursor);
}

void TestReadingPane::tabThroughLinks()
{
    choose(0); // lists its six entries
    pane()->setFocus();
    pane()->moveCursor(QTextCursor::Start);
    const QStringList listed = {"认识体内的毒素",     "人体自身的排毒系统", "毒素从哪里来",
                                "身体发出的求救信号", "科学排毒的基本原则", "走出排毒的常见误区"};
    for (const QString &title : listed) {
        QTest::keyClick(pane(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), pane());
        QCOMPARE(pane()->textCursor().selectedText(), title);
    }
    QTest::keyClick(pane(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(pane()->textCursor().selectedText(), listed[4]);
    // Past the last link Tab leaves the pane for the next control, as before.
    QTest::keyClick(pane(), Qt::Key_Tab);
    QTest::keyClick(pane(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form1->Label1);
    // Enter on a selected link opens it; elsewhere Enter is the pane's own.
    pane()->setFocus();
    pane()->moveCursor(QTextCursor::Start);
    QTest::keyClick(pane(), Qt::Key_Tab);
    QTest::keyClick(pane(), Qt::Key_Tab);
    QTest::keyClick(pane(), Qt::Key_Return);
    QCOMPARE(Form1->ListBox1->itemIndex(), 2);
    QCOMPARE(pane()->toPlainText(), shown(2));
}

void TestReadingPane::linkAnnouncedToScreenReaders()
{
    // What a screen reader reads for the pane names the selected link. (The
    // change event itself cannot be watched here: the offscreen platform has
    // no accessibility bridge, so Qt sends no events.)
    choose(8);
    pane()->setFocus();
    pane()->moveCursor(QTextCursor::Start);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(pane());
    QVERIFY(!iface->text(QAccessible::Description).contains(QStringLiteral("链接")));
    QTest::keyClick(pane(), Qt::Key_Tab);
    const QString description = iface->text(QAccessible::Description);
    QVERIFY2(description.contains(QStringLiteral("链接"))
                 && description.contains(QStringLiteral("晒太阳要适度")),
             qPrintable(description));
    QTest::keyClick(pane(), Qt::Key_Tab);
    QVERIFY(iface->text(QAccessible::Description).contains(QStringLiteral("出汗与排毒")));
    // Named with the entry it shows.
    QCOMPARE(iface->text(QAccessible::Name),
             QStringLiteral("正文：%1（第 2 章 增强自身排毒功能）")
                 .arg(pane()->document()->firstBlock().text().trimmed()));
    pane()->moveCursor(QTextCursor::End); // off the link: the description goes
    QVERIFY(!iface->text(QAccessible::Description).contains(QStringLiteral("链接")));
}

void TestReadingPane::spokenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");
    const QString bullet = QStringLiteral("\u3000\u3000· 蔬菜每天300至500克。");
    QTest::newRow("key-point bullet") << bullet << QStringLiteral("\u3000\u3000\u3000 蔬菜每天300至500克。");
    QTest::newRow("indent line") << QStringLiteral("标题\n\u3000\u3000\n正文")
                                 << QStringLiteral("标题\n\n\n\n正文");
    QTest::newRow("indent line last, no break")
        << QStringLiteral("正文\n\u3000") << QStringLiteral("正文\n\n");
    QTest::newRow("empty lines kept") << QStringLiteral("\n\n正文\n") << QStringLiteral("\n\n正文\n");
    QTest::newRow("middle dot in a name kept")
        << QStringLiteral("\u3000\u3000据约翰·史密斯说。") << QStringLiteral("\u3000\u3000据约翰·史密斯说。");
    QTest::newRow("dot without a space kept") << QStringLiteral("·说明") << QStringLiteral("·说明");
    QTest::newRow("indent and text kept")
        << QStringLiteral("\u3000\u3000正文") << QStringLiteral("\u3000\u3000正文");
    QTest::newRow("bullets on two lines") << bullet + QStringLiteral("\n") + bullet
                                          << QStringLiteral("\u3000\u3000\u3000 蔬菜每天300至500克。\n"
                                                            "\u3000\u3000\u3000 蔬菜每天300至500克。");
}

void TestReadingPane::spokenText()
{
    QFETCH(QString, text);
    QFETCH(QString, spoken);
    QCOMPARE(velmora::spokentext::spoken(text), spoken);
}

void TestReadingPane::screenReaderTextKeepsOffsets()
{
    // An entry with key points and an empty indent line.
    int row = -1;
    for (int r = 0; r < Form1->ListBox1->count() && row < 0; ++r) {
        const QString text = shown(r);
        if (text.contains(QStringLiteral("\n\u3000\u3000\n"))
            && text.contains(QStringLiteral("\u3000\u3000· ")))
            row = r;
    }
    QVERIFY(row >= 0);
    choose(row);
    const QString text = pane()->toPlainText();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(pane());
    QAccessibleTextInterface *t = iface->textInterface();
    QVERIFY(t);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(t->characterCount(), int(text.size()));
    const QString heard = t->text(0, t->characterCount());
    QCOMPARE(heard, velmora::spokentext::spoken(text));
    QVERIFY(!heard.contains(QStringLiteral("· ")));
    QCOMPARE(t->text(5, 9), heard.mid(5, 4));

    // The caret and selections are the pane's own, offset for offset.
    const int point = int(text.indexOf(QStringLiteral("· ")));
    t->setCursorPosition(point + 2);
    QCOMPARE(pane()->textCursor().position(), point + 2);
    QCOMPARE(t->cursorPosition(), point + 2);
    t->setSelection(0, point, point + 6);
    QCOMPARE(pane()->textCursor().selectedText(), text.mid(point, 6));
    int start = -1, end = -1;
    t->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(point, point + 6));

    // A key point's line is heard from its first word; the visual lines are the pane's.
    QString line = t->textAtOffset(point + 2, QAccessible::LineBoundary, &start, &end);
    QVERIFY2(start <= point && end > point + 2, qPrintable(line));
    QCOMPARE(line, heard.mid(start, end - start));
    QCOMPARE(line.trimmed(),
             text.mid(start, end - start).mid(point - start + 1).trimmed().left(line.trimmed().size()));
    QTextCursor c(pane()->document());
    c.setPosition(point + 2);
    c.movePosition(QTextCursor::StartOfLine);
    QCOMPARE(start, c.position());

    // The empty indent line is a blank line where it starts, and the line
    // after the one before it.
    const int indent = int(text.indexOf(QStringLiteral("\n\u3000\u3000\n"))) + 1;
    QCOMPARE(t->textAtOffset(indent, QAccessible::LineBoundary, &start, &end), QStringLiteral("\n"));
    QCOMPARE(std::pair(start, end), std::pair(indent, indent + 1));
    QCOMPARE(t->textAtOffset(indent, QAccessible::CharBoundary, &start, &end), QStringLiteral("\n"));
    t->textAfterOffset(indent - 1, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(start, indent);
    t->textBeforeOffset(indent, QAccessible::LineBoundary, &start, &end);
    QVERIFY(end <= indent - 1 && start < end);
    // The line after the indent line is the next paragraph's first line.
    t->textAfterOffset(indent + 2, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(start, indent + 3);

    // Every unit at, before and after every offset is answered, and moves on.
    for (const auto type :
         {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
          QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
        int offset = 0, steps = 0;
        while (steps++ <= t->characterCount()) {
            t->textAtOffset(offset, type, &start, &end);
            QVERIFY2(start <= offset && offset <= end, qPrintable(QString::number(type)));
            t->textBeforeOffset(offset, type, &start, &end);
            QVERIFY(start < 0 || end <= offset);
            const QString after = t->textAfterOffset(offset, type, &start, &end);
            if (start < 0)
                break;
            QCOMPARE(after, heard.mid(start, end - start));
            QVERIFY2(start > offset, qPrintable(QString::number(type)));
            offset = start;
        }
        QVERIFY2(steps <= t->characterCount() + 1, qPrintable(QString::number(type)));
    }

    // The text read follows an edit.
    QTextCursor first(pane()->document());
    first.insertText(QStringLiteral("　　· 新\n"));
    QVERIFY(t->text(0, 5).startsWith(QStringLiteral("　　　 新")));
    QCOMPARE(t->characterCount(), int(text.size()) + 6);
}

QTEST_MAIN(TestReadingPane)
#include "tst_readingpane.moc"
