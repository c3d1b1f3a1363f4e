// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "searchpopup.h"

#include "accessibleroles.h"
#include "contrast.h"
#include "search.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// The hits the search found in a snippet put between 【 and 】: every kind
// of match, a heading's initials as much as a word.
QString bracketHits(const QString &text, const QList<TextSpan> &hits)
{
    QString out;
    qsizetype at = 0;
    for (const TextSpan &s : hits) {
        out += QStringView(text).mid(at, s.start - at);
        out += u'【';
        out += QStringView(text).mid(s.start, s.length);
        out += u'】';
        at = s.start + s.length;
    }
    out += QStringView(text).mid(at);
    return out;
}

// A snippet as it is heard: the ellipses that cut it, the key points'
// bullets (read "点号") and runs of spaces carry nothing a listener needs.
QString spoken(QString text)
{
    text.replace(QStringLiteral("…"), QStringLiteral(" "));
    text.replace(QChar(0x00B7), QChar(u'，'));
    static const QRegularExpression spaces(QStringLiteral("[\\s\\x{3000}]+"));
    static const QRegularExpression pauses(QStringLiteral("\\s*([，。；：])\\s*(，\\s*)*"));
    text.replace(spaces, QStringLiteral(" "));
    text.replace(pauses, QStringLiteral("\\1"));
    while (text.startsWith(u'，'))
        text.remove(0, 1);
    return text.trimmed();
}

// WenQuanYi Micro Hei maps the third-tone and ü letters (ǎ ǐ ǜ) to empty
// glyphs, so the pinyin lines take their Latin letters from a face that
// draws them; Chinese still comes from the window's face.
QString resultListStyle()
{
    const QStringList installed = QFontDatabase::families();
    for (const char *face : {"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans"})
        if (installed.contains(QLatin1String(face)))
            return QStringLiteral("QListWidget { font-family: \"%1\", \"微软雅黑\"; }")
                .arg(QLatin1String(face));
    return {};
}

// A colour drawn with some transparency, as it shows over the background.
QColor over(const QColor &colour, const QColor &background)
{
    const float a = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a),
                            colour.greenF() * a + background.greenF() * (1 - a),
                            colour.blueF() * a + background.blueF() * (1 - a));
}

// Every result is a title, its pinyin and a snippet, so the rows can share
// one height and the list lays out three texts, not every result: wrapping
// 87 of them before the first paint cost more than the search itself.
class ResultList : public QListWidget
{
public:
    explicit ResultList(QWidget *parent) : QListWidget(parent) { setUniformItemSizes(true); }

    // A height that holds every row's text: the rows whose text looks longest
    // are laid out, as wide as a row is with the scroll bar shown.
    int rowHeight() const
    {
        const int n = count();
        if (n == 0)
            return 0;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const int width = qMax(1, maximumViewportSize().width() - verticalScrollBar()->sizeHint().width());
        option.rect = QRect(0, 0, width, qMax(1, viewport()->height()));
        const QFontMetrics metrics(option.font);
        const int wide = qMax(1, metrics.horizontalAdvance(QChar(0x6C34)));
        const int narrow = qMax(1, metrics.averageCharWidth());
        // Lines and width as characters count them, without shaping.
        const auto guess = [&](const QString &text) {
            qint64 lines = 0, extent = 0;
            for (const QStringView line : QStringView(text).split(u'\n')) {
                qint64 w = 0;
                for (const QChar c : line)
                    w += c.unicode() >= 0x2E80 ? wide : narrow;
                lines += qMax<qint64>(1, (w + width - 1) / width);
                extent += w;
            }
            return std::pair{lines, extent};
        };
        std::vector<std::pair<std::pair<qint64, qint64>, int>> rows;
        rows.reserve(n);
        for (int row = 0; row < n; ++row)
            rows.push_back({guess(item(row)->text()), row});
        constexpr int Measured = 3;
        const auto last = rows.begin() + qMin<int>(Measured, n);
        std::partial_sort(rows.begin(), last, rows.end(),
                          [](const auto &a, const auto &b) { return a.first > b.first; });
        int height = 0;
        for (auto it = rows.begin(); it != last; ++it)
            height = qMax(height, itemDelegate()->sizeHint(option, indexFromItem(item(it->second))).height());
        return height;
    }
};

} // namespace

