// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "spokentext.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace velmora::spokentext {

namespace {

constexpr QChar IdeographicSpace(0x3000);

bool indentOnly(QStringView line)
{
    if (line.isEmpty())
        return false;
    for (QChar c : line)
        if (c != IdeographicSpace)
            return false;
    return true;
}

bool isBullet(QChar c)
{
    return c == QChar(0x00B7) || c == QChar(0x2022);
}

} // namespace

QString spoken(const QString &text)
{
    QString out = text;
    qsizetype start = 0;
    while (start <= out.size()) {
        qsizetype end = out.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = out.size();
        const QStringView line = QStringView(text).sliced(start, end - start);
        if (indentOnly(line)) {
            for (qsizetype i = start; i < end; ++i)
                out[i] = QLatin1Char('\n');
        } else {
            qsizetype i = 0;
            while (i < line.size() && (line[i] == IdeographicSpace || line[i] == QLatin1Char(' ')))
                ++i;
            // A bullet is followed by a space; a middle dot inside a name is not at a line's start.
            if (i + 1 < line.size() && isBullet(line[i]) && line[i + 1].isSpace())
                out[start + i] = IdeographicSpace;
        }
        start = end + 1;
    }
    return out;
}

namespace {

class SpokenTextAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface
{
public:
    explicit SpokenTextAccessible(QPlainTextEdit *pane) : QAccessibleWidget(pane, QAccessible::EditableText)
    {
    }
    ~SpokenTextAccessible() override { QObject::disconnect(m_watch); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface && !pane()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.multiLine = true;
        if (pane()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return whole();
        return QAccessibleWidget::text(t);
    }

    // --- text ---
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        const QTextCursor c = pane()->textCursor();
        if (index == 0 && c.hasSelection()) {
            *startOffset = c.selectionStart();
            *endOffset = c.selectionEnd();
        } else {
            *startOffset = *endOffset = 0;
        }
    }
    int selectionCount() const override { return pane()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor c = pane()->textCursor();
        c.clearSelection();
        pane()->setTextCursor(c);
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index != 0)
            return;
        QTextCursor c = pane()->textCursor();
        c.setPosition(clamped(startOffset));
        c.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        pane()->setTextCursor(c);
    }
    int cursorPosition() const override { return pane()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor c = pane()->textCursor();
        c.setPosition(clamped(position));
        pane()->setTextCursor(c);
    }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = whole();
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset = qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return pane()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override
    {
        QTextCursor c(pane()->document());
        c.setPosition(clamped(offset));
        QRect r = pane()->cursorRect(c);
        const QString ch = pane()->document()->toRawText().mid(c.position(), 1);
        r.setWidth(qMax(1, QFontMetrics(c.charFormat().font()).horizontalAdvance(ch)));
        r.moveTopLeft(pane()->viewport()->mapToGlobal(r.topLeft()));
        return r;
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint p = pane()->viewport()->mapFromGlobal(point);
        if (!pane()->viewport()->rect().contains(p))
            return -1;
        return pane()->cursorForPosition(p).position();
    }
    void scrollToSubstring(int startIndex, int) override
    {
        // The caret stays where the user left it; only the view moves.
        const QTextBlock block = pane()->document()->findBlock(clamped(startIndex));
        if (!pane()->cursorRect(QTextCursor(block)).intersects(pane()->viewport()->rect()))
            pane()->verticalScrollBar()->setValue(block.firstLineNumber());
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        Q_UNUSED(offset)
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Lines are the pane's visual lines and words the pane's, as Qt's own
    // interface gives them; sentences come from the spoken text.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        if (!ours(type))
            return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
        int start = 0, end = 0;
        if (!unitAt(caretOr(offset), type, &start, &end) || start == 0)
            return none(startOffset, endOffset);
        unitAt(start - 1, type, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        if (!ours(type))
            return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
        int start = 0, end = 0;
        if (!unitAt(caretOr(offset), type, &start, &end))
            return none(startOffset, endOffset);
        const int next =
            type == QAccessible::LineBoundary ? nextLineStart(start, end) : qMax(end, caretOr(offset) + 1);
        const bool lastLineEmpty = type == QAccessible::LineBoundary && endsWithEmptyLine();
        if (next > characterCount() || (next == characterCount() && !lastLineEmpty))
            return none(startOffset, endOffset);
        unitAt(next, type, startOffset, endOffset);
        // A word's end is also where its start is found again: the next unit starts there.
        if (*startOffset < next) {
            *startOffset = next;
            *endOffset = qMax(*endOffset, qMin(characterCount(), next + 1));
        }
        return text(*startOffset, *endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        if (!ours(type))
            return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
        if (!unitAt(caretOr(offset), type, startOffset, endOffset))
            return none(startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }

    // --- editing, on the pane's own text ---
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        QTextCursor c(pane()->document());
        c.setPosition(clamped(startOffset));
        c.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        c.insertText(text);
        pane()->setTextCursor(c);
    }

private:
    QPlainTextEdit *pane() const { return static_cast<QPlainTextEdit *>(widget()); }

    int clamped(int offset) const { return qBound(0, offset, characterCount()); }
    int caretOr(int offset) const { return offset == -2 ? cursorPosition() : offset; }

    static QString none(int *startOffset, int *endOffset)
    {
        *startOffset = *endOffset = -1;
        return {};
    }

    // The document's text with its paragraph separators as line breaks, made
    // spoken; worked out again only when the text changes.
    QString whole() const
    {
        const QTextDocument *doc = pane()->document();
        if (doc != m_doc) {
            QObject::disconnect(m_watch);
            m_doc = doc;
            m_watch = QObject::connect(doc, &QTextDocument::contentsChanged, [this] { m_stale = true; });
            m_stale = true;
        }
        if (m_stale) {
            m_whole = spoken(doc->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
            m_stale = false;
        }
        return m_whole;
    }

    bool endsWithEmptyLine() const { return pane()->document()->lastBlock().length() == 1; }

    static bool ours(QAccessible::TextBoundaryType type)
    {
        return type == QAccessible::CharBoundary || type == QAccessible::WordBoundary
            || type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary;
    }

    // The unit holding an offset; false where there is none.
    bool unitAt(int offset, QAccessible::TextBoundaryType type, int *startOffset, int *endOffset) const
    {
        const int count = characterCount();
        if (offset < 0 || offset > count || (offset == count && type == QAccessible::CharBoundary))
            return false;
        if (type == QAccessible::LineBoundary)
            return lineAt(offset, startOffset, endOffset);
        QTextCursor c(pane()->document());
        c.setPosition(offset);
        switch (type) {
        case QAccessible::CharBoundary:
            *startOffset = offset;
            *endOffset = offset + 1;
            return true;
        case QAccessible::WordBoundary:
            c.movePosition(QTextCursor::StartOfWord);
            *startOffset = c.position();
            c.movePosition(QTextCursor::EndOfWord);
            *endOffset = qMax(c.position(), qMin(count, *startOffset + 1));
            return true;
        default: // a paragraph, with its line break
            c.movePosition(QTextCursor::StartOfBlock);
            *startOffset = c.position();
            c.movePosition(QTextCursor::EndOfBlock);
            *endOffset = qMin(count, c.position() + 1);
            return true;
        }
    }

    // The visual line holding an offset, without its line break, as Qt's own
    // interface gives it; in an empty indent line each character is a line.
    bool lineAt(int offset, int *startOffset, int *endOffset) const
    {
        QTextCursor c(pane()->document());
        c.setPosition(offset);
        const QTextBlock block = c.block();
        if (indentOnly(block.text())) {
            *startOffset = offset;
            *endOffset = qMin(offset + 1, characterCount());
            return true;
        }
        c.movePosition(QTextCursor::StartOfLine);
        *startOffset = c.position();
        c.movePosition(QTextCursor::EndOfLine);
        *endOffset = c.position();
        return true;
    }

    // Where the visual line after [start, end) begins.
    int nextLineStart(int start, int end) const
    {
        const QTextBlock block = pane()->document()->findBlock(start);
        if (indentOnly(block.text()))
            return end == start ? end + 1 : end;
        pane()->document()->documentLayout()->blockBoundingRect(block); // lays the block out
        if (const QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0) {
            const QTextLine line = layout->lineForTextPosition(start - block.position());
            if (line.isValid() && line.lineNumber() + 1 < layout->lineCount())
                return block.position() + layout->lineAt(line.lineNumber() + 1).textStart();
        }
        return block.position() + block.length();
    }

    mutable QPointer<const QTextDocument> m_doc;
    mutable QMetaObject::Connection m_watch;
    mutable bool m_stale = true;
    mutable QString m_whole;
};

} // namespace

QAccessibleInterface *createInterface(QPlainTextEdit *pane)
{
    return new SpokenTextAccessible(pane);
}

bool isOurs(const QAccessibleInterface *iface)
{
    return dynamic_cast<const SpokenTextAccessible *>(iface) != nullptr;
}

} // namespace velmora::spokentext
