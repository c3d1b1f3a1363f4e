// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Unit1.h"

#include "accessibleroles.h"
#include "application.h"
#include "contrast.h"
#include "crossreferencelinks.h"
#include "entryloader.h"
#include "findbar.h"
#include "hitmarker.h"
#include "linkpreview.h"
#include "links.h"
#include "navigator.h"
#include "outline.h"
#include "panezoom.h"
#include "programlanguage.h"
#include "readaloud.h"
#include "readercommands.h"
#include "readingtypography.h"
#include "scriptdisplay.h"
#include "searchpopup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>

using velmora::Application;

TForm1 *Form1 = nullptr;

// A fixed dialog-like frame: minimize and close, no maximize. Given at
// construction: setting them after the definition is loaded re-parents the
// window and resolves every control's style again.
TForm1::TForm1(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowCloseButtonHint)
{
    // A frame named by its title, as screen readers expect of a window; set
    // before the definition is loaded asks for the window's interface.
    velmora::accessibleroles::install();
    velmora::accessibleroles::setRole(this, QAccessible::Window);
    setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The reading pane is heard as its content: no bullet names, no silent indent lines.
    velmora::accessibleroles::makeSpokenText(Memo1);

    connect(ListBox1, &velmora::ListBox::click, this,
            [this] { Application::guard([this] { ListBox1Click(ListBox1); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Application::guard([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { Application::guard([this] { Button2Click(Button2); }); });
    connect(Label1, &velmora::LinkLabel::click, this,
            [this] { Application::guard([this] { Label1Click(Label1); }); });
    connect(Label3, &velmora::LinkLabel::click, this,
            [this] { Application::guard([this] { Label3Click(Label3); }); });

    setUpReadingAids();
    // Every control is made: the skin joins the window's one style sheet
    // before any of them is polished, so that each is styled once.
    SkinData1->apply();
}

TForm1::~TForm1()
{
    if (m_readAloud)
        m_readAloud->disconnect(this);
}

// The icon is read once the first frame has been painted: decoding it
// before held that frame back (3.5 M instructions, the image plugins with it).
// Read as the PNG it is, it loads no image plugin at all.
bool TForm1::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_iconAsked) {
        m_iconAsked = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                setWindowIcon(
                    QPixmap::fromImage(QImage(QStringLiteral(":/velmora/icons/velmora-64.png"), "PNG")));
            },
            Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void TForm1::create()
{
    Application::guard([this] { FormCreate(this); });
}

void TForm1::FormCreate(QObject *)
{
    velmora::ProductTag = QStringLiteral("VelmoraTome");
    Form1->setWindowTitle(QStringLiteral("Velmora") + Edit_SoftVer->text());
}

void TForm1::ListBox1Click(QObject *)
{
    // Read afresh on every selection: a failed read leaves the pane as it was.
    const int row = ListBox1->itemIndex();
    const QString text = velmora::loadEntryText(row);
    m_navigator->leavingEntry();
    m_scripts->showInPane(Memo1, text);
    m_navigator->enteredEntry(row);
    nameEntryPane();
}

// A screen reader in the pane hears of the new text by caret events before
// any focus event, and says neither: the status bar says which entry (or the
// timetable) is shown; with hits marked, the find bar's counter names it.
void TForm1::announceOpened(QPlainTextEdit *pane)
{
    StatusBar1->showMessage(pane->document()->firstBlock().text().trimmed(), 4000);
}

// The pane is named with the entry it shows and its section: a screen
// reader in the pane hears the new title when a link, a search result or Ctrl+PageDown changes
// it, and the focus stays announced where it is.
void TForm1::nameEntryPane()
{
    const QString title = Memo1->document()->firstBlock().text().trimmed();
    const QString section = ListBox1->sectionOf(ListBox1->itemIndex());
    Memo1->setAccessibleName(title.isEmpty()         ? tr("正文")
                                 : section.isEmpty() ? tr("正文：%1").arg(title)
                                                     : tr("正文：%1（%2）").arg(title, section));
}

void TForm1::Button1Click(QObject *)
{
    close();
}

void TForm1::Button2Click(QObject *)
{
    velmora::openPublisherPage(velmora::PublisherPage::Update, Edit_SoftVer->text());
}

void TForm1::Label1Click(QObject *)
{
    velmora::openPublisherPage(velmora::PublisherPage::HealthGoods, Edit_SoftVer->text());
}

void TForm1::Label3Click(QObject *)
{
    velmora::openPublisherPage(velmora::PublisherPage::BeautyGoods, Edit_SoftVer->text());
}

// Search, zoom, keys and printing over the fixed layout. Each part gets only
// the controls it acts on; the commands reach them through here.
void TForm1::setUpReadingAids()
{
    using namespace velmora;
    // First: the reading pane gets its typeset document before anything
    // else holds on to the pane's document.
    m_typography = new ReadingTypography(Memo1);
    QStringList rows;
    for (int row = 0; row < ListBox1->count(); ++row)
        rows.append(ListBox1->item(row)->text());
    const EntryTitles titles = EntryTitles::fromContentsRows(rows);
    m_typography->setTitles(titles);
    m_links = new CrossReferenceLinks(Memo1);
    m_links->setTitles(titles);
    ListBox1->setHeadingPrefix(QStringLiteral("■"));
    // A link's target in brief, on the pane and for screen readers.
    m_preview = new LinkPreview(
        m_links, Memo1, this, [](int entry) { return loadEntryText(entry - 1); },
        [this](const QString &t) { return m_scripts ? m_scripts->shown(t) : t; });
    m_links->setSummary([this](int entry) { return m_preview->spokenSummary(entry); });
    m_outline = new EntryOutline(this);

    m_commands = new ReaderCommands(this);
    m_navigator = new ReadingNavigator({PageControl1, TabSheet1, ListBox1, Memo1, TabSheet3, Memo2}, this);
    m_entryHits = new HitMarker(Memo1);
    m_timetableHits = new HitMarker(Memo2);
    m_entryZoom = new PaneZoom(Memo1);
    m_timetableZoom = new PaneZoom(Memo2);

    const auto on = [this](QAction *action, auto handler) {
        connect(action, &QAction::triggered, this, [handler] { Application::guard(handler); });
    };
    on(m_commands->findInEntry, [this] { openFindBar(); });
    on(m_commands->find, [this] { openSearch(); });
    // F3 and Shift+F3 go through the marks of the page shown.
    for (const auto &[action, direction] :
         {std::pair{m_commands->findNext, 1}, std::pair{m_commands->findPrevious, -1}})
        on(action, [this, direction] {
            if (PageControl1->currentWidget() != TabSheet2)
                m_finding->step(m_navigator->currentPane(), direction);
        });
    on(m_commands->zoomIn, [this] { zoomCurrentPane(1); });
    on(m_commands->zoomOut, [this] { zoomCurrentPane(-1); });
    on(m_commands->zoomReset, [this] { zoomCurrentPane(0); });
    // Commands that show an entry leave the reader in its text, so Space
    // never reaches the exit button by accident.
    on(m_commands->nextEntry, [this] {
        m_navigator->stepEntry(1);
        Memo1->setFocus(Qt::OtherFocusReason);
    });
    on(m_commands->previousEntry, [this] {
        m_navigator->stepEntry(-1);
        Memo1->setFocus(Qt::OtherFocusReason);
    });
    on(m_commands->nextHeading, [this] { m_outline->step(m_navigator->currentPane(), 1); });
    on(m_commands->previousHeading, [this] { m_outline->step(m_navigator->currentPane(), -1); });
    on(m_commands->outline, [this] { m_outline->popup(m_navigator->currentPane()); });
    connect(m_outline, &EntryOutline::notice, this,
            [this](const QString &message) { StatusBar1->showMessage(message, 4000); });
    // The page is said even when the focus is on a control outside it (the
    // exit button), where no screen reader hears the tabs change.
    // Said first: the page's own hit counter, if any, comes back after it.
    for (int i = 0; i < m_commands->pages.size(); ++i)
        on(m_commands->pages[i], [this, i] {
            if (!qobject_cast<QTabBar *>(QApplication::focusWidget()))
                StatusBar1->showMessage(PageControl1->tabText(i), 2000);
            m_navigator->showPage(i);
        });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { nameShownPage(); });
    on(m_commands->switchPane, [this] { m_navigator->toggleListAndPane(); });
    on(m_commands->print, [this] { printShownPage(); });
    on(m_commands->printPreview, [this] {
        if (PageControl1->currentWidget() != TabSheet2)
            m_navigator->preview(m_navigator->currentPane(), this);
    });
    connect(m_navigator, &ReadingNavigator::printed, this, [this](const QString &done) {
        StatusBar1->showMessage(paneName(m_navigator->currentPane()) + tr("：") + done, 5000);
    });
    // Zoom, print and find act on the page that is shown; the About page has
    // nothing to zoom, print or find in.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm1::updateCommandsForPage);
    updateCommandsForPage();
    on(m_commands->back, [this] {
        m_navigator->back();
        Memo1->setFocus(Qt::OtherFocusReason);
    });
    on(m_commands->forward, [this] {
        m_navigator->forward();
        Memo1->setFocus(Qt::OtherFocusReason);
    });
    connect(m_navigator, &ReadingNavigator::historyChanged, this, [this] {
        m_commands->back->setEnabled(m_navigator->history().canGoBack());
        m_commands->forward->setEnabled(m_navigator->history().canGoForward());
    });
    // A link opens its entry as choosing its row would.
    connect(m_links, &CrossReferenceLinks::selected, this, [this](const QString &text) {
        StatusBar1->showMessage(m_scripts->shown(tr("链接：%1，按 Enter 打开")).arg(text), 4000);
    });
    connect(m_links, &CrossReferenceLinks::opened, this, [this](int entry) {
        Application::guard([&] {
            m_navigator->showEntry(entry - 1);
            announceOpened(Memo1);
        });
    });

    // The hit counter while moving through hits; gone with the marks.
    m_finding = new FindBars(StatusBar1, this);
    m_finding->addPane(Memo1, m_entryHits);
    m_finding->addPane(Memo2, m_timetableHits);

    for (PaneZoom *zoom : {m_entryZoom, m_timetableZoom}) {
        connect(zoom, &PaneZoom::wheelStepRequested, zoom, &PaneZoom::zoomBy);
        // Shown briefly; the status text comes back by itself.
        const QPlainTextEdit *pane = zoom == m_entryZoom ? Memo1 : Memo2;
        connect(zoom, &PaneZoom::zoomed, this, [this, pane](int percent) {
            StatusBar1->showMessage(tr("%1缩放 %2%").arg(paneName(pane)).arg(percent), 1500);
        });
    }

    for (QPlainTextEdit *pane : std::initializer_list<QPlainTextEdit *>{Memo1, Memo2}) {
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane](const QPoint &pos) { showContextMenu(pane, pos); });
    }
    showComposedTexts();
    // The fixed colours stay; under a dark or high-contrast palette a readable
    // shade of each takes their place.
    m_colours = new FixedColourGuard(this, {Label1, Label3, Label4});
    setUpReadAloud();
    setUpScripts();
}

// The About page's key list and licence, made from the commands and tr().
void TForm1::nameShownPage()
{
    if (auto *stack = PageControl1->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
        stack && PageControl1->currentIndex() >= 0)
        stack->setAccessibleName(PageControl1->tabText(PageControl1->currentIndex()));
}

void TForm1::showComposedTexts()
{
    // Each page is named as its tab, and so is the stack that holds them (a
    // layered pane to screen readers, said when the focus enters a page).
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setAccessibleName(PageControl1->tabText(i));
    nameShownPage();
    Label5->setText(Label5->text() + u'\n' + m_commands->keyList());
    // Two lines, as the page has room for: the licences, then where their texts are.
    Label6->setText(tr("Velmora 版本 %1　程序：GPL-3.0-or-later　手册文字：CC BY-SA 4.0")
                        .arg(QStringLiteral(VELMORA_VERSION))
                    + u'\n' + licenceTextsPlace() + u'\u3000' + tr("手册仅供参考，不能代替医生的诊治。"));
}

// Where the licence texts are: the packages put them beside the program on
// Windows, in Debian's copyright file on Linux.
QString TForm1::licenceTextsPlace() const
{
#if defined(Q_OS_WIN)
    return tr("许可全文：程序文件夹中的 licenses 文件夹");
#else
    // The installed program's own prefix; a program run from its build folder names the package's.
    QString copyright =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/velmora/copyright");
    if (!QFileInfo::exists(copyright))
        copyright = QStringLiteral("/usr/share/doc/velmora/copyright");
    return tr("许可全文：%1").arg(QDir::cleanPath(copyright));
#endif
}

// A new translation: every text of the definition from it again, then
// those made in code. A message in the status bar goes; a lasting one
// (reading aloud) is said again.
void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_commands) {
        retranslateUi(this);
        m_commands->retranslate();
        showComposedTexts();
        StatusBar1->clearMessage();
        if (m_readAloud)
            m_readAloud->retranslate();
    }
    QWidget::changeEvent(event);
}

