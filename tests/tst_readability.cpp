// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "contrast.h"
#include "fakespeechengine.h"
#include "formfixture.h"
#include "panezoom.h"
#include "readaloud.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using velmora::contrastRatio;

namespace {

QPalette palette(const QHash<QPalette::ColorRole, QColor> &roles)
{
    QPalette p;
    for (auto it = roles.begin(); it != roles.end(); ++it)
        p.setColor(QPalette::All, it.key(), it.value());
    const QColor dim =
        roles.value(QPalette::Window).lightness() < 128 ? QColor(0x9A, 0x9A, 0x9A) : QColor(0x60, 0x60, 0x60);
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, dim);
    return p;
}

QPalette roles(QColor window, QColor text, QColor highlight, QColor highlighted, QColor base, QColor link)
{
    return palette({{QPalette::Window, window},
                    {QPalette::WindowText, text},
                    {QPalette::Base, base},
                    {QPalette::AlternateBase, base},
                    {QPalette::Text, text},
                    {QPalette::Button, window},
                    {QPalette::ButtonText, text},
                    {QPalette::BrightText, text},
                    {QPalette::Highlight, highlight},
                    {QPalette::HighlightedText, highlighted},
                    {QPalette::ToolTipBase, base},
                    {QPalette::ToolTipText, text},
                    {QPalette::PlaceholderText, text},
                    {QPalette::Link, link},
                    {QPalette::LinkVisited, link},
                    {QPalette::Light, text},
                    {QPalette::Midlight, text},
                    {QPalette::Mid, text},
                    {QPalette::Dark, text},
                    {QPalette::Shadow, text}});
}

// What a person sees in an area of the window: the most common colour as its
// background, and the pixel that stands out most from it as its text.
struct Seen
{
    QColor background;
    QColor text;
    double ratio = 1;
};

Seen look(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const qreal scale = image.devicePixelRatio(); // QT_SCALE_FACTOR=2 grabs twice the pixels
    const QRect r = QRect((QPointF(area.topLeft()) * scale).toPoint(), (QSizeF(area.size()) * scale).toSize())
                        .intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    Seen seen;
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            seen.background = QColor(it.key());
        }
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const double ratio = contrastRatio(QColor(it.key()), seen.background);
        if (ratio > seen.ratio) {
            seen.ratio = ratio;
            seen.text = QColor(it.key());
        }
    }
    return seen;
}

QRect inForm(const QWidget *w, const QRect &r)
{
    return QRect(w->mapTo(Form1, r.topLeft()), r.size());
}

} // namespace

class TestReadability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyTextMeetsAA_data();
    void everyTextMeetsAA();
    void fixedColoursOnlyChangeWhenNeeded();
    void doubleZoomCutsNothingOff_data();
    void doubleZoomCutsNothingOff();

private:
    QPalette m_normal;
};

void TestReadability::initTestCase()
{
    formfixture::startUp();
    m_normal = QApplication::palette();
}

void TestReadability::cleanup()
{
    formfixture::destroy();
    QApplication::setPalette(m_normal);
}

void TestReadability::everyTextMeetsAA_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("high contrast, dark") << roles(Qt::black, Qt::white, QColor(0x1A, 0xEB, 0xFF), Qt::black,
                                                  Qt::black, QColor(0xFF, 0xFF, 0x00));
    QTest::newRow("high contrast, light") << roles(Qt::white, Qt::black, QColor(0x37, 0x00, 0x6E), Qt::white,
                                                   Qt::white, QColor(0x00, 0x00, 0x9F));
    QTest::newRow("dark theme") << roles(QColor(0x35, 0x35, 0x35), QColor(0xE8, 0xE8, 0xE8),
                                         QColor(0x20, 0x60, 0xA0), Qt::white, QColor(0x23, 0x23, 0x23),
                                         QColor(0x6A, 0xB0, 0xF0));
}

