#pragma once

#include "crossreferences.h"

#include <QColor>
#include <QObject>

class QPlainTextEdit;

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
    static constexpr qreal LineHeight = 1.6;      // line pitch, in font sizes
    static constexpr qreal ParagraphSpace = 0.4;  // above a paragraph, in font sizes
    static constexpr qreal SubHeadingSpace = 0.9; // above a sub-heading, in font sizes
    static constexpr int SideMargin = 12;         // pixels; the introduction's 27-column lines still fit

    // Gives the pane a new document laid out for reading, with the same text.
    explicit ReadingTypography(QPlainTextEdit *pane);

    void setTitles(const EntryTitles &titles);
    QColor linkColour() const;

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