void TForm1::setUpReadAloud()
{
    using velmora::ReadAloud;
    m_readAloud = new ReadAloud(this);
    m_readAloud->setEngineFactory(Application::speechEngines());
    const auto on = [this](QAction *action, auto handler) {
        connect(action, &QAction::triggered, this, [handler] { Application::guard(handler); });
    };
    on(m_commands->readAloud, [this] { readAloudHere(); });
    on(m_commands->pauseReading, [this] { m_readAloud->togglePause(); });
    on(m_commands->stopReading, [this] { m_readAloud->stop(); });
    on(m_commands->slower, [this] { m_readAloud->changeRate(-1); });
    on(m_commands->faster, [this] { m_readAloud->changeRate(1); });
    connect(m_readAloud, &ReadAloud::notice, this,
            [this](const QString &message, int timeout) { StatusBar1->showMessage(message, timeout); });
    connect(m_readAloud, &ReadAloud::progress, this,
            [this](const QString &message) { StatusBar1->showMessage(message); });
    connect(m_readAloud, &ReadAloud::stateChanged, this, [this](ReadAloud::State state) {
        const bool busy = state != ReadAloud::State::Idle;
        m_commands->stopReading->setEnabled(busy);
        m_commands->pauseReading->setEnabled(state == ReadAloud::State::Reading
                                             || state == ReadAloud::State::Paused);
        m_commands->setPauseResumes(state == ReadAloud::State::Paused);
        if (!busy)
            StatusBar1->clearMessage();
    });
}

