// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "entryloader.h"
#include "formfixture.h"
#include "hitmarker.h"
#include "readercommands.h"
#include "scriptdisplay.h"
#include "searchpopup.h"
#include "urlrecorder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using velmora::Script;

Q_DECLARE_METATYPE(velmora::Script)

namespace {

QString asShown(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Every text of the window that follows the script, by a name for messages.
QMap<QString, QString> followingTexts(TForm1 *f)
{
    QMap<QString, QString> t;
    t[QStringLiteral("Memo1")] = f->Memo1->toPlainText();
    t[QStringLiteral("Memo2")] = f->Memo2->toPlainText();
    for (int row = 0; row < f->ListBox1->count(); ++row)
        t[QStringLiteral("row %1").arg(row)] = f->ListBox1->item(row)->text();
    for (int page = 0; page < f->PageControl1->count(); ++page)
        t[QStringLiteral("page %1").arg(page)] = f->PageControl1->tabText(page);
    for (QWidget *w : {static_cast<QWidget *>(f->Button1), static_cast<QWidget *>(f->Button2),
                       static_cast<QWidget *>(f->Label1), static_cast<QWidget *>(f->Label3),
                       static_cast<QWidget *>(f->Label4), static_cast<QWidget *>(f->Label5)})
        t[w->objectName()] = w->property("text").toString();
    t[QStringLiteral("status")] = f->StatusBar1->panelText();
    for (QAction *a : f->commands()->convertible())
        t[QStringLiteral("action ") + a->shortcut().toString()] += a->text();
    t[QStringLiteral("search field")] = f->searchPopup()->field()->placeholderText();
    return t;
}

} // namespace

class TestScriptWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void followsLocale();
    void switchingShowsAndRestores_data();
    void switchingShowsAndRestores();
    void fixedTextsStay();
    void entryConvertedOnEverySelection();
    void traditionalSearchMarksShownText_data();
    void traditionalSearchMarksShownText();
    void pinyinShownInResults();
    void keyCyclesScripts();
    void contextMenuOffersScripts();
    void missingEditionSaysSo();
    void everySelectionIsTheEdition_data();
    void everySelectionIsTheEdition();
    void switchShowsNewScript();
    void simplifiedAfterTraditionalIsExact();

private:
    void type(const QString &text);
    void needTraditional();
    UrlRecorder m_urls;
};

void TestScriptWindow::initTestCase()
{
    formfixture::startUp();
}

void TestScriptWindow::init()
{
    velmora::ScriptConverter::setEditionDirectory({});
    QVERIFY(formfixture::create(false));
    m_urls.opened.clear();
}

void TestScriptWindow::cleanup()
{
    formfixture::destroy();
}

void TestScriptWindow::needTraditional()
{
    if (!velmora::traditionalDisplayAvailable())
        QSKIP("built without the Traditional editions");
}

void TestScriptWindow::type(const QString &text)
{
    QLineEdit *field = Form1->searchPopup()->field();
    field->clear();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// ctest runs this alone again under zh_TW and zh_HK.
void TestScriptWindow::followsLocale()
{
    const QString locale = QLocale::system().name();
    const QMap<QString, std::pair<Script, QString>> expected{
        {QStringLiteral("zh_TW"), {Script::Taiwan, QStringLiteral("軟體更新")}},
        {QStringLiteral("zh_HK"), {Script::HongKong, QStringLiteral("軟件更新")}},
        {QStringLiteral("C"), {Script::Simplified, QStringLiteral("软件更新")}},
    };
    if (!expected.contains(locale))
        QSKIP(qPrintable(QStringLiteral("no expectation for %1").arg(locale)));
    auto [script, button] = expected[locale];
    if (!velmora::traditionalDisplayAvailable())
        std::tie(script, button) = std::pair(Script::Simplified, QStringLiteral("软件更新"));
    QCOMPARE(Form1->scriptDisplay()->script(), script);
    QCOMPARE(Form1->Button2->text(), button);
    QVERIFY(Form1->commands()->scriptChoices[int(script)]->isChecked());
}

void TestScriptWindow::switchingShowsAndRestores_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("timetable");
    QTest::addColumn<QString>("row");
    QTest::newRow("Taiwan") << Script::Taiwan << "軟體更新"
                            << "人體排毒時間表"
                            << "多喝水，喝對水";
    QTest::newRow("Hong Kong") << Script::HongKong << "軟件更新"
                               << "人體排毒時間表"
                               << "多喝水，喝對水";
}

