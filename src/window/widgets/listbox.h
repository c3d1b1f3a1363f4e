// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QListWidget>
#include <QTimer>

namespace velmora {

// A single-selection list whose rows have one fixed height and whose click
// event fires once for each user action that picks a row: a new row by mouse
// or keyboard, or a press on the row that is already selected. While an
// arrow key is held the click waits until the key is let go (or pauses), so
// holding it walks the rows as fast as a plain list and as quietly for a
// screen reader. Heading rows are named for screen readers by their title,
// without the mark and number, and described as 第 N 章.
class ListBox : public QListWidget
{
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)

public:
    explicit ListBox(QWidget *parent = nullptr);

    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int height);

    // Rows starting with the prefix are headings, shown in bold; the row
    // height stays fixed.
    void setHeadingPrefix(const QString &prefix);

    // The heading a row comes under, as screen readers hear it ("第 2 章
    // 增强自身排毒功能"); empty for a heading row and a row before any.
    QString sectionOf(int row) const;

    // The selected row, -1 when none is selected.
    int itemIndex() const;

    // Picks a row as the user would: a new row moves the selection, the row
    // already selected is chosen again (and re-read, as a press on it is).
    void chooseRow(int row);

signals:
    void click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    void selectionMoved();
    void nameRows(int first, int last);
    void announceCurrent();

    int m_itemHeight = 0;
    int m_lastIndex = -1;
    QString m_headingPrefix;
    bool m_repeating = false;
    QTimer m_held; // the click of a row reached by a held key
};

} // namespace velmora