void TForm1::readAloudHere()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == Memo1 || focus == Memo2)
        return m_readAloud->read(static_cast<QPlainTextEdit *>(focus));
    if (PageControl1->currentWidget() == TabSheet2)
        // One paragraph per label, never run together as one sentence.
        return m_readAloud->readText(
            QStringList{Label2->text(), Label4->text(), Label5->text(), Label6->text()}.join(
                QChar::ParagraphSeparator),
            TabSheet2);
    m_readAloud->read(m_navigator->currentPane());
}

// Everything shown in Chinese follows the script: the handbook's own texts
// (the contents rows and the panes) from their declared text here, the
// program's words through its translations (showScript). The caption, the
// site address and the links' addresses stay as they are.
void TForm1::setUpScripts()
{
    using namespace velmora;
    m_scripts = new ScriptDisplay(this);
    for (int row = 0; row < ListBox1->count(); ++row) {
        QListWidgetItem *item = ListBox1->item(row);
        m_rows.append(item->text());
        m_scripts->addText(item->text(), [item](const QString &t) { item->setText(t); });
    }
    m_timetableTitle = PageControl1->tabText(PageControl1->indexOf(TabSheet3));
    m_timetableText = Memo2->toPlainText();
    m_scripts->addPane(Memo1);
    m_scripts->addPane(Memo2);
    connect(m_scripts, &ScriptDisplay::scriptChanged, this, [this] {
        if (m_popup)
            m_popup->setDisplay([this](const QString &t) { return m_scripts->shown(t); });
        // Cross-references are found by the titles as the pane shows them.
        QStringList shownRows;
        for (const QString &row : m_rows)
            shownRows.append(m_scripts->shown(row));
        const EntryTitles titles = EntryTitles::fromContentsRows(shownRows);
        m_typography->setTitles(titles);
        m_links->setTitles(titles);
        if (ListBox1->itemIndex() >= 0)
            nameEntryPane();
    });
    // Hits are found in the declared text and carried over to the shown one.
    for (HitMarker *hits : {m_entryHits, m_timetableHits})
        hits->setFinder([this, pane = hits->pane()](const QString &query) {
            makeFolder();
            return m_scripts->hitsInPane(pane,
                                         [&](QStringView text) { return m_search.hitsIn(text, query); });
        });

    const QList<Script> order{Script::Simplified, Script::Taiwan, Script::HongKong};
    for (int i = 0; i < m_commands->scriptChoices.size(); ++i)
        connect(m_commands->scriptChoices[i], &QAction::triggered, this,
                [this, script = order[i]] { Application::guard([&] { showScript(script); }); });
    connect(m_commands->nextScript, &QAction::triggered, this, [this, order] {
        Application::guard(
            [&] { showScript(order[(order.indexOf(m_scripts->script()) + 1) % order.size()]); });
    });

    // The session starts in the locale's script; nothing is stored.
    if (traditionalDisplayAvailable())
        showScript(scriptForLocale(QLocale::system()));
}

