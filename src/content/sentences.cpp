// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sentences.h"

namespace velmora {

namespace {

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || c == 0x0B || c == 0x0C;
}

bool isStop(char16_t c)
{
    switch (c) {
    case u'。':
    case u'！':
    case u'？':
    case u'；':
    case u'…':
    case u'⋯':
    case 0xFF61: // halfwidth ideographic full stop
    case u'!':
    case u'?':
    case u';':
        return true;
    default:
        return false;
    }
}

bool isDot(char16_t c)
{
    return c == u'.' || c == u'．';
}

bool isCloser(char16_t c)
{
    switch (c) {
    case u'”':
    case u'’':
    case u'」':
    case u'』':
    case u'）':
    case u')':
    case u'］':
    case u']':
    case u'】':
    case u'》':
    case u'〉':
    case u'〕':
    case u'〗':
    case u'〙':
    case u'〞':
    case u'"':
    case u'\'':
    case u'﹂':
    case u'﹄':
    case u'｝':
    case u'}':
        return true;
    default:
        return false;
    }
}

bool isBullet(char16_t c)
{
    switch (c) {
    case u'·':
    case u'•':
    case u'・':
    case u'●':
    case u'○':
    case u'■':
    case u'□':
    case u'◆':
    case u'▪':
    case u'*':
    case u'-':
    case u'–':
    case u'—':
        return true;
    default:
        return false;
    }
}

bool isDigit(QChar c)
{
    return c.isDigit(); // ASCII and full-width alike
}

// A dot ends a sentence only where no word or number goes on after it.
bool dotEnds(QStringView text, qsizetype at)
{
    const qsizetype next = at + 1;
    if (next >= text.size())
        return true;
    const QChar c = text[next];
    return c.isSpace() || isLineBreak(c.unicode()) || isCloser(c.unicode()) || isStop(c.unicode())
        || isDot(c.unicode());
}

// "1." "2、" "(3)" "（4）" at a line's start: an item of a list, not the rest of a sentence.
bool startsNumberedItem(QStringView line)
{
    qsizetype i = 0;
    const bool bracketed = !line.isEmpty() && (line[0] == u'(' || line[0] == u'（');
    if (bracketed)
        ++i;
    const qsizetype digits = i;
    while (i < line.size() && isDigit(line[i]))
        ++i;
    if (i == digits || i >= line.size())
        return false;
    const char16_t c = line[i].unicode();
    if (bracketed)
        return c == u')' || c == u'）';
    if (c == u'、')
        return true;
    // "1.5升" goes on; "1. 多喝水" and "1.多喝水" begin an item.
    return isDot(c) && (i + 1 >= line.size() || !isDigit(line[i + 1]));
}

// Whether the line that starts at `from` goes on with the sentence before it.
bool continuesSentence(QStringView text, qsizetype from)
{
    if (from >= text.size())
        return false;
    const QChar c = text[from];
    if (c.isSpace() || isLineBreak(c.unicode()) || isBullet(c.unicode()))
        return false;
    return !startsNumberedItem(text.sliced(from));
}

// The dot of "1. 洗手" at a line's start numbers an item; it ends nothing.
bool endsItemNumber(QStringView text, qsizetype from, qsizetype dot)
{
    qsizetype i = dot;
    while (i > from && isDigit(text[i - 1]))
        --i;
    if (i == dot)
        return false;
    while (i > from && text[i - 1].isSpace() && !isLineBreak(text[i - 1].unicode()))
        --i;
    return i == 0 || isLineBreak(text[i - 1].unicode());
}

bool hasSomethingToSay(QStringView piece)
{
    for (const QChar c : piece)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

bool isHan(QStringView text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return false;
    char32_t c = text[at].unicode();
    if (text[at].isHighSurrogate() && at + 1 < text.size())
        c = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return QChar::script(c) == QChar::Script_Han;
}

bool isRangeDash(char16_t c)
{
    switch (c) {
    case u'~':
    case u'～':
    case u'〜':
    case u'-':
    case u'–':
    case u'—':
    case u'－':
        return true;
    default:
        return false;
    }
}

bool isToneMarked(QChar c)
{
    static const QString marked = QStringLiteral("āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜüĀÁǍÀĒÉĚÈĪÍǏÌŌÓǑÒŪÚǓÙ");
    return marked.contains(c);
}

// Latin letters, with at least one tone mark, and no Chinese character.
bool isPinyinLine(QStringView text)
{
    bool toneMark = false;
    for (const QChar c : text) {
        if (isToneMarked(c))
            toneMark = true;
        else if (c.isLetter() && c.script() != QChar::Script_Latin)
            return false;
    }
    return toneMark;
}

} // namespace

QList<TextSpan> splitSentences(QStringView text)
{
    QList<TextSpan> out;
    const auto emitPiece = [&](qsizetype from, qsizetype to) {
        while (from < to && text[from].isSpace())
            ++from;
        while (to > from && text[to - 1].isSpace())
            --to;
        if (to > from && hasSomethingToSay(text.sliced(from, to - from)))
            out.append({from, to - from});
    };

    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (isLineBreak(c)) {
            qsizetype next = i + 1;
            if (c == u'\r' && next < n && text[next] == u'\n')
                ++next;
            const bool soft = c == u'\n' || c == u'\r' || c == 0x2028;
            // Joined only to a sentence under way, never to a blank or a list line.
            const bool underway = hasSomethingToSay(text.sliced(start, i - start));
            if (!(soft && underway && continuesSentence(text, next)))
                emitPiece(start, i), start = next;
            i = next;
            continue;
        }
        if (isStop(c) || (isDot(c) && dotEnds(text, i) && !endsItemNumber(text, start, i))) {
            ++i;
            while (i < n && (isStop(text[i].unicode()) || isDot(text[i].unicode())))
                ++i;
            while (i < n && isCloser(text[i].unicode()))
                ++i;
            emitPiece(start, i);
            start = i;
            continue;
        }
        ++i;
    }
    emitPiece(start, n);
    return out;
}

