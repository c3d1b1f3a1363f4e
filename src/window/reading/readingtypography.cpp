// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "readingtypography.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace velmora {

namespace {

// Lines are laid out by QPlainTextDocumentLayout one under the other; this
// moves them apart to the reading pitch and adds the space above a block
// that its kind asks for. Every reader of a block's lines asks for its
// bounding rectangle first, so spacing them there covers lazy layout too.
class ReadingLayout : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
        QTextLayout *layout = block.layout();
        if (!block.isVisible() || !layout || layout->lineCount() == 0)
            return rect;
        if (LineKind(block.userState()) == LineKind::KeyPoint)
            hang(layout);
        const qreal em = emPixels();
        const qreal pitch = std::round(em * ReadingTypography::LineHeight);
        qreal y = ReadingTypography::spaceAbove(LineKind(block.userState()), em);
        qreal below = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            const qreal step = qMax(pitch, std::ceil(line.height()));
            const qreal half = std::floor((step - line.height()) / 2);
            line.setPosition(QPointF(line.x(), y + half));
            y += step;
            below = step - line.height() - half;
        }
        rect = QPlainTextDocumentLayout::blockBoundingRect(block);
        rect.setHeight(rect.height() + below);
        if (block.lineCount() != layout->lineCount()) {
            // Narrower wrapped lines can make one more: the pane scrolls by lines.
            QTextBlock changed = block;
            changed.setLineCount(layout->lineCount());
            auto *self = const_cast<ReadingLayout *>(this);
            emit self->documentSizeChanged(documentSize());
        }
        return rect;
    }

private:
    // A key point's wrapped lines start under its text, past the bullet; the
    // plain layout wraps them to the full width, so they are wrapped again.
    static void hang(QTextLayout *layout)
    {
        if (layout->lineCount() < 2)
            return;
        const QTextLine first = layout->lineAt(0);
        const qreal x = first.x();
        const qreal width = first.width();
        const qreal start = first.cursorToX(ReadingTypography::KeyPointTextStart);
        if (start <= x || start >= x + width || layout->lineAt(1).x() == start)
            return;
        layout->beginLayout();
        for (int i = 0;; ++i) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(true);
            line.setLineWidth(i == 0 ? width : width - (start - x));
            line.setPosition(QPointF(i == 0 ? x : start, 0));
        }
        layout->endLayout();
    }

    qreal emPixels() const
    {
        const QFont font = document()->defaultFont();
        if (!(font == m_font) || m_em <= 0) {
            m_font = font;
            m_em = QFontInfo(font).pixelSize();
        }
        return m_em;
    }

    mutable QFont m_font;
    mutable qreal m_em = 0;
};

} // namespace

// Bold titles and sub-headings, coloured links; each block's kind is kept as
// its state for the layout's spacing.
class ReadingHighlighter : public QSyntaxHighlighter
{
public:
    ReadingHighlighter(QTextDocument *doc, QPlainTextEdit *pane) : QSyntaxHighlighter(doc), m_pane(pane) { }

    EntryTitles titles;

    QColor linkColour() const
    {
        return ReadingTypography::readableLinkColour(m_pane->palette().color(QPalette::Base));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        const int number = currentBlock().blockNumber();
        if (number == 0)
            m_chapter = isChapterTitle(text);
        const LineKind kind = classifyLine(text, number, m_chapter);
        setCurrentBlockState(int(kind));
        const bool bold = kind == LineKind::Title || kind == LineKind::SubHeading;
        QTextCharFormat strong;
        strong.setFontWeight(QFont::Bold);
        if (bold)
            setFormat(0, int(text.size()), strong);
        else if (const qsizetype lead = kind == LineKind::KeyPoint ? keyPointLeadLength(text) : 0; lead > 0)
            // Bold from the lead-in's first character: a bold indent and
            // bullet are wider in some font engines, and the line would no
            // longer hang under the others.
            setFormat(ReadingTypography::KeyPointTextStart, int(lead) - ReadingTypography::KeyPointTextStart,
                      strong);
        const auto refs = findCrossReferencesInLine(text, titles, m_chapter);
        if (refs.isEmpty())
            return;
        QTextCharFormat link;
        link.setForeground(linkColour());
        link.setFontUnderline(true);
        if (bold)
            link.setFontWeight(QFont::Bold);
        for (const CrossReference &r : refs)
            setFormat(int(r.start), int(r.length), link);
    }

private:
    QPlainTextEdit *m_pane;
    bool m_chapter = false;
};