SearchPopup::SearchPopup(const HandbookSearch &search, QWidget *parent)
    : QFrame(parent),
      m_search(search),
      m_field(new QLineEdit(this)),
      m_results(new ResultList(this)),
      m_count(new QLabel(this))
{
    // A panel of the window, not a frame: Orca takes a frame for a window of
    // its own and, as it is never active, drops what happens in it.
    accessibleroles::setRole(this, QAccessible::Grouping);
    accessibleroles::makeNotification(m_count);
    m_count->setObjectName(QStringLiteral("SearchCount"));
    m_count->hide();
    setObjectName(QStringLiteral("SearchPopup"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_field->setObjectName(QStringLiteral("SearchField"));
    m_field->setClearButtonEnabled(true);
    m_results->setObjectName(QStringLiteral("SearchResults"));
    m_results->setWordWrap(true);
    m_results->setTextElideMode(Qt::ElideRight);
    m_results->setFocusPolicy(Qt::NoFocus); // the field keeps focus; arrows move the choice
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_results->setResizeMode(QListView::Adjust);
    showOwnTexts();
    keepReadable();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(m_field);
    layout->addWidget(m_count);
    layout->addWidget(m_results);
    hide();

    connect(m_field, &QLineEdit::textChanged, this, &SearchPopup::refresh);
    connect(m_results, &QListWidget::itemClicked, this, &SearchPopup::choose);
    m_field->installEventFilter(this);
}

QString SearchPopup::cleanQuery(const QString &typed)
{
    QString clean;
    clean.reserve(typed.size());
    for (const QChar c : typed) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        clean.append(c);
    }
    return clean;
}

QString SearchPopup::shortQuery(const QString &query)
{
    constexpr int Longest = 16;
    return query.size() <= Longest ? query : query.left(Longest) + QStringLiteral("…");
}

void SearchPopup::popup(QWidget *returnTo)
{
    QWidget *owner = parentWidget();
    m_returnFocus = returnTo;
    const int w = 520, h = 380;
    setGeometry((owner->width() - w) / 2, 40, w, h);
    raise();
    show();
    // Focused before the text is selected: a line edit focused by a shortcut
    // selects its text first, and Orca, hearing of the caret before the
    // focus, would never say where the focus went.
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
    refresh();
}

void SearchPopup::setDisplay(std::function<QString(const QString &)> shown)
{
    m_shown = std::move(shown);
    if (isVisible())
        refresh();
}

void SearchPopup::showOwnTexts()
{
    setAccessibleName(tr("搜索全书"));
    m_field->setPlaceholderText(tr("搜索全书（Esc 关闭，可用拼音）"));
    m_field->setAccessibleName(tr("搜索内容"));
    m_results->setAccessibleName(tr("搜索结果"));
    // The line edit's own clear button is a tool button with no name of its own.
    for (QToolButton *button : m_field->findChildren<QToolButton *>())
        button->setAccessibleName(tr("清除搜索内容"));
}

// Every text of the box at 4.5:1 at least, in any palette: the styles'
// placeholder (half the text's ink) and a chosen row's white on the
// highlight fall short of it.
void SearchPopup::keepReadable()
{
    QPalette field = m_field->palette();
    const QColor base = field.color(QPalette::Base);
    field.setColor(QPalette::PlaceholderText,
                   readableOn(over(field.color(QPalette::PlaceholderText), base), base, 4.5));
    m_field->setPalette(field);
    // The list has a style sheet of its own, which draws the chosen row.
    const QPalette list = palette();
    const QColor text = list.color(QPalette::HighlightedText);
    const QColor chosen = readableOn(list.color(QPalette::Highlight), text, 4.5);
    const QString sheet = resultListStyle()
        + QStringLiteral("QListWidget { selection-background-color: %1; selection-color: %2; }")
              .arg(chosen.name(), text.name());
    if (m_results->styleSheet() != sheet)
        m_results->setStyleSheet(sheet);
}

void SearchPopup::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        keepReadable();
    if (event->type() == QEvent::LanguageChange) {
        showOwnTexts();
        if (isVisible())
            refresh();
    }
    QFrame::changeEvent(event);
}

