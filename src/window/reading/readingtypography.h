// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "crossreferences.h"

#include <QColor>
#include <QObject>

class QFont;
class QPlainTextEdit;
class QTextDocument;

namespace velmora {

class ReadingHighlighter;

// The look of the reading pane, without touching its text: lines spaced for
// CJK reading, side margins, space above paragraphs and sub-headings, the
// title, sub-headings and key points' lead-ins in bold, and cross-references
// in a link colour that reads on the pane's background.
//
// QPlainTextEdit's own layout ignores a block format's line height and
// margins, so the pane gets a document whose layout spaces the lines it
// laid out; bold and colours come from a syntax highlighter, which formats
// the layout and leaves the document's text and formats as they are.
class ReadingTypography : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal LineHeight = 1.6; // line pitch, in font sizes
    static constexpr qreal ParagraphSpace = 0.4; // above a paragraph, in font sizes
    static constexpr qreal SubHeadingSpace = 0.9; // above a sub-heading, in font sizes
    static constexpr int SideMargin = 12; // pixels; the introduction's 27-column lines still fit
    // A key point's text starts after "　　· ": its wrapped lines start there too.
    static constexpr int KeyPointTextStart = 4;

    // Space above a line of this kind, in pixels of a font em pixels high.
    static qreal spaceAbove(LineKind kind, qreal em);

    // Gives the pane a new document laid out for reading, with the same text.
    explicit ReadingTypography(QPlainTextEdit *pane);

    void setTitles(const EntryTitles &titles);
    QColor linkColour() const;

    // Fills a document with the text typeset as the pane shows it, for a
    // printer: the same text, with the title, sub-headings and lead-ins in
    // bold, the pane's line pitch and spaces above, and key points' wrapped
    // lines past their bullet, all as formats. Sizes are the font's pixels,
    // for a layout at 96 pixels per inch.
    static void typeset(QTextDocument *doc, const QString &text, const QFont &font);

    // A link colour that keeps 4.5:1 contrast (WCAG AA) on the background.
    static QColor readableLinkColour(const QColor &background);
    static qreal contrastRatio(const QColor &a, const QColor &b);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_pane;
    ReadingHighlighter *m_highlighter;
};

} // namespace velmora
