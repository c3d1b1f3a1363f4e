// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>

#include <optional>

namespace velmora {

// The entries read in this session, for going back and forward; each visit
// keeps the reader's place in it. Held in memory only.
class ReadingHistory
{
public:
    struct Visit
    {
        int entry;
        int place; // the position of the first line in view

        bool operator==(const Visit &) const = default;
    };

    static constexpr int Limit = 500; // older visits are dropped

    // A newly chosen entry becomes the current visit and the visits after the
    // current one are dropped; choosing the current entry again adds nothing.
    void visit(int entry);
    // Where the reader is now in the current visit.
    void remember(int place);

    // The previous (next) visit, made current; nothing at either end.
    std::optional<Visit> back();
    std::optional<Visit> forward();

    bool canGoBack() const { return m_at > 0; }
    bool canGoForward() const { return m_at + 1 < m_visits.size(); }
    std::optional<Visit> current() const;
    int size() const { return int(m_visits.size()); }

private:
    QList<Visit> m_visits;
    qsizetype m_at = -1;
};

} // namespace velmora
