// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "listbox.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyledItemDelegate>

namespace velmora {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    explicit FixedHeightDelegate(ListBox *list) : QStyledItemDelegate(list), m_list(list) { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_list->itemHeight() > 0)
            size.setHeight(m_list->itemHeight());
        return size;
    }

private:
    const ListBox *m_list;
};

} // namespace

ListBox::ListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new FixedHeightDelegate(this));
    connect(this, &QListWidget::itemSelectionChanged, this, &ListBox::selectionMoved);
    m_held.setSingleShot(true);
    m_held.setInterval(250);
    connect(&m_held, &QTimer::timeout, this, [this] {
        if (itemIndex() >= 0)
            emit click();
    });
    // Rows renamed (another script) are named again for screen readers.
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    nameRows(from.row(), to.row());
            });
}

void ListBox::setItemHeight(int height)
{
    m_itemHeight = height;
    doItemsLayout();
}

void ListBox::setHeadingPrefix(const QString &prefix)
{
    m_headingPrefix = prefix;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *it = item(row);
        QFont font; // only the weight: the rest comes from the list
        if (!prefix.isEmpty() && it->text().startsWith(prefix))
            font.setBold(true);
        it->setFont(font);
    }
    nameRows(0, count() - 1);
}

void ListBox::nameRows(int first, int last)
{
    if (m_headingPrefix.isEmpty())
        return;
    // "■2.增强自身排毒功能" is heard as "增强自身排毒功能, 第 2 章" (name and
    // description), not with the names of a square and a full stop.
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)[.．、]\\s*"));
    for (int row = qMax(0, first); row <= last && row < count(); ++row) {
        QListWidgetItem *it = item(row);
        const QString text = it->text();
        if (!text.startsWith(m_headingPrefix))
            continue;
        QString title = text.mid(m_headingPrefix.size());
        const QRegularExpressionMatch m = numbered.match(title);
        QString chapter;
        if (m.hasMatch()) {
            chapter = tr("第 %1 章").arg(m.captured(1));
            title = title.mid(m.capturedLength());
        }
        const QString &name = title;
        // Set only when it differs: setting data reports the row changed again.
        if (it->data(Qt::AccessibleTextRole).toString() != name)
            it->setData(Qt::AccessibleTextRole, name);
        if (it->data(Qt::AccessibleDescriptionRole).toString() != chapter)
            it->setData(Qt::AccessibleDescriptionRole, chapter);
    }
}

QString ListBox::sectionOf(int row) const
{
    if (m_headingPrefix.isEmpty() || row < 0 || row >= count()
        || item(row)->text().startsWith(m_headingPrefix))
        return {};
    for (int at = row - 1; at >= 0; --at) {
        const QListWidgetItem *heading = item(at);
        if (!heading->text().startsWith(m_headingPrefix))
            continue;
        const QString chapter = heading->data(Qt::AccessibleDescriptionRole).toString();
        const QString title = heading->data(Qt::AccessibleTextRole).toString();
        return chapter.isEmpty() ? title : chapter + u' ' + title;
    }
    return {};
}

int ListBox::itemIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::chooseRow(int row)
{
    if (row == itemIndex())
        emit click();
    else
        setCurrentRow(row);
}

void ListBox::selectionMoved()
{
    const int index = itemIndex();
    if (index == m_lastIndex)
        return;
    m_lastIndex = index;
    if (index < 0)
        return;
    if (m_repeating)
        m_held.start();
    else
        emit click();
}

void ListBox::announceCurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current.row());
    QAccessible::updateAccessibility(&event);
}

void ListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QListView reports its current row as focused even when the list has
    // no focus, and Orca then says the focus moved to the list: when another
    // control picks an entry, the focus stays where the keyboard is.
    if (hasFocus())
        QListWidget::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void ListBox::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    // With nothing chosen the row Qt makes current is not chosen either, and
    // the first Down chooses it: no current row until then, so that Down is
    // heard as a move to row 1. Otherwise the chosen row is said on entering.
    if (itemIndex() < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else
        announceCurrent();
}

void ListBox::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat()) {
        m_repeating = false;
        if (m_held.isActive()) {
            m_held.stop();
            if (itemIndex() >= 0)
                emit click();
        }
    }
    QListWidget::keyReleaseEvent(event);
}

void ListBox::mousePressEvent(QMouseEvent *event)
{
    const int pressed = indexAt(event->position().toPoint()).row();
    const bool again = event->button() == Qt::LeftButton && pressed >= 0 && pressed == itemIndex();
    QListWidget::mousePressEvent(event);
    if (again && itemIndex() == pressed)
        emit click();
}

void ListBox::keyPressEvent(QKeyEvent *event)
{
    m_repeating = event->isAutoRepeat();
    // With nothing chosen yet, the first arrow key chooses the first row; the
    // row that merely has focus does not count as chosen.
    if (itemIndex() < 0 && count() > 0 && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex &index,
                                                              const QEvent *event) const
{
    // A row, once chosen, stays chosen: Ctrl+click or Ctrl+Space must not
    // leave the list without a selection.
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    if (index.isValid() && (flags & (QItemSelectionModel::Toggle | QItemSelectionModel::Deselect)))
        flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

} // namespace velmora