bool TForm1::showScript(velmora::Script script)
{
    using velmora::Script;
    bool shown = m_scripts->setScript(script);
    if (shown && !velmora::ProgramLanguage::show(script)) {
        // Both or neither: the handbook and the program's words in one script.
        m_scripts->setScript(velmora::ProgramLanguage::shown());
        shown = false;
    }
    // Every widget has its words again before this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    if (!shown)
        StatusBar1->showMessage(tr("无法显示繁体（%1），仍显示简体")
                                    .arg(m_scripts->errorString().isEmpty() ? tr("缺少程序的繁体翻译")
                                                                            : m_scripts->errorString()),
                                10000);
    const QList<Script> order{Script::Simplified, Script::Taiwan, Script::HongKong};
    m_commands->scriptChoices[order.indexOf(m_scripts->script())]->setChecked(true);
    return shown;
}

// Made when first opened, as the search popup is: its field's clear button
// costs start-up time.
velmora::FindBar *TForm1::findBarOf(QPlainTextEdit *pane)
{
    return m_finding->barOf(pane);
}

// Made when first needed: a line edit's clear button loads its icon, a sixth
// of everything the window costs to start.
velmora::SearchPopup *TForm1::searchPopup()
{
    if (!m_popup) {
        m_popup = new velmora::SearchPopup(m_search, this);
        if (m_scripts->script() != velmora::Script::Simplified)
            m_popup->setDisplay([this](const QString &t) { return m_scripts->shown(t); });
        connect(m_popup, &velmora::SearchPopup::chosen, this, [this](int document, const QString &query) {
            Application::guard([&] { showFound(document, query); });
        });
    }
    return m_popup;
}

