// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakespeechengine.h"
#include "findbar.h"
#include "formfixture.h"
#include "programlanguage.h"
#include "readaloud.h"
#include "readercommands.h"
#include "scriptdisplay.h"
#include "searchpopup.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using velmora::Script;

Q_DECLARE_METATYPE(velmora::Script)

namespace {

// Characters only Simplified script has, made at build time from Unihan and
// OpenCC's character table, less the forms the region writes.
const QSet<char32_t> &simplifiedOnly(Script script)
{
    static QMap<Script, QSet<char32_t>> sets;
    if (!sets.contains(script)) {
        QFile file(
            QStringLiteral(VELMORA_SIMPLIFIED_ONLY_PREFIX)
            + (script == Script::HongKong ? QStringLiteral("zh-HK.txt") : QStringLiteral("zh-TW.txt")));
        QSet<char32_t> &s = sets[script];
        if (file.open(QIODevice::ReadOnly))
            for (const char32_t c : QString::fromUtf8(file.readAll()).toUcs4())
                if (c > 0x2e80)
                    s.insert(c);
    }
    return sets[script];
}

// Every visible kind of text the window and what it opens show, by where it
// was seen.
class Texts
{
public:
    void add(const QString &where, const QString &text)
    {
        if (!text.isEmpty())
            m_seen.insert(where + QStringLiteral(": ") + text);
    }

    void addAction(const QString &where, const QAction *a)
    {
        add(where + QStringLiteral(" action"), a->text());
        add(where + QStringLiteral(" action tip"), a->toolTip());
        add(where + QStringLiteral(" action status tip"), a->statusTip());
        if (a->menu())
            addMenu(where + QStringLiteral(" > ") + a->text(), a->menu());
    }

    void addMenu(const QString &where, const QMenu *menu)
    {
        add(where + QStringLiteral(" title"), menu->title());
        for (const QAction *a : menu->actions())
            addAction(where, a);
    }

    void addWidget(const QWidget *w)
    {
        const QString where = QLatin1String(w->metaObject()->className()) + u' ' + w->objectName();
        for (const char *property :
             {"text", "windowTitle", "placeholderText", "toolTip", "statusTip", "whatsThis", "accessibleName",
              "accessibleDescription", "title", "panelText"})
            add(where + u' ' + QLatin1String(property), w->property(property).toString());
        if (const auto *edit = qobject_cast<const QPlainTextEdit *>(w))
            add(where + QStringLiteral(" text"), edit->toPlainText());
        if (const auto *list = qobject_cast<const QListWidget *>(w))
            for (int row = 0; row < list->count(); ++row) {
                add(where + QStringLiteral(" item"), list->item(row)->text());
                add(where + QStringLiteral(" item tip"), list->item(row)->toolTip());
            }
        if (const auto *tabs = qobject_cast<const QTabWidget *>(w))
            for (int page = 0; page < tabs->count(); ++page) {
                add(where + QStringLiteral(" tab"), tabs->tabText(page));
                add(where + QStringLiteral(" tab tip"), tabs->tabToolTip(page));
            }
        if (const auto *bar = qobject_cast<const QStatusBar *>(w))
            add(where + QStringLiteral(" message"), bar->currentMessage());
        if (const auto *menu = qobject_cast<const QMenu *>(w))
            addMenu(where, menu);
        else
            for (const QAction *a : w->actions())
                addAction(where, a);
    }

    // What is in view: a hidden widget (the closed search box with its last
    // results, a page not shown) is read when it is shown.
    void addTree(const QWidget *top)
    {
        if (!top->isVisible())
            return;
        addWidget(top);
        for (const QWidget *w : top->findChildren<QWidget *>())
            if (w->isVisible())
                addWidget(w);
    }

    // Everything shown now: the window and every other window (popups, menus, dialogs).
    void addEverything()
    {
        for (const QWidget *top : QApplication::topLevelWidgets())
            addTree(top);
    }

    // The texts with a Simplified-only character, the character marked.
    QStringList simplified(Script script, const QSet<QString> &exempt) const
    {
        QStringList found;
        for (const QString &seen : m_seen) {
            const QString text = seen.mid(seen.indexOf(QStringLiteral(": ")) + 2);
            if (exempt.contains(text))
                continue;
            for (const char32_t c : seen.toUcs4())
                if (simplifiedOnly(script).contains(c)) {
                    found.append(QStringLiteral("[%1] %2").arg(QString::fromUcs4(&c, 1), seen.left(300)));
                    break;
                }
        }
        found.sort();
        return found;
    }

    qsizetype size() const { return m_seen.size(); }

private:
    QSet<QString> m_seen;
};

} // namespace

class TestProgramWords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyCommandInScript_data();
    void everyCommandInScript();
    void readingStateSaidAgain();
    void qtOwnTranslation_data();
    void qtOwnTranslation();