void TestScriptWindow::switchingShowsAndRestores()
{
    needTraditional();
    QFETCH(Script, script);
    QFETCH(QString, button);
    QFETCH(QString, timetable);
    QFETCH(QString, row);
    const QMap<QString, QString> declared = followingTexts(Form1);
    QVERIFY(Form1->showScript(script));

    QCOMPARE(Form1->Button2->text(), button);
    QCOMPARE(Form1->PageControl1->tabText(1), timetable);
    QVERIFY(Form1->Memo2->toPlainText().startsWith(timetable + u'\n'));
    QCOMPARE(Form1->ListBox1->item(15)->text(), row);
    // The introduction as the converter shows its declared text, by phrase.
    velmora::ScriptConverter converter;
    QVERIFY(converter.setScript(script));
    QCOMPARE(Form1->Memo1->toPlainText(), converter.convert(declared[QStringLiteral("Memo1")]));
    QVERIFY(Form1->Memo1->toPlainText().contains(QStringLiteral("腸道是")));
    QCOMPARE(Form1->commands()->zoomReset->text(), QStringLiteral("還原大小"));
    QVERIFY(Form1->Label5->text().contains(QStringLiteral("Ctrl+Shift+T")));
    QVERIFY(Form1->StatusBar1->panelText().contains(QStringLiteral("免費")));
    QVERIFY(Form1->searchPopup()->field()->placeholderText().contains(QStringLiteral("全書")));
    // Every following text changed, except those with nothing to convert.
    const QMap<QString, QString> shown = followingTexts(Form1);
    int changed = 0;
    for (auto it = declared.begin(); it != declared.end(); ++it)
        changed += shown[it.key()] != it.value();
    QVERIFY2(changed > declared.size() * 3 / 4, qPrintable(QString::number(changed)));

    // Back to Simplified: every declared text exactly as it was.
    QVERIFY(Form1->showScript(Script::Simplified));
    const QMap<QString, QString> back = followingTexts(Form1);
    for (auto it = declared.begin(); it != declared.end(); ++it)
        QCOMPARE(back[it.key()], it.value());
}

void TestScriptWindow::fixedTextsStay()
{
    needTraditional();
    const QString label2 = Form1->Label2->text();
    const QString version = Form1->Edit_SoftVer->text();
    for (Script script : {Script::Taiwan, Script::HongKong}) {
        QVERIFY(Form1->showScript(script));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Velmora1.0.20131129"));
        QCOMPARE(Form1->Label2->text(), label2);
        QCOMPARE(Form1->Edit_SoftVer->text(), version);

        // The links' addresses are those of the Simplified display.
        m_urls.opened.clear();
        for (QWidget *w : {static_cast<QWidget *>(Form1->Button2), static_cast<QWidget *>(Form1->Label1),
                           static_cast<QWidget *>(Form1->Label3)})
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCOMPARE(m_urls.opened.size(), 3);
        for (const QUrl &url : m_urls.opened)
            QVERIFY2(url.toString(QUrl::FullyEncoded).endsWith(QStringLiteral("qq=VelmoraTome1.0.20131129")),
                     qPrintable(url.toString()));

        // The error box says what it says in Simplified.
        Form1->ListBox1->addItem(QStringLiteral("没有正文的一行"));
        QString text, title;
        QTimer::singleShot(50, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                title = box->windowTitle();
                box->button(QMessageBox::Ok)->click();
            }
        });
        Form1->ListBox1->setCurrentRow(101);
        QCOMPARE(text, QStringLiteral("Resource Resource_102 not found."));
        QCOMPARE(title, QStringLiteral("Velmora"));
        delete Form1->ListBox1->takeItem(101);
    }
}

void TestScriptWindow::entryConvertedOnEverySelection()
{
    needTraditional();
    QVERIFY(Form1->showScript(Script::Taiwan));
    velmora::ScriptConverter taiwan;
    QVERIFY(taiwan.setScript(Script::Taiwan));
    Form1->ListBox1->setCurrentRow(8);
    const QString shown = Form1->Memo1->toPlainText();
    QCOMPARE(shown, taiwan.convert(asShown(velmora::loadEntryText(8))));
    QVERIFY(shown.startsWith(QStringLiteral("皮膚\n")));

    // Read afresh: the reader's edits go when the row is chosen again.
    Form1->Memo1->setPlainText(QStringLiteral("edited"));
    Form1->ListBox1->setCurrentRow(9);
    Form1->ListBox1->setCurrentRow(8);
    QCOMPARE(Form1->Memo1->toPlainText(), shown);

    // Switching back shows the entry exactly as loaded.
    QVERIFY(Form1->showScript(Script::Simplified));
    QCOMPARE(Form1->Memo1->toPlainText(), asShown(velmora::loadEntryText(8)));
}

