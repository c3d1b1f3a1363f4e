#include "readertools.h"

#include "Unit1.h"
#include "application.h"
#include "entryloader.h"
#include "searchpopup.h"

#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QWheelEvent>

namespace velmora {

namespace {

constexpr char DeclaredSizeProperty[] = "velmoraDeclaredPixelSize";
constexpr char ZoomProperty[] = "velmoraZoomPercent";

void addShortcut(QWidget *window, const QKeySequence &keys, std::function<void()> action)
{
    auto *shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [action = std::move(action)] { Application::guard(action); });
}

} // namespace

ReaderTools::ReaderTools(TForm1 *form) : QObject(form), m_form(form), m_popup(new SearchPopup(m_search, form))
{
    connect(m_popup, &SearchPopup::chosen, this,
            [this](int document, const QString &query) { Application::guard([&] { showFound(document, query); }); });

    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openSearch(); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_K), [this] { openSearch(); });
    addShortcut(form, QKeySequence(Qt::Key_F3), [this] { nextHit(1); });
    addShortcut(form, QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { nextHit(-1); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoom(currentPane(), 1); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoom(currentPane(), 1); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus), [this] { zoom(currentPane(), 1); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoom(currentPane(), -1); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_0), [this] { zoom(currentPane(), 0); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { stepEntry(1); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { stepEntry(-1); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_1), [this] { showPage(0); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_2), [this] { showPage(1); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_3), [this] { showPage(2); });
    addShortcut(form, QKeySequence(Qt::Key_F6), [this] { toggleListAndPane(); });
    addShortcut(form, QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });

    for (QPlainTextEdit *pane : {form->Memo1, form->Memo2}) {
        pane->viewport()->installEventFilter(this);
        // Hits belong to the text they were found in.
        connect(pane->document(), &QTextDocument::contentsChanged, this, [this, pane] {
            if (!m_marking && pane == m_hitPane)
                clearHits();
        });
    }
    form->Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(form->Memo1, &QWidget::customContextMenuRequested, this, &ReaderTools::showContextMenu);
}

QPlainTextEdit *ReaderTools::currentPane() const
{
    return m_form->PageControl1->currentWidget() == m_form->TabSheet3 ? m_form->Memo2 : m_form->Memo1;
}

void ReaderTools::buildIndex()
{
    // Decoded once, the first time the search opens, and kept in memory only.
    if (m_search.size() > 0)
        return;
    for (int row = 0; row < m_form->ListBox1->count() && row < 101; ++row)
        m_search.add(row + 1, m_form->ListBox1->item(row)->text(), loadEntryText(row));
    m_search.add(SearchPopup::Timetable, m_form->PageControl1->tabText(1), m_form->Memo2->toPlainText());
}

void ReaderTools::openSearch()
{
    buildIndex();
    m_popup->popup();
}

void ReaderTools::showFound(int document, const QString &query)
{
    QPlainTextEdit *pane = m_form->Memo1;
    if (document == SearchPopup::Timetable) {
        m_form->PageControl1->setCurrentIndex(1);
        pane = m_form->Memo2;
    } else {
        m_form->PageControl1->setCurrentIndex(0);
        ListBox *list = m_form->ListBox1;
        const int row = document - 1;
        if (list->itemIndex() == row)
            emit list->click(); // the same row again re-reads, as a click on it does
        else
            list->setCurrentRow(row);
        list->scrollToItem(list->item(row));
    }
    markHits(pane, query);
    pane->setFocus(Qt::OtherFocusReason);
}

void ReaderTools::markHits(QPlainTextEdit *pane, const QString &query)
{
    clearHits();
    const QString folded = foldForSearch(query);
    m_hits = findAll(foldForSearch(pane->toPlainText()), folded);
    m_hitLength = folded.size();
    m_hitPane = pane;
    m_current = m_hits.isEmpty() ? -1 : 0;
    paintHits();
}

void ReaderTools::clearHits()
{
    if (m_hitPane)
        m_hitPane->setExtraSelections({});
    m_hits.clear();
    m_current = -1;
    m_hitPane = nullptr;
}