private:
    void needTraditional();
    // Runs each command once and everything it opens, gathering what is shown.
    void runEverything(Texts &texts);
    QList<QPointer<FakeSpeechEngine>> m_engines;
};

void TestProgramWords::initTestCase()
{
    formfixture::startUp();
    // The tables themselves: Simplified forms in, their Traditional ones,
    // the characters both scripts share and the region's own forms out.
    for (Script script : {Script::Taiwan, Script::HongKong}) {
        QVERIFY(simplifiedOnly(script).size() > 2000);
        for (const char32_t c : QStringLiteral("处没书简体这").toUcs4())
            QVERIFY(simplifiedOnly(script).contains(c));
        for (const char32_t c : QStringLiteral("處沒書簡體這干后里只台").toUcs4())
            QVERIFY2(!simplifiedOnly(script).contains(c), qPrintable(QString::fromUcs4(&c, 1)));
    }
    QVERIFY(!simplifiedOnly(Script::Taiwan).contains(U'床'));
    QVERIFY(!simplifiedOnly(Script::HongKong).contains(U'温'));
    QVERIFY(simplifiedOnly(Script::Taiwan).contains(U'温'));
}

void TestProgramWords::init()
{
    QVERIFY(formfixture::create(true));
    m_engines.clear();
    Form1->readAloud()->setEngineFactory([this] {
        auto *e = new FakeSpeechEngine(velmora::SpeechEngine::State::Ready);
        m_engines.append(e);
        return e;
    });
}

void TestProgramWords::cleanup()
{
    formfixture::destroy();
    velmora::ProgramLanguage::show(Script::Simplified);
}

void TestProgramWords::needTraditional()
{
    if (!velmora::traditionalDisplayAvailable())
        QSKIP("built without Traditional display");
}

void TestProgramWords::runEverything(Texts &texts)
{
    texts.addEverything();
    // Modal dialogs (print) and menus are read while open, then closed.
    // The timer goes with the call: one that opens nothing leaves none behind.
    const auto whileOpen = [&texts](auto open) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(100);
        QObject::connect(&timer, &QTimer::timeout, [&texts] {
            texts.addEverything();
            if (QWidget *modal = QApplication::activeModalWidget())
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        open();
        texts.addEverything();
    };
    velmora::ReaderCommands *commands = Form1->commands();
    QSet<QAction *> skip{commands->nextScript};
    for (QAction *a : commands->scriptChoices)
        skip.insert(a);
    Form1->ListBox1->setCurrentRow(5);
    for (QAction *a : Form1->actions()) {
        if (skip.contains(a))
            continue;
        if (!a->isEnabled()) // the About page's; shown on the first page below
            Form1->PageControl1->setCurrentIndex(0);
        whileOpen([a] { a->trigger(); });
        QTest::qWait(20);
        texts.addEverything();
        if (a == commands->readAloud) {
            // Reading, then paused: both say where they are.
            QTRY_VERIFY(!m_engines.isEmpty());
            commands->pauseReading->trigger();
            texts.addEverything();
            commands->pauseReading->trigger();
        }
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        Form1->searchPopup()->hide();
    }
    commands->stopReading->trigger();

    // The search: results, and none found.
    Form1->openSearch();
    for (const QString &query : {QStringLiteral("喝水"), QStringLiteral("qzqzqz")}) {
        Form1->searchPopup()->field()->setText(query);
        texts.addEverything();
    }
    Form1->searchPopup()->field()->setText(QStringLiteral("喝水"));
    QTest::keyClick(Form1->searchPopup()->field(), Qt::Key_Return);
    texts.addEverything(); // the hit counter
    commands->findNext->trigger();
    texts.addEverything();

    // The find bar: a hit counter and nothing found.
    Form1->openFindBar();
    QLineEdit *field = Form1->findBarOf(Form1->Memo1)->field();
    for (const QString &query : {QStringLiteral("水"), QStringLiteral("qzqzqz")}) {
        field->setText(query);
        QTest::keyClick(field, Qt::Key_Return);
        texts.addEverything();
    }
    QTest::keyClick(field, Qt::Key_Escape);

    // The reading pane's menu, with Qt's own commands and the voices.
    for (QPlainTextEdit *pane : {Form1->Memo1, static_cast<QPlainTextEdit *>(Form1->Memo2)})
        whileOpen([pane] { emit pane->customContextMenuRequested(QPoint(20, 20)); });
    // Every page.
    for (int page = 0; page < Form1->PageControl1->count(); ++page) {
        Form1->PageControl1->setCurrentIndex(page);
        texts.addEverything();
    }
}

void TestProgramWords::everyCommandInScript_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("hitCounter");
    QTest::addColumn<QString>("findPlaceholder");
    // Taiwan's own computing words for the program's (尋找), not the handbook's.
    QTest::newRow("Taiwan") << Script::Taiwan << QStringLiteral("第 1 處，共")
                            << QStringLiteral("在本條中尋找");
    QTest::newRow("Hong Kong") << Script::HongKong << QStringLiteral("第 1 處，共")
                               << QStringLiteral("在本條中查找");
}