void SearchPopup::refresh()
{
    // Invisible characters never reach the search; the field shows what is searched.
    const QString typed = m_field->text();
    const QString query = cleanQuery(typed);
    if (query != typed) {
        const int at = int(cleanQuery(typed.left(m_field->cursorPosition())).size());
        const QSignalBlocker quiet(m_field);
        m_field->setText(query);
        m_field->setCursorPosition(at);
    }
    m_results->clear();
    const auto found = m_search.find(query);
    for (const auto &r : found) {
        // Title, its pinyin, then the snippet with the hits bracketed: the
        // first line stays the title alone.
        const QString snippet = m_shown(r.snippet);
        auto *item = new QListWidgetItem(m_shown(r.title) + u'\n' + r.reading + u'\n'
                                             + m_shown(bracketHits(r.snippet, r.snippetHits)),
                                         m_results);
        item->setData(Qt::UserRole, r.document);
        item->setToolTip(r.reading + u'\n' + snippet);
        // What a screen reader says: the title and the snippet, without the
        // pinyin line (letters to a Mandarin voice) or the hit brackets.
        item->setData(Qt::AccessibleTextRole, m_shown(r.title) + QStringLiteral("：") + spoken(snippet));
    }
    if (!query.trimmed().isEmpty() && found.isEmpty()) {
        // The query stays as typed.
        // Not a result to choose, but not greyed out either: it has to be read.
        auto *none = new QListWidgetItem(tr("没有找到“%1”").arg(shortQuery(query.trimmed())), m_results);
        none->setFlags(Qt::ItemIsEnabled);
    }
    const QSize rowSize(0, static_cast<ResultList *>(m_results)->rowHeight());
    for (int row = 0; row < m_results->count(); ++row)
        m_results->item(row)->setSizeHint(rowSize);
    if (!found.isEmpty())
        m_results->setCurrentRow(0);
    // The count, above the results and spoken as it changes.
    if (query.trimmed().isEmpty())
        accessibleroles::announce(m_count, {});
    else if (found.isEmpty())
        accessibleroles::announce(m_count, m_results->item(0)->text());
    else {
        // The hits as the entries mark them once opened.
        int hits = 0;
        for (const auto &r : found)
            hits += r.textHits;
        accessibleroles::announce(m_count,
                                  m_shown(tr("%n 条结果，共 %1 处", nullptr, int(found.size())).arg(hits)));
    }
}

void SearchPopup::choose()
{
    QListWidgetItem *item = m_results->currentItem();
    if (!item || !(item->flags() & Qt::ItemIsSelectable))
        return;
    const int document = item->data(Qt::UserRole).toInt();
    const QString query = m_field->text().trimmed();
    // The entry takes the focus first: hidden with the focus inside, the
    // popup would pass it to the next control (the exit button) on the way.
    emit chosen(document, query);
    hide();
}

bool SearchPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            hide();
            if (m_returnFocus)
                m_returnFocus->setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp: {
            const int step = key->key() == Qt::Key_Down ? 1
                : key->key() == Qt::Key_Up              ? -1
                : key->key() == Qt::Key_PageDown        ? 5
                                                        : -5;
            if (m_results->count() > 0)
                m_results->setCurrentRow(qBound(0, m_results->currentRow() + step, m_results->count() - 1));
            return true;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace velmora
