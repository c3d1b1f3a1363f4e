// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "textspan.h"

#include <QList>
#include <QObject>

#include <functional>

class QPlainTextEdit;

namespace velmora {

// Marks every occurrence of a query in one pane and moves between them. The
// marks belong to the text they were found in: any change of it clears them.
class HitMarker : public QObject
{
    Q_OBJECT

public:
    explicit HitMarker(QPlainTextEdit *pane);

    // How a query's hits are found in the pane's text; by default every
    // occurrence of its words, folded as the search folds.
    using Finder = std::function<QList<TextSpan>(const QString &query)>;
    void setFinder(Finder finder) { m_finder = std::move(finder); }

    // Marks the hits of a query, or hits given in the pane's positions, and
    // makes current the first one at or after a position (the first one when
    // none is), in the middle of the pane; unless told not to follow, when the
    // caret and the view stay where they are.
    void mark(const QString &query, int from = 0, bool follow = true);
    void mark(const QList<TextSpan> &hits, int from = 0, bool follow = true);
    void clear();
    // Moves the current hit forwards or backwards, wrapping at either end.
    void step(int direction);

    QPlainTextEdit *pane() const { return m_pane; }
    const QList<qsizetype> &hits() const { return m_hits; }
    qsizetype hitLength(int hit) const { return m_lengths.value(hit); }
    int current() const { return m_current; }

signals:
    void moved(int current, int count);
    // After every mark(), with the number of hits found (none: 0).
    void marked(int count);
    void cleared();

private:
    void paint(bool follow = true);

    QPlainTextEdit *m_pane;
    Finder m_finder;
    QList<qsizetype> m_hits;
    QList<qsizetype> m_lengths; // a hit's length can differ from the query's: pinyin, or a converted phrase
    int m_current = -1;
    bool m_painting = false;
};

} // namespace velmora