void TestReadability::everyTextMeetsAA()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    QVERIFY(formfixture::create(true));
    auto *reader = Form1->readAloud();
    reader->setEngineFactory([] { return new FakeSpeechEngine; });
    Form1->ListBox1->setCurrentRow(2);
    QApplication::processEvents();

    struct Area
    {
        QString name;
        QRect rect;
        int pixels;
    };
    const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    QStringList failures;
    for (int page = 0; page < 3; ++page) {
        Form1->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        QList<Area> areas;
        const auto add = [&](const QString &name, const QWidget *w, const QRect &r) {
            areas.append({name, inForm(w, r), w->font().pixelSize()});
        };
        QTabBar *tabs = Form1->PageControl1->tabBar();
        for (int i = 0; i < tabs->count(); ++i)
            add(QStringLiteral("tab %1%2")
                    .arg(i)
                    .arg(i == page ? QLatin1String(" (selected)") : QLatin1String()),
                tabs, tabs->tabRect(i).adjusted(4, 6, -4, -6));
        for (QWidget *w : {static_cast<QWidget *>(Form1->Button1), static_cast<QWidget *>(Form1->Button2)})
            add(w->objectName(), w, w->rect().adjusted(3, 3, -3, -3));
        for (QWidget *w : {Form1->Label1, Form1->Label3})
            add(w->objectName(), w, w->rect());
        add(QStringLiteral("status bar"), Form1->StatusBar1->panel(),
            Form1->StatusBar1->panel()->rect().adjusted(0, 2, 0, 0));
        if (page == 0) {
            auto *list = Form1->ListBox1;
            add(QStringLiteral("contents row"), list->viewport(),
                list->visualItemRect(list->item(0)).adjusted(1, 1, -1, -1));
            add(QStringLiteral("contents row (selected)"), list->viewport(),
                list->visualItemRect(list->item(2)).adjusted(1, 1, -1, -1));
            add(QStringLiteral("Memo1"), Form1->Memo1->viewport(),
                Form1->Memo1->viewport()->rect().adjusted(2, 2, -2, -2));
        } else if (page == 1) {
            add(QStringLiteral("Memo2"), Form1->Memo2->viewport(),
                Form1->Memo2->viewport()->rect().adjusted(2, 2, -2, -2));
        } else {
            for (QWidget *w : std::initializer_list<QWidget *>{Form1->Label2, Form1->Label4, Form1->Label5})
                add(w->objectName(), w, w->rect());
        }
        const QImage image = Form1->grab().toImage();
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(QStringLiteral("%1-page%2.png")
                                                .arg(QString::fromLatin1(QTest::currentDataTag()))
                                                .arg(page + 1)));
        for (const Area &a : std::as_const(areas)) {
            const Seen seen = look(image, a.rect);
            const double needed = velmora::minimumContrast(a.pixels, false);
            qInfo("%s: %s on %s, %.2f:1", qPrintable(a.name), qPrintable(seen.text.name()),
                  qPrintable(seen.background.name()), seen.ratio);
            if (seen.ratio < needed)
                failures << QStringLiteral("%1 %2:1").arg(a.name).arg(seen.ratio, 0, 'f', 2);
        }
    }

    // The sentence being read, marked in the reading pane.
    Form1->PageControl1->setCurrentIndex(0);
    Form1->Memo1->setFocus();
    QTest::keyClick(Form1, Qt::Key_F5);
    QCOMPARE(reader->state(), velmora::ReadAloud::State::Reading);
    QTextCursor first(Form1->Memo1->document());
    const QRect line = Form1->Memo1->cursorRect(first);
    const QImage image = Form1->grab().toImage();
    if (!shots.isEmpty())
        image.save(QDir(shots).filePath(
            QStringLiteral("%1-reading.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
    const Seen mark = look(
        image,
        inForm(Form1->Memo1->viewport(), QRect(line.right() + 1, line.top() + 2, 200, line.height() - 4)));
    qInfo("reading mark: %s on %s, %.2f:1", qPrintable(mark.text.name()), qPrintable(mark.background.name()),
          mark.ratio);
    if (mark.ratio < 4.5)
        failures << QStringLiteral("reading mark %1:1").arg(mark.ratio, 0, 'f', 2);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(", "))));
}