void TestScriptWindow::traditionalSearchMarksShownText_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("Simplified query") << "方便面";
    QTest::newRow("Taiwan query") << "泡麵";
    QTest::newRow("pinyin") << "fangbianmian";
}

// The Taiwan edition prints 方便面 as 泡麵, Taiwan's own word, one character
// shorter: every mark sits on the word as shown.
void TestScriptWindow::traditionalSearchMarksShownText()
{
    needTraditional();
    QFETCH(QString, query);
    QVERIFY(Form1->showScript(Script::Taiwan));
    Form1->openSearch();
    type(query);
    auto *results = Form1->searchPopup()->results();
    QVERIFY(results->count() > 0);
    int row = -1;
    for (int i = 0; i < results->count() && row < 0; ++i) {
        const int document = results->item(i)->data(Qt::UserRole).toInt();
        if (document > 0 && velmora::loadEntryText(document - 1).count(QStringLiteral("方便面")) >= 2)
            row = i;
    }
    QVERIFY(row >= 0);
    QVERIFY(results->item(row)->text().contains(QStringLiteral("泡麵")));
    const int document = results->item(row)->data(Qt::UserRole).toInt();
    results->setCurrentRow(row);
    QTest::keyClick(Form1->searchPopup()->field(), Qt::Key_Return);

    QCOMPARE(Form1->ListBox1->itemIndex(), document - 1);
    const QString shown = Form1->Memo1->toPlainText();
    const QList<QTextEdit::ExtraSelection> marks = Form1->Memo1->extraSelections();
    QCOMPARE(marks.size(), velmora::loadEntryText(document - 1).count(QStringLiteral("方便面")));
    for (const auto &m : marks)
        QCOMPARE(m.cursor.selectedText(), QStringLiteral("泡麵"));
    QCOMPARE(Form1->Memo1->textCursor().position(), int(Form1->hitsOf(Form1->Memo1)->hits().first()));
}

void TestScriptWindow::pinyinShownInResults()
{
    Form1->openSearch();
    type(QStringLiteral("pifu"));
    auto *results = Form1->searchPopup()->results();
    QVERIFY(results->count() > 0);
    QCOMPARE(results->item(0)->data(Qt::UserRole).toInt(), 9);
    QCOMPARE(results->item(0)->text().split(u'\n').mid(0, 2), (QStringList{"皮肤", "pí fū"}));
    if (velmora::traditionalDisplayAvailable()) {
        QVERIFY(Form1->showScript(Script::HongKong));
        QCOMPARE(results->item(0)->text().split(u'\n').mid(0, 2), (QStringList{"皮膚", "pí fū"}));
    }
}

void TestScriptWindow::keyCyclesScripts()
{
    needTraditional();
    const QStringList expected{"軟體更新", "軟件更新", "软件更新", "軟體更新"};
    for (const QString &button : expected) {
        QTest::keyClick(Form1, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Form1->Button2->text(), button);
    }
    QVERIFY(Form1->commands()->scriptChoices[int(Script::Taiwan)]->isChecked());
}

void TestScriptWindow::contextMenuOffersScripts()
{
    needTraditional();
    QStringList seen;
    QTimer::singleShot(100, [&seen] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                if (a->isCheckable())
                    seen << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
            // Choosing one from the menu switches the window.
            for (QAction *a : menu->actions())
                if (a->text() == QStringLiteral("繁體（香港）"))
                    a->trigger();
            menu->close();
        }
    });
    emit Form1->Memo1->customContextMenuRequested(QPoint(20, 20));
    QCOMPARE(seen, (QStringList{"简体*", "繁體（台灣）", "繁體（香港）"}));
    QCOMPARE(Form1->scriptDisplay()->script(), Script::HongKong);
    QCOMPARE(Form1->Button2->text(), QStringLiteral("軟件更新"));
}

