// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace velmora {

class HandbookSearch;

// The search box that floats over the window: a query field and the entries
// that hold the query, updated as the user types.
class SearchPopup : public QFrame
{
    Q_OBJECT

public:
    // Document number of the timetable in the search; entries are 1..101.
    static constexpr int Timetable = 0;

    SearchPopup(const HandbookSearch &search, QWidget *parent);

    // Shows the popup; Esc gives the focus to returnTo.
    void popup(QWidget *returnTo);

    // The query as searched: control, format (bidirectional overrides,
    // zero-width characters) and other invisible characters dropped.
    static QString cleanQuery(const QString &typed);
    // A query short enough for a message line.
    static QString shortQuery(const QString &query);
    // How the handbook's Simplified text is shown (its titles and
    // snippets); shows the results again. The box's own words come from tr().
    void setDisplay(std::function<QString(const QString &)> shown);
    QLineEdit *field() const { return m_field; }
    QListWidget *results() const { return m_results; }
    // The number of results, as shown and announced.
    QLabel *count() const { return m_count; }

signals:
    // The user picked a result: Enter, a click, or a double click.
    void chosen(int document, const QString &query);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void choose();
    void showOwnTexts();
    void keepReadable();

    const HandbookSearch &m_search;
    QLineEdit *m_field;
    QListWidget *m_results;
    QLabel *m_count;
    QWidget *m_returnFocus = nullptr;
    std::function<QString(const QString &)> m_shown = [](const QString &s) { return s; };
};

} // namespace velmora