void TestReadability::fixedColoursOnlyChangeWhenNeeded()
{
    QVERIFY(formfixture::create(true));
    const auto shown = [](const QWidget *w) { return w->palette().color(QPalette::WindowText); };
    const QColor fuchsia(0xFF, 0x00, 0xFF), green(0x00, 0x80, 0x00), red(0xFF, 0x00, 0x00);
    QCOMPARE(shown(Form1->Label1), fuchsia);
    QCOMPARE(shown(Form1->Label3), green);
    QCOMPARE(shown(Form1->Label4), red);

    // Dark: only the green falls short (4.1:1 on black) and gets a lighter green.
    QApplication::setPalette(roles(Qt::black, Qt::white, Qt::cyan, Qt::black, Qt::black, Qt::yellow));
    QTRY_VERIFY(shown(Form1->Label3) != green);
    const QColor lighter = shown(Form1->Label3);
    QVERIFY(contrastRatio(lighter, Qt::black) >= 4.5);
    QCOMPARE(lighter.hue(), green.hue());
    QVERIFY(lighter.lightness() > green.lightness());
    QCOMPARE(shown(Form1->Label1), fuchsia);
    QCOMPARE(shown(Form1->Label4), red);

    // Light high contrast: fuchsia and red fall short on white, green does not.
    QApplication::setPalette(roles(Qt::white, Qt::black, Qt::darkBlue, Qt::white, Qt::white, Qt::blue));
    QTRY_COMPARE(shown(Form1->Label3), green);
    QVERIFY(shown(Form1->Label1) != fuchsia && shown(Form1->Label4) != red);
    QCOMPARE(shown(Form1->Label1).hue(), fuchsia.hue());
    QCOMPARE(shown(Form1->Label4).hue(), red.hue());
    for (QWidget *w : {static_cast<QWidget *>(Form1->Label1), static_cast<QWidget *>(Form1->Label4)})
        QVERIFY(contrastRatio(shown(w), Qt::white) >= 4.5);

    // Back to the normal palette: the declared colours, as they were.
    QApplication::setPalette(m_normal);
    QTRY_COMPARE(shown(Form1->Label1), fuchsia);
    QCOMPARE(shown(Form1->Label3), green);
    QCOMPARE(shown(Form1->Label4), red);
}

void TestReadability::doubleZoomCutsNothingOff_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::newRow("longest entry") << 0 << 97;
    QTest::newRow("introduction") << 0 << -1;
    QTest::newRow("timetable") << 1 << -1;
}

void TestReadability::doubleZoomCutsNothingOff()
{
    QFETCH(int, page);
    QFETCH(int, row);
    QVERIFY(formfixture::create(true));
    if (row >= 0)
        Form1->ListBox1->setCurrentRow(row);
    Form1->PageControl1->setCurrentIndex(page);
    QPlainTextEdit *pane = page == 1 ? Form1->Memo2 : Form1->Memo1;
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(Form1, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(Form1->zoomOf(pane)->percent(), 200);
    QApplication::processEvents();

    // Every line wraps inside the pane: nothing runs past its right edge.
    const int width = pane->viewport()->width();
    QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next()) {
        QTextLayout *layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            QVERIFY2(layout->lineAt(i).naturalTextWidth() <= width,
                     qPrintable(QStringLiteral("block %1 line %2: %3 of %4")
                                    .arg(b.blockNumber())
                                    .arg(i)
                                    .arg(layout->lineAt(i).naturalTextWidth())
                                    .arg(width)));
    }
    // And the last line can be scrolled to.
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    QTextCursor end(pane->document());
    end.movePosition(QTextCursor::End);
    const QRect last = pane->cursorRect(end);
    QVERIFY2(last.top() >= 0 && last.bottom() <= pane->viewport()->height(),
             qPrintable(QStringLiteral("%1..%2 of %3")
                            .arg(last.top())
                            .arg(last.bottom())
                            .arg(pane->viewport()->height())));
}

QTEST_MAIN(TestReadability)
#include "tst_readability.moc"