void TestScriptWindow::missingEditionSaysSo()
{
    needTraditional();
    QTemporaryDir empty;
    velmora::ScriptConverter::setEditionDirectory(empty.path());
    QVERIFY(!Form1->showScript(Script::Taiwan));
    QCOMPARE(Form1->scriptDisplay()->script(), Script::Simplified);
    QCOMPARE(Form1->Button2->text(), QStringLiteral("软件更新"));
    QVERIFY(Form1->commands()->scriptChoices[int(Script::Simplified)]->isChecked());
    QVERIFY2(Form1->StatusBar1->currentMessage().contains(QStringLiteral("仍显示简体")),
             qPrintable(Form1->StatusBar1->currentMessage()));
    QVERIFY(Form1->StatusBar1->currentMessage().contains(QStringLiteral("zh-TW")));
}

void TestScriptWindow::everySelectionIsTheEdition_data()
{
    QTest::addColumn<Script>("script");
    QTest::newRow("Taiwan") << Script::Taiwan;
    QTest::newRow("Hong Kong") << Script::HongKong;
}

// Every entry is shown as its edition has it, and hits found in the
// Simplified text land where the edition's map puts them; the timetable too.
void TestScriptWindow::everySelectionIsTheEdition()
{
    needTraditional();
    QFETCH(Script, script);
    velmora::ScriptConverter direct;
    QVERIFY(direct.setScript(script));
    const QString timetable = Form1->Memo2->toPlainText();
    Form1->ListBox1->setCurrentRow(40);
    QVERIFY(Form1->showScript(script));
    // Every third unit, two long: spans inside, across and after changed phrases.
    const auto everyThird = [](QStringView text) {
        QList<velmora::TextSpan> spans;
        for (qsizetype at = 0; at + 2 <= text.size(); at += 3)
            spans.append({at, 2});
        return spans;
    };
    for (int row = 0; row < Form1->ListBox1->count(); ++row) {
        Form1->ListBox1->setCurrentRow(row);
        const QString source = asShown(velmora::loadEntryText(row));
        velmora::ConversionMap map;
        QCOMPARE(Form1->Memo1->toPlainText(), direct.convert(source, &map));
        QCOMPARE(Form1->scriptDisplay()->hitsInPane(Form1->Memo1, everyThird),
                 map.toConverted(everyThird(source)));
    }
    velmora::ConversionMap map;
    QCOMPARE(Form1->Memo2->toPlainText(), direct.convert(timetable, &map));
    QCOMPARE(Form1->scriptDisplay()->hitsInPane(Form1->Memo2, everyThird),
             map.toConverted(everyThird(timetable)));
}

// Switched from one Traditional script to the other: the pane, and each
// entry chosen later, is in the new script.
void TestScriptWindow::switchShowsNewScript()
{
    needTraditional();
    velmora::ScriptConverter hongKong;
    QVERIFY(hongKong.setScript(Script::HongKong));
    QVERIFY(Form1->showScript(Script::Taiwan));
    Form1->ListBox1->setCurrentRow(97);
    QVERIFY(Form1->showScript(Script::HongKong));
    QCOMPARE(Form1->Memo1->toPlainText(), hongKong.convert(asShown(velmora::loadEntryText(97))));
    QCOMPARE(Form1->Button2->text(), QStringLiteral("軟件更新"));
    for (const int row : {98, 96, 0, 100, 97}) {
        Form1->ListBox1->setCurrentRow(row);
        QCOMPARE(Form1->Memo1->toPlainText(), hongKong.convert(asShown(velmora::loadEntryText(row))));
    }
}

// Back to Simplified: every text exactly as declared at once, and every
// entry exactly as loaded.
void TestScriptWindow::simplifiedAfterTraditionalIsExact()
{
    needTraditional();
    Form1->ListBox1->setCurrentRow(97);
    const QMap<QString, QString> declared = followingTexts(Form1);
    QVERIFY(Form1->showScript(Script::Taiwan));
    QVERIFY(Form1->showScript(Script::Simplified));
    const QMap<QString, QString> back = followingTexts(Form1);
    for (auto it = declared.begin(); it != declared.end(); ++it)
        QCOMPARE(back[it.key()], it.value());
    for (int row = 0; row < Form1->ListBox1->count(); ++row) {
        Form1->ListBox1->setCurrentRow(row);
        QCOMPARE(Form1->Memo1->toPlainText(), asShown(velmora::loadEntryText(row)));
    }
}

QTEST_MAIN(TestScriptWindow)
#include "tst_scriptwindow.moc"