void ReaderTools::paintHits()
{
    if (!m_hitPane)
        return;
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument *doc = m_hitPane->document();
    for (int i = 0; i < m_hits.size(); ++i) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(doc);
        mark.cursor.setPosition(int(m_hits[i]));
        mark.cursor.setPosition(int(m_hits[i] + m_hitLength), QTextCursor::KeepAnchor);
        mark.format.setBackground(i == m_current ? QColor(0xF0, 0xA0, 0x30) : QColor(0xFF, 0xE0, 0x8A));
        mark.format.setForeground(QColor(Qt::black));
        marks.append(mark);
    }
    m_marking = true;
    m_hitPane->setExtraSelections(marks);
    if (m_current >= 0) {
        QTextCursor at(doc);
        at.setPosition(int(m_hits[m_current]));
        m_hitPane->setTextCursor(at);
        m_hitPane->centerCursor(); // the hit in the middle of the pane, not at its edge
    }
    m_marking = false;
}

void ReaderTools::nextHit(int direction)
{
    if (m_hits.isEmpty())
        return;
    const int n = int(m_hits.size());
    m_current = ((m_current + direction) % n + n) % n;
    paintHits();
}

int ReaderTools::zoomPercent(const QPlainTextEdit *pane) const
{
    const QVariant z = pane->property(ZoomProperty);
    return z.isValid() ? z.toInt() : 100;
}

void ReaderTools::zoom(QPlainTextEdit *pane, int steps)
{
    // The declared size is whatever the window definition gave the pane.
    if (!pane->property(DeclaredSizeProperty).isValid())
        pane->setProperty(DeclaredSizeProperty, pane->font().pixelSize());
    const int declared = pane->property(DeclaredSizeProperty).toInt();
    const int percent = steps == 0 ? 100 : qBound(MinZoom, zoomPercent(pane) + steps * ZoomStep, MaxZoom);
    pane->setProperty(ZoomProperty, percent);
    // The pane's own font comes from the window's style sheet, which would
    // win over a font set here; its document's font is what is drawn.
    QFont font = pane->font();
    font.setPixelSize(qMax(1, (declared * percent + 50) / 100));
    pane->document()->setDefaultFont(font);
    // Shown briefly; the status text comes back by itself.
    m_form->StatusBar1->showMessage(QStringLiteral("缩放 %1%").arg(percent), 1500);
}

void ReaderTools::stepEntry(int direction)
{
    ListBox *list = m_form->ListBox1;
    m_form->PageControl1->setCurrentIndex(0);
    const int from = list->itemIndex();
    const int to = from < 0 ? 0 : qBound(0, from + direction, list->count() - 1);
    if (to != from)
        list->setCurrentRow(to);
}

void ReaderTools::showPage(int index)
{
    m_form->PageControl1->setCurrentIndex(index);
}

void ReaderTools::toggleListAndPane()
{
    showPage(0);
    if (m_form->ListBox1->hasFocus())
        m_form->Memo1->setFocus(Qt::OtherFocusReason);
    else
        m_form->ListBox1->setFocus(Qt::OtherFocusReason);
}

void ReaderTools::printEntry(QPrinter &printer)
{
    const QString title = m_form->Memo1->document()->firstBlock().text().trimmed();
    printer.setDocName(title.isEmpty() ? QStringLiteral("Velmora") : title);
    // A document of its own, laid out in pages; the pane's document is laid
    // out as one endless column and would print as a single page.
    QTextDocument pages;
    // Screen pixels mean nothing to a printer: the same size in points, as
    // the pane is designed at 96 pixels per inch.
    QFont font = m_form->Memo1->document()->defaultFont();
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    pages.setDefaultFont(font);
    pages.setPlainText(m_form->Memo1->toPlainText());
    pages.print(&printer);
}

void ReaderTools::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, m_form);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() == QDialog::Accepted)
        printEntry(printer);
}

void ReaderTools::showContextMenu(const QPoint &pos)
{
    std::unique_ptr<QMenu> menu(m_form->Memo1->createStandardContextMenu(pos));
    menu->addSeparator();
    QAction *find = menu->addAction(QStringLiteral("查找…"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction *print = menu->addAction(QStringLiteral("打印…"));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction *picked = menu->exec(m_form->Memo1->viewport()->mapToGlobal(pos));
    if (picked == find)
        Application::guard([this] { openSearch(); });
    else if (picked == print)
        Application::guard([this] { this->print(); });
}

bool ReaderTools::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            QPlainTextEdit *pane = watched == m_form->Memo2->viewport() ? m_form->Memo2 : m_form->Memo1;
            const int delta = wheel->angleDelta().y();
            if (delta != 0)
                zoom(pane, delta > 0 ? 1 : -1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
