// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "history.h"

namespace velmora {

void ReadingHistory::visit(int entry)
{
    if (m_at >= 0 && m_visits[m_at].entry == entry)
        return;
    m_visits.resize(m_at + 1);
    m_visits.append({entry, 0});
    if (m_visits.size() > Limit)
        m_visits.removeFirst();
    m_at = m_visits.size() - 1;
}

void ReadingHistory::remember(int place)
{
    if (m_at >= 0)
        m_visits[m_at].place = place;
}

std::optional<ReadingHistory::Visit> ReadingHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    return m_visits[--m_at];
}

std::optional<ReadingHistory::Visit> ReadingHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    return m_visits[++m_at];
}

std::optional<ReadingHistory::Visit> ReadingHistory::current() const
{
    if (m_at < 0)
        return std::nullopt;
    return m_visits[m_at];
}

} // namespace velmora
