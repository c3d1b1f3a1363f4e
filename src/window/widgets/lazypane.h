// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPlainTextEdit>

namespace velmora {

// A text pane on a page that is not shown at start (the timetable). Its text
// is there from the start for everything that reads it; laying it out, which
// shapes every line, waits until the pane is first shown.
class LazyPane : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LazyPane(QWidget *parent = nullptr);

    // False until the pane has been shown once (or released early).
    bool laidOut() const;
    // Lays out from now on, shown or not.
    void release();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace velmora