void TestProgramWords::everyCommandInScript()
{
    needTraditional();
    QFETCH(Script, script);
    QFETCH(QString, hitCounter);
    QFETCH(QString, findPlaceholder);
    // Each script choice is named in its own script, whichever is shown.
    const QSet<QString> ownNames{QStringLiteral("简体"), QStringLiteral("简体*")};

    // In Simplified the same walk sees Simplified words: it reads what it should.
    Texts simplified;
    runEverything(simplified);
    QVERIFY2(simplified.simplified(script, ownNames).size() > 50,
             qPrintable(QString::number(simplified.size())));

    QVERIFY(Form1->showScript(script));
    Texts texts;
    runEverything(texts);
    QVERIFY(texts.size() > 100);
    const QStringList wrong = texts.simplified(script, ownNames);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    // Words made in code once the script was chosen, and the definition's;
    // the counter speaks of the page shown.
    Form1->PageControl1->setCurrentIndex(0);
    Form1->findBarOf(Form1->Memo1)->field()->setText(QStringLiteral("水"));
    QVERIFY2(Form1->StatusBar1->currentMessage().startsWith(hitCounter),
             qPrintable(Form1->StatusBar1->currentMessage()));
    QCOMPARE(Form1->findBarOf(Form1->Memo1)->field()->placeholderText(), findPlaceholder);
    QCOMPARE(Form1->PageControl1->tabText(2), QStringLiteral("關於"));
}

// A switch while paused: the pause command still says it resumes, and the
// status line says where the reading is in the new script.
void TestProgramWords::readingStateSaidAgain()
{
    needTraditional();
    // The About page: its text stays while the script changes (a pane's
    // new text would end the reading).
    Form1->PageControl1->setCurrentWidget(Form1->TabSheet2);
    Form1->readAloudHere();
    QTRY_VERIFY(!m_engines.isEmpty());
    QTRY_COMPARE(Form1->readAloud()->state(), velmora::ReadAloud::State::Reading);
    Form1->commands()->pauseReading->trigger();
    QCOMPARE(Form1->commands()->pauseReading->text(), QStringLiteral("继续朗读"));
    QVERIFY(Form1->showScript(Script::Taiwan));
    QCOMPARE(Form1->readAloud()->state(), velmora::ReadAloud::State::Paused);
    QCOMPARE(Form1->commands()->pauseReading->text(), QStringLiteral("繼續朗讀"));
    QVERIFY2(Form1->StatusBar1->currentMessage().startsWith(QStringLiteral("已暫停朗讀：第 1 句")),
             qPrintable(Form1->StatusBar1->currentMessage()));
    QVERIFY(Form1->showScript(Script::Simplified));
    QCOMPARE(Form1->commands()->pauseReading->text(), QStringLiteral("继续朗读"));
    QVERIFY(Form1->StatusBar1->currentMessage().startsWith(QStringLiteral("已暂停朗读")));
    Form1->commands()->stopReading->trigger();
}

void TestProgramWords::qtOwnTranslation_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("file");
    QTest::newRow("Simplified") << Script::Simplified << "qtbase_zh_CN.qm";
    QTest::newRow("Taiwan") << Script::Taiwan << "qtbase_zh_TW.qm";
    // Debian's Qt has no Hong Kong file: Taiwan's stands in.
    QTest::newRow("Hong Kong") << Script::HongKong
                               << (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                                     + QStringLiteral("/qtbase_zh_HK.qm"))
                                       ? "qtbase_zh_HK.qm"
                                       : "qtbase_zh_TW.qm");
}

void TestProgramWords::qtOwnTranslation()
{
    QFETCH(Script, script);
    QFETCH(QString, file);
    const QString path = velmora::ProgramLanguage::qtTranslation(script);
    if (path.isEmpty())
        QSKIP("Qt's translations are not installed (Debian: qt6-translations-l10n)");
    QCOMPARE(QFileInfo(path).fileName(), file);
    // The program's own are compiled in.
    const QString own = velmora::ProgramLanguage::programTranslation(script);
    QCOMPARE(own.isEmpty(), script == Script::Simplified);
    if (!own.isEmpty())
        QVERIFY2(QFileInfo(own).size() > 1000, qPrintable(own));
    // Qt's own menu in the script: Qt's Select All.
    QVERIFY(velmora::ProgramLanguage::show(script));
    const QString selectAll = QCoreApplication::translate("QWidgetTextControl", "Select All");
    QVERIFY2(selectAll != QStringLiteral("Select All"), qPrintable(selectAll));
    if (script != Script::Simplified) {
        const QString text = selectAll;
        for (const char32_t c : text.toUcs4())
            QVERIFY2(!simplifiedOnly(script).contains(c), qPrintable(text));
    }
}

QTEST_MAIN(TestProgramWords)
#include "tst_programwords.moc"