QString speakableText(QStringView sentence)
{
    if (isPinyinLine(sentence))
        return QString();
    QString out;
    out.reserve(sentence.size());
    const qsizetype n = sentence.size();
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < n && (sentence[i].isSpace() || isLineBreak(sentence[i].unicode())))
            ++i;
    };
    skipSpaces();
    if (i < n && isBullet(sentence[i].unicode())
        && !(sentence[i] == u'-' && i + 1 < n && isDigit(sentence[i + 1]))) {
        ++i;
        skipSpaces();
    }
    // The last number said, to tell a range's dash (7~8) from a lone mark.
    const auto lastIsNumber = [&] {
        return !out.isEmpty() && (isDigit(out.back()) || out.endsWith(u'点') || out.endsWith(u'分'));
    };
    while (i < n) {
        const QChar c = sentence[i];
        if (c.isSpace() || isLineBreak(c.unicode())) {
            const qsizetype before = i - 1;
            skipSpaces();
            // Between Chinese characters a broken line or an indent is nothing;
            // between Latin words or numbers it is a space.
            if (!out.isEmpty() && i < n && !isHan(sentence, before) && !isHan(sentence, i)
                && !out.endsWith(u' '))
                out += u' ';
            continue;
        }
        if (c == u'【' || c == u'】') {
            ++i;
            continue;
        }
        if (isDigit(c)) {
            // A clock time, H:MM, read as 9点 or 9点30分.
            qsizetype j = i;
            while (j < n && isDigit(sentence[j]))
                ++j;
            const qsizetype hourDigits = j - i;
            if (hourDigits <= 2 && j + 2 < n && (sentence[j] == u':' || sentence[j] == u'：')
                && isDigit(sentence[j + 1]) && isDigit(sentence[j + 2])
                && !(j + 3 < n && isDigit(sentence[j + 3]))) {
                out += sentence.sliced(i, hourDigits);
                out += u'点';
                const QStringView minutes = sentence.sliced(j + 1, 2);
                if (minutes != u"00") {
                    out += minutes;
                    out += u'分';
                }
                i = j + 3;
                continue;
            }
            out += sentence.sliced(i, j - i);
            i = j;
            continue;
        }
        if (isRangeDash(c.unicode()) && lastIsNumber() && i + 1 < n && isDigit(sentence[i + 1])) {
            out += u'到';
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

} // namespace velmora
