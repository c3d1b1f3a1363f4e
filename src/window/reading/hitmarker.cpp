// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hitmarker.h"

#include "search.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace velmora {

namespace {

// Tells the hit marks from other marks in the pane (the sentence being read).
constexpr int HitProperty = QTextFormat::UserProperty + 0x48;

void replaceHitMarks(QPlainTextEdit *pane, const QList<QTextEdit::ExtraSelection> &hits)
{
    QList<QTextEdit::ExtraSelection> marks = pane->extraSelections();
    marks.removeIf([](const QTextEdit::ExtraSelection &m) { return m.format.boolProperty(HitProperty); });
    marks.append(hits);
    pane->setExtraSelections(marks);
}

} // namespace

HitMarker::HitMarker(QPlainTextEdit *pane) : QObject(pane), m_pane(pane)
{
    connect(pane->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_painting)
            clear();
    });
}

void HitMarker::mark(const QString &query, int from, bool follow)
{
    mark(m_finder ? m_finder(query) : findWords(foldForSearch(m_pane->toPlainText()), queryWords(query)),
         from, follow);
}

void HitMarker::mark(const QList<TextSpan> &hits, int from, bool follow)
{
    clear();
    for (const TextSpan &h : hits) {
        m_hits.append(h.start);
        m_lengths.append(h.length);
    }
    m_current = m_hits.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_hits.size(); ++i)
        if (m_hits[i] >= from) {
            m_current = i;
            break;
        }
    paint(follow);
    emit marked(int(m_hits.size()));
}

void HitMarker::clear()
{
    if (m_hits.isEmpty() && m_current < 0)
        return;
    m_hits.clear();
    m_lengths.clear();
    m_current = -1;
    m_painting = true;
    replaceHitMarks(m_pane, {});
    m_painting = false;
    emit cleared();
}

void HitMarker::step(int direction)
{
    if (m_hits.isEmpty())
        return;
    const int n = int(m_hits.size());
    m_current = ((m_current + direction) % n + n) % n;
    paint();
}

void HitMarker::paint(bool follow)
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument *doc = m_pane->document();
    for (int i = 0; i < m_hits.size(); ++i) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(doc);
        mark.cursor.setPosition(int(m_hits[i]));
        mark.cursor.setPosition(int(m_hits[i] + m_lengths[i]), QTextCursor::KeepAnchor);
        mark.format.setBackground(i == m_current ? QColor(0xF0, 0xA0, 0x30) : QColor(0xFF, 0xE0, 0x8A));
        mark.format.setForeground(QColor(Qt::black));
        mark.format.setProperty(HitProperty, true);
        marks.append(mark);
    }
    m_painting = true;
    replaceHitMarks(m_pane, marks);
    if (m_current >= 0 && follow) {
        QTextCursor at(doc);
        at.setPosition(int(m_hits[m_current]));
        m_pane->setTextCursor(at);
        m_pane->centerCursor(); // the hit in the middle of the pane, not at its edge
    }
    m_painting = false;
    if (m_current >= 0)
        emit moved(m_current, int(m_hits.size()));
}

} // namespace velmora