velmora::HitMarker *TForm1::hitsOf(const QPlainTextEdit *pane) const
{
    return pane == Memo2 ? m_timetableHits : m_entryHits;
}

velmora::PaneZoom *TForm1::zoomOf(const QPlainTextEdit *pane) const
{
    return pane == Memo2 ? m_timetableZoom : m_entryZoom;
}

void TForm1::buildSearchIndex()
{
    // Decoded once, the first time the search opens, and kept in memory only.
    if (m_search.size() > 0)
        return;
    makeFolder();
    const int entries = qMin(int(m_rows.size()), velmora::storedEntryCount());
    for (int row = 0; row < entries; ++row)
        m_search.add(row + 1, m_rows[row], velmora::loadEntryText(row));
    m_search.add(velmora::SearchPopup::Timetable, m_timetableTitle, m_timetableText);
}

void TForm1::makeFolder()
{
    if (m_folder)
        return;
    m_folder = std::make_unique<velmora::ScriptFolder>();
    m_search.setFolder(m_folder.get());
}

void TForm1::openSearch()
{
    buildSearchIndex();
    // Esc goes back to the list or pane the reader was in; once an entry has
    // been shown, never to the exit button.
    QWidget *from = focusWidget();
    QWidget *back = from;
    if (from != ListBox1 && from != Memo1 && from != Memo2 && ListBox1->itemIndex() >= 0)
        back = PageControl1->currentWidget() == TabSheet3 ? static_cast<QWidget *>(Memo2) : Memo1;
    searchPopup()->popup(back);
}

void TForm1::openFindBar()
{
    m_finding->open(m_navigator->currentPane());
}