ReadingTypography::ReadingTypography(QPlainTextEdit *pane) : QObject(pane), m_pane(pane)
{
    auto *doc = new QTextDocument(pane);
    doc->setDocumentLayout(new ReadingLayout(doc));
    doc->setDefaultFont(pane->font());
    doc->setDocumentMargin(SideMargin);
    doc->setPlainText(pane->toPlainText());
    pane->setDocument(doc); // the pane's own document goes with its control
    m_highlighter = new ReadingHighlighter(doc, pane);
    pane->installEventFilter(this);
}

void ReadingTypography::setTitles(const EntryTitles &titles)
{
    m_highlighter->titles = titles;
    m_highlighter->rehighlight();
}

qreal ReadingTypography::spaceAbove(LineKind kind, qreal em)
{
    switch (kind) {
    case LineKind::SubHeading:
        return std::round(em * SubHeadingSpace);
    case LineKind::Paragraph:
        return std::round(em * ParagraphSpace);
    case LineKind::KeyPoint:
        return std::round(em * ParagraphSpace / 2);
    default:
        return 0;
    }
}

void ReadingTypography::typeset(QTextDocument *doc, const QString &text, const QFont &font)
{
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    doc->setPlainText(text);
    const qreal em = QFontInfo(font).pixelSize();
    const qreal pitch = std::round(em * LineHeight);
    QTextCharFormat strong;
    strong.setFontWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    bool chapter = false;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (block.blockNumber() == 0)
            chapter = isChapterTitle(line);
        const LineKind kind = classifyLine(line, block.blockNumber(), chapter);
        QTextBlockFormat format;
        format.setLineHeight(pitch, QTextBlockFormat::FixedHeight);
        format.setTopMargin(spaceAbove(kind, em));
        if (kind == LineKind::KeyPoint) {
            const qreal hang = metrics.horizontalAdvance(line.left(KeyPointTextStart));
            format.setLeftMargin(hang);
            format.setTextIndent(-hang);
        }
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
        const bool whole = kind == LineKind::Title || kind == LineKind::SubHeading;
        const qsizetype lead = kind == LineKind::KeyPoint ? keyPointLeadLength(line) : 0;
        if (whole || lead > 0) {
            // A key point's lead-in is bold from its own first character, as in the pane.
            if (lead > 0)
                cursor.setPosition(block.position() + KeyPointTextStart);
            cursor.setPosition(block.position() + int(whole ? line.size() : lead), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(strong);
        }
    }
}

QColor ReadingTypography::linkColour() const
{
    return m_highlighter->linkColour();
}

bool ReadingTypography::eventFilter(QObject *watched, QEvent *event)
{
    // A new palette (a dark desktop theme) needs a link colour of its own.
    if (watched == m_pane && event->type() == QEvent::PaletteChange)
        m_highlighter->rehighlight();
    return QObject::eventFilter(watched, event);
}

namespace {

qreal luminance(const QColor &c)
{
    const auto channel = [](qreal v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

qreal ReadingTypography::contrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor ReadingTypography::readableLinkColour(const QColor &background)
{
    // Blue, as links are; light on a dark background, deep on a light one,
    // moved towards black or white until the contrast holds.
    const bool dark = contrastRatio(Qt::white, background) > contrastRatio(Qt::black, background);
    QColor c = dark ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x0B, 0x57, 0xD0);
    for (int i = 0; i < 40 && contrastRatio(c, background) < 4.5; ++i) {
        float h, s, l;
        c.getHslF(&h, &s, &l);
        c = QColor::fromHslF(h, s, dark ? qMin(1.0f, l + 0.04f) : qMax(0.0f, l - 0.04f));
    }
    return c;
}

} // namespace velmora
