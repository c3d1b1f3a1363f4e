// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "crossreferences.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace velmora {

// The cross-references in a reading pane as links: the hand cursor over
// them, a click or Enter opens the entry, Tab and Shift+Tab select the next
// and previous link while the pane has focus (past the last one Tab leaves
// the pane as before), and the pane's accessible description names the
// selected link for screen readers. The text is only read, never changed.
class CrossReferenceLinks : public QObject
{
    Q_OBJECT

public:
    explicit CrossReferenceLinks(QPlainTextEdit *pane);

    void setTitles(const EntryTitles &titles);
    // What a selected link's description adds about where it goes.
    void setSummary(std::function<QString(int entry)> summary) { m_summary = std::move(summary); }

    // Every link in the pane's text, left to right.
    const QList<CrossReference> &links() const;
    // The link under a point of the pane's viewport.
    std::optional<CrossReference> linkAt(const QPoint &viewportPos) const;
    // The link the selection covers exactly, as Tab selects it.
    std::optional<CrossReference> selectedLink() const;
    // Selects the next (or previous) link from the cursor, or from the lines
    // in view when the cursor is out of view; false when none.
    bool selectNext(bool forward);

signals:
    void opened(int entry);
    // Tab or Shift+Tab selected a link; its text as the pane shows it.
    void selected(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void describeSelection();
    void showWhole(int start, int end);

    QPlainTextEdit *m_pane;
    QWidget *m_viewport = nullptr;
    EntryTitles m_titles;
    mutable QList<CrossReference> m_links;
    mutable bool m_stale = true;
    std::optional<CrossReference> m_pressed;
    bool m_overLink = false;
    QString m_description; // the pane's own, shown when no link is selected
    std::function<QString(int)> m_summary;
};

} // namespace velmora