void TForm1::showFound(int document, const QString &query)
{
    QPlainTextEdit *pane = Memo1;
    if (document == velmora::SearchPopup::Timetable) {
        m_navigator->showTimetable();
        pane = Memo2;
    } else {
        m_navigator->showEntry(document - 1);
    }
    // The find bar takes the query: its field, the marks and the counter agree.
    m_finding->showQuery(pane, query);
    pane->setFocus(Qt::OtherFocusReason);
    if (hitsOf(pane)->hits().isEmpty())
        announceOpened(pane);
}

void TForm1::updateCommandsForPage()
{
    const bool hasText = PageControl1->currentWidget() != TabSheet2;
    for (QAction *a : {m_commands->zoomIn, m_commands->zoomOut, m_commands->zoomReset, m_commands->print,
                       m_commands->printPreview, m_commands->findInEntry, m_commands->nextHeading,
                       m_commands->previousHeading, m_commands->outline})
        a->setEnabled(hasText);
}

QString TForm1::paneName(const QPlainTextEdit *pane) const
{
    return pane == Memo2 ? PageControl1->tabText(PageControl1->indexOf(TabSheet3)) : tr("正文");
}

void TForm1::zoomCurrentPane(int steps)
{
    if (PageControl1->currentWidget() == TabSheet2)
        return;
    zoomOf(m_navigator->currentPane())->zoomBy(steps);
}

void TForm1::printShownPage()
{
    if (PageControl1->currentWidget() == TabSheet2)
        return;
    QPlainTextEdit *pane = m_navigator->currentPane();
    const QString done = m_navigator->print(pane, this);
    if (!done.isEmpty())
        StatusBar1->showMessage(paneName(pane) + tr("：") + done, 5000);
}

void TForm1::showContextMenu(QPlainTextEdit *pane, const QPoint &pos)
{
    // Qt's own commands come in the script from Qt's translation.
    std::unique_ptr<QMenu> menu(pane->createStandardContextMenu(pos));
    menu->addSeparator();
    if (pane == Memo1) {
        menu->addAction(m_commands->back);
        menu->addAction(m_commands->forward);
        menu->addSeparator();
    }
    menu->addAction(m_commands->findInEntry);
    menu->addAction(m_commands->find);
    menu->addAction(m_commands->print);
    menu->addAction(m_commands->printPreview);
    menu->addSeparator();
    // Read from this pane, whichever had focus before the menu opened.
    QAction *read = menu->addAction(m_commands->readAloud->text(), [this, pane] {
        Application::guard([this, pane] { m_readAloud->read(pane); });
    });
    read->setShortcut(m_commands->readAloud->shortcut());
    menu->addAction(m_commands->pauseReading);
    menu->addAction(m_commands->stopReading);
    menu->addAction(m_commands->slower);
    menu->addAction(m_commands->faster);

    // The voices are known once the engine has answered; opening the menu
    // asks it, so they are there the next time.
    QMenu *voices = menu->addMenu(tr("朗读语音"));
    auto *group = new QActionGroup(voices);
    for (const velmora::SpeechVoice &voice : m_readAloud->voices()) {
        QAction *choice =
            voices->addAction(voice.name, [this, name = voice.name] { m_readAloud->chooseVoice(name); });
        choice->setCheckable(true);
        choice->setChecked(voice.name == m_readAloud->voice());
        group->addAction(choice);
    }
    if (voices->isEmpty()) {
        const velmora::SpeechEngine *engine = m_readAloud->engine();
        const bool asking = !engine || engine->state() == velmora::SpeechEngine::State::Connecting;
#if defined(Q_OS_WIN)
        const QString missing = tr("没有中文语音：请在“设置 → 时间和语言 → 语音”中添加");
#else
        const QString missing = tr("没有中文语音：请安装 speech-dispatcher-espeak-ng");
#endif
        voices->addAction(asking ? tr("正在查找中文语音…") : missing)->setEnabled(false);
        m_readAloud->connectEngine();
    }
    if (m_commands->scripts->isVisible()) {
        menu->addSeparator();
        menu->addActions(m_commands->scriptChoices);
    }
    menu->exec(pane->viewport()->mapToGlobal(pos));
}
