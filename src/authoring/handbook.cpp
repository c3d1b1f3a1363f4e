// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "handbook.h"

#include "codepage.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringConverter>
#include <QXmlStreamReader>

namespace velmora::handbook {

namespace {

const QString Indent = QStringLiteral("\u3000\u3000");
const QString Mark = QStringLiteral("<br>");

} // namespace

const QList<Section> &sections()
{
    static const QList<Section> list = {
        {1, 1, 6, u"用排毒缔造健康"},   {2, 8, 6, u"增强自身排毒功能"},   {3, 15, 5, u"食疗排毒方法"},
        {4, 21, 6, u"适当增加运动量"},  {5, 28, 6, u"学会为心理减负"},    {6, 35, 3, u"日常活动场所的排毒"},
        {7, 39, 3, u"排毒打造好容颜"},  {8, 43, 42, u"日常生活中的排毒"}, {9, 86, 6, u"实用排毒新主张"},
        {10, 93, 5, u"膳食排毒与保健"}, {11, 99, 2, u"排毒治病有绝招"},
    };
    return list;
}

const Section &sectionOf(int entry)
{
    const auto &all = sections();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (entry >= it->headingEntry)
            return *it;
    return all.front();
}

bool isHeading(int entry)
{
    return sectionOf(entry).headingEntry == entry;
}

QString chineseNumeral(int n)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    if (n < 10)
        return digits.at(n);
    if (n == 10)
        return QStringLiteral("十");
    return QStringLiteral("十") + digits.at(n - 10);
}

QString headingRow(const Section &section)
{
    return QStringLiteral("■%1.%2").arg(section.number).arg(QString::fromUtf16(section.title));
}

QStringList storedLines(const QByteArray &bytes)
{
    return cp936::decode(bytes).split(Mark);
}

QStringList sentencesOf(QStringView line)
{
    static const QString ends = QStringLiteral("。！？；");
    QStringList out;
    auto take = [&](QStringView piece) {
        piece = piece.trimmed();
        if (!piece.isEmpty())
            out.append(piece.toString());
    };
    // The bullet marks a key point's line, so only a line starts with one.
    line = line.trimmed();
    if (line.startsWith(u"· "))
        line = line.sliced(2);
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (ends.contains(line[i])) {
            take(line.sliced(start, i + 1 - start));
            start = i + 1;
        }
    }
    take(line.sliced(start));
    return out;
}

int sentenceLength(QStringView sentence)
{
    int n = 0;
    for (const char32_t c : sentence.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            break;
        default:
            ++n;
        }
    }
    return n;
}

QString Problem::toString() const
{
    QString where = entry > 0 ? QStringLiteral("RESOURCE_%1").arg(entry) : QStringLiteral("set");
    return QStringLiteral("%1: %2: %3").arg(where, rule, detail);
}

namespace {

QString titleOf(const QByteArray &bytes)
{
    return storedLines(bytes).value(0);
}

// Where the first code page 936 character starts that does not decode and
// encode back to its own bytes. Only called once the whole text failed, so
// decoding unit by unit costs nothing on a good set.
qsizetype firstBadUnit(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = b >= 0x81 && b <= 0xFE && i + 1 < bytes.size() ? 2 : 1;
        const QByteArray unit = bytes.sliced(i, length);
        const auto again = cp936::encode(cp936::decode(unit));
        if (!again || *again != unit)
            return i;
        i += length;
    }
    return 0;
}

void checkBytes(int entry, const QByteArray &bytes, QList<Problem> &out)
{
    auto report = [&](const QString &rule, const QString &detail) { out.append({entry, rule, detail}); };
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        report(QStringLiteral("no byte-order mark"), QStringLiteral("text starts with a mark"));

    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x20 || b == 0x7F) {
            report(QStringLiteral("no control byte"),
                   QStringLiteral("byte 0x%1 at offset %2").arg(b, 2, 16, QChar(u'0')).arg(i));
            break;
        }
    }

    const QString decoded = cp936::decode(bytes);
    const auto again = cp936::encode(decoded);
    if (!again || *again != bytes)
        report(QStringLiteral("valid code page 936"),
               QStringLiteral("bytes do not round-trip at offset %1").arg(firstBadUnit(bytes)));

    // "<br>" is the only markup and there are no character entities.
    QString rest = decoded;
    rest.remove(Mark);
    if (rest.contains(u'<') || rest.contains(u'>'))
        report(QStringLiteral("only <br> markup"), QStringLiteral("stray '<' or '>'"));
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z]+);"));
    if (entity.match(decoded).hasMatch())
        report(QStringLiteral("no character entity"), entity.match(decoded).captured(0));
}

void checkTitle(int entry, const QString &title, QList<Problem> &out)
{
    if (title.trimmed().isEmpty() || title.startsWith(QChar(0x3000)) || title != title.trimmed())
        out.append({entry, QStringLiteral("title line"), QStringLiteral("empty or padded title")});
    if (title.size() > MaxTitleLength)
        out.append({entry, QStringLiteral("title length"),
                    QStringLiteral("%1 characters, at most %2").arg(title.size()).arg(MaxTitleLength)});
}

// Heading and sub-entry texts alike close with an indented empty line and an
// empty line; only the last entry of the book ends on its last paragraph.
bool closesProperly(int entry, const QStringList &lines, QList<Problem> &out)
{
    if (entry == EntryCount) {
        const QString &last = lines.last();
        if (lines.size() < 3 || !last.startsWith(Indent) || last.trimmed().isEmpty()) {
            out.append({entry, QStringLiteral("ending"),
                        QStringLiteral("the last entry ends right after its last paragraph")});
            return false;
        }
        return true;
    }
    const qsizetype n = lines.size();
    if (n < 5 || lines[n - 1] != QString() || lines[n - 2] != QString() || lines[n - 3] != Indent) {
        out.append({entry, QStringLiteral("ending"), QStringLiteral("must end with \"　　<br><br>\"")});
        return false;
    }
    return true;
}

void checkSubEntry(int entry, const QStringList &lines, QList<Problem> &out)
{
    checkTitle(entry, lines.value(0), out);
    if (lines.value(1) != Indent)
        out.append({entry, QStringLiteral("layout"),
                    QStringLiteral("line 2 must hold two ideographic spaces only")});
    if (!closesProperly(entry, lines, out))
        return;
    const qsizetype bodyEnd = entry == EntryCount ? lines.size() : lines.size() - 3;
    int paragraphs = 0;
    for (qsizetype i = 2; i < bodyEnd; ++i) {
        if (!lines[i].startsWith(Indent)) {
            out.append({entry, QStringLiteral("layout"),
                        QStringLiteral("line %1 does not begin with two ideographic spaces").arg(i + 1)});
            return;
        }
        if (!lines[i].trimmed().isEmpty())
            ++paragraphs;
    }
    if (paragraphs == 0)
        out.append({entry, QStringLiteral("layout"), QStringLiteral("no paragraph")});
}

void checkHeading(int entry, const QStringList &lines, const QMap<int, QByteArray> &texts,
                  QList<Problem> &out)
{
    const Section &section = sectionOf(entry);
    const QString expectedTitle = QStringLiteral("第") + chineseNumeral(section.number) + QStringLiteral("章")
        + QString::fromUtf16(section.title);
    if (lines.value(0) != expectedTitle)
        out.append(
            {entry, QStringLiteral("heading title"), QStringLiteral("expected \"%1\"").arg(expectedTitle)});
    if (lines.value(1) != Indent)
        out.append({entry, QStringLiteral("layout"),
                    QStringLiteral("line 2 must hold two ideographic spaces only")});
    const QString intro =
        Indent + (entry == 21 ? QStringLiteral("本章包括内容如下；") : QStringLiteral("本章包括内容如下："));
    if (lines.value(2) != intro)
        out.append({entry, QStringLiteral("heading introduction"),
                    QStringLiteral("line 3 must be \"%1\"").arg(intro)});
    if (!closesProperly(entry, lines, out))
        return;

    const QStringList listed = lines.mid(3, lines.size() - 6);
    QStringList expected;
    for (int sub = entry + 1; sub <= entry + section.subEntryCount; ++sub)
        expected.append(Indent + titleOf(texts.value(sub)));
    if (listed != expected)
        out.append({entry, QStringLiteral("heading contents"),
                    QStringLiteral("must list the %1 sub-entry titles of the section in order")
                        .arg(section.subEntryCount)});
}

// A line as a problem quotes it: without its indent, and cut short.
QString quoted(QStringView line)
{
    constexpr qsizetype Most = 40;
    line = line.trimmed();
    if (line.size() <= Most)
        return QStringLiteral("\"%1\"").arg(line);
    qsizetype n = Most;
    if (line[n - 1].isHighSurrogate())
        --n;
    return QStringLiteral("\"%1…\"").arg(line.first(n));
}

struct LongSentences
{
    QStringList keys; // without the closing mark, in text order, repeats kept
    QHash<QString, QString> text; // a key's first sentence as written
};

// The long sentences of an entry's prose: every line but the sources and
// gathered lines.
LongSentences longSentences(const QStringList &lines)
{
    static const QString ends = QStringLiteral("。！？；");
    LongSentences out;
    for (const QString &line : lines) {
        if (line.startsWith(SourcesPrefix) || line.startsWith(GatheredPrefix))
            continue;
        for (const QString &sentence : sentencesOf(line)) {
            QString key = sentence;
            if (ends.contains(key.back()))
                key.chop(1);
            if (sentenceLength(key) < LongSentence)
                continue;
            if (!out.text.contains(key))
                out.text.insert(key, sentence);
            out.keys.append(key);
        }
    }
    return out;
}

// Which entries hold each long sentence, in entry order.
using SentenceIndex = QHash<QString, QList<int>>;

SentenceIndex indexSentences(const QMap<int, QByteArray> &texts)
{
    SentenceIndex index;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QStringList keys = longSentences(storedLines(*it)).keys;
        for (const QString &key : QSet<QString>(keys.cbegin(), keys.cend()))
            index[key].append(it.key());
    }
    return index;
}

void checkSentences(int entry, const QStringList &lines, const SentenceIndex &index, QList<Problem> &out)
{
    const LongSentences sentences = longSentences(lines);
    QStringList seen;
    for (const QString &key : sentences.keys) {
        if (seen.contains(key))
            continue;
        seen.append(key);
        const QString &sentence = sentences.text.value(key);
        if (const qsizetype times = sentences.keys.count(key); times > 1)
            out.append(
                {entry, QStringLiteral("repeated sentence"),
                 QStringLiteral("\"%1\" %2 times in this entry").arg(sentence, QString::number(times))});
        const QList<int> holders = index.value(key);
        if (holders.size() > MaxEntriesPerSentence) {
            QStringList numbers;
            for (int n : holders)
                numbers.append(QString::number(n));
            out.append(
                {entry, QStringLiteral("sentence in many entries"),
                 QStringLiteral("\"%1\" is in %2 entries (%3), at most %4")
                     .arg(sentence, QString::number(holders.size()), numbers.join(QStringLiteral(", ")),
                          QString::number(MaxEntriesPerSentence))});
        }
    }
}

// The sources line closing a sub-entry, and the cross-references of its
// running text.
void checkSubEntryForm(int entry, const QStringList &lines, QList<Problem> &out)
{
    auto blank = [](const QString &line) { return line.trimmed().isEmpty(); };
    qsizetype end = lines.size();
    const qsizetype afterword = entry == EntryCount ? lines.indexOf(AfterwordHeading.toString()) : -1;
    if (afterword >= 0)
        end = afterword;
    qsizetype last = end - 1;
    while (last >= 0 && blank(lines[last]))
        --last;
    qsizetype sources = -1;
    if (last >= 1 && lines[last].startsWith(SourcesPrefix)) {
        sources = last;
    } else if (last >= 1) {
        const QString where = afterword >= 0
            ? QStringLiteral("the last line before \"%1\"").arg(AfterwordHeading.trimmed())
            : QStringLiteral("the last line");
        out.append({entry, QStringLiteral("sources line"),
                    QStringLiteral("%1 must be the sources line \"%2…\", not %3")
                        .arg(where, SourcesPrefix.trimmed(), quoted(lines[last]))});
    }

    const qsizetype gathered =
        sources > 0 && lines[sources - 1].startsWith(GatheredPrefix) ? sources - 1 : -1;
    qsizetype inlineCount = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == gathered)
            continue;
        inlineCount += lines[i].count(InlineReference);
        if (lines[i].startsWith(GatheredPrefix))
            out.append(
                {entry, QStringLiteral("cross-references"),
                 QStringLiteral("line %1: the gathered line \"%2…\" must stand right before the sources line")
                     .arg(i + 1)
                     .arg(GatheredPrefix.trimmed())});
    }
    if (inlineCount > MaxInlineReferences)
        out.append(
            {entry, QStringLiteral("cross-references"),
             QStringLiteral("%1 inline \"%2\", at most %3; gather the others in a line \"%4《…》《…》\" "
                            "right before the sources line")
                 .arg(inlineCount)
                 .arg(InlineReference)
                 .arg(MaxInlineReferences)
                 .arg(GatheredPrefix.trimmed())});
    if (gathered < 0)
        return;

    static const QRegularExpression titles(QStringLiteral("^(《[^《》]+》)+$"));
    static const QRegularExpression title(QStringLiteral("《([^《》]+)》"));
    const QString list = lines[gathered].sliced(GatheredPrefix.size());
    if (!titles.match(list).hasMatch()) {
        out.append({entry, QStringLiteral("cross-references"),
                    QStringLiteral("line %1: the gathered line must hold only titles, each in 《》: %2")
                        .arg(gathered + 1)
                        .arg(quoted(lines[gathered]))});
        return;
    }
    QStringList seen, twice;
    for (auto it = title.globalMatch(list); it.hasNext();) {
        const QString t = it.next().captured(1);
        if (seen.contains(t) && !twice.contains(t))
            twice.append(t);
        seen.append(t);
    }
    for (const QString &t : std::as_const(twice))
        out.append({entry, QStringLiteral("cross-references"),
                    QStringLiteral("line %1: the gathered line lists 《%2》 more than once")
                        .arg(gathered + 1)
                        .arg(t)});
}

QList<Problem> checkOne(int entry, const QByteArray &bytes, const QMap<int, QByteArray> &texts,
                        const SentenceIndex &index)
{
    QList<Problem> out;
    checkBytes(entry, bytes, out);
    const QStringList lines = storedLines(bytes);
    if (isHeading(entry)) {
        checkHeading(entry, lines, texts, out);
    } else {
        checkSubEntry(entry, lines, out);
        checkSubEntryForm(entry, lines, out);
    }
    checkSentences(entry, lines, index, out);
    return out;
}

} // namespace

QList<Problem> checkTexts(const QMap<int, QByteArray> &texts, const QStringList &strayNames)
{
    QList<Problem> out;
    const SentenceIndex index = indexSentences(texts);
    for (const QString &name : strayNames)
        out.append({0, QStringLiteral("naming"),
                    QStringLiteral("%1 is not RESOURCE_1 .. RESOURCE_%2").arg(name).arg(EntryCount)});
    for (int entry = 1; entry <= EntryCount; ++entry) {
        if (!texts.contains(entry)) {
            out.append({entry, QStringLiteral("count"), QStringLiteral("missing")});
            continue;
        }
        out += checkOne(entry, texts[entry], texts, index);
    }
    return out;
}

QList<Problem> checkEntry(int entry, const QByteArray &bytes, const QMap<int, QByteArray> &texts)
{
    QMap<int, QByteArray> set = texts;
    set.insert(entry, bytes);
    return checkOne(entry, bytes, set, indexSentences(set));
}

std::optional<QByteArray> storedFromDraft(QByteArrayView utf8, QString *error)
{
    const auto refuse = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (utf8.size() > MaxTextBytes)
        return refuse(QStringLiteral("larger than %1 MiB, not a handbook text").arg(MaxTextBytes >> 20));
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(utf8);
    if (decoder.hasError())
        return refuse(QStringLiteral("not valid UTF-8"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The reader ends every line with a break, the last one too: that break
    // closes the last line and stands for no mark.
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty())
        return refuse(QStringLiteral("empty: nothing to store"));

    // Refusals are located by line and column for the writer.
    auto position = [&](qsizetype index) {
        const qsizetype lineStart = text.lastIndexOf(u'\n', index - 1) + 1;
        return QStringLiteral("line %1, column %2")
            .arg(QStringView(text).first(index).count(u'\n') + 1)
            .arg(index - lineStart + 1);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && (c.unicode() < 0x20 || c.unicode() == 0x7F))
            return refuse(QStringLiteral("%1: control character U+%2 cannot be stored")
                              .arg(position(i))
                              .arg(c.unicode(), 4, 16, QChar(u'0')));
        if (c == u'<' || c == u'>')
            return refuse(QStringLiteral("%1: '%2' cannot be stored: the only markup is the line mark, "
                                         "and a line break in the draft makes it")
                              .arg(position(i), QString(c)));
    }
    // Line feeds encode as themselves, so positions stay those of the draft;
    // no code page 936 trail byte is 0x0A, so each one is a whole line break.
    cp936::Unmappable where{};
    const auto encoded = cp936::encode(text, &where);
    if (!encoded)
        return refuse(QStringLiteral("%1: U+%2 has no code page 936 form")
                          .arg(position(where.index))
                          .arg(uint(text.sliced(where.index).toUcs4().value(0)), 4, 16, QChar(u'0')));

    // A character stored as another (a best-fit mapping) would change the
    // writer's text without a word.
    const QString back = cp936::decode(*encoded);
    if (back != text) {
        qsizetype at = 0;
        while (at < back.size() && at < text.size() && back[at] == text[at])
            ++at;
        return refuse(QStringLiteral("%1: U+%2 would be stored as another character")
                          .arg(position(at))
                          .arg(uint(text.sliced(at).toUcs4().value(0)), 4, 16, QChar(u'0')));
    }
    // The reader takes these first bytes for a byte-order mark and would not
    // read the text as code page 936.
    if (encoded->startsWith("\xEF\xBB\xBF") || encoded->startsWith("\xFF\xFE")
        || encoded->startsWith("\xFE\xFF"))
        return refuse(
            QStringLiteral("line 1, column 1: the text would begin with the bytes of a byte-order mark"));

    // One pass: replacing in place would move the tail once per mark.
    const qsizetype breaks = encoded->count('\n');
    const qsizetype size = encoded->size() + breaks * (Mark.size() - 1);
    if (size > MaxTextBytes)
        return refuse(QStringLiteral("the stored text would be %1 bytes, more than %2 MiB")
                          .arg(size)
                          .arg(MaxTextBytes >> 20));
    QByteArray stored;
    stored.reserve(size);
    for (const char b : *encoded) {
        if (b == '\n')
            stored.append("<br>", 4);
        else
            stored.append(b);
    }
    return stored;
}

QList<Problem> checkRows(const QStringList &rows, const QMap<int, QByteArray> &texts)
{
    QList<Problem> out;
    if (rows.size() != EntryCount)
        out.append({0, QStringLiteral("contents rows"),
                    QStringLiteral("%1 rows, expected %2").arg(rows.size()).arg(EntryCount)});
    for (int entry = 1; entry <= qMin<int>(EntryCount, rows.size()); ++entry) {
        const QString expected =
            isHeading(entry) ? headingRow(sectionOf(entry)) : titleOf(texts.value(entry));
        if (rows[entry - 1] != expected)
            out.append({entry, QStringLiteral("contents row"),
                        QStringLiteral("row %1 reads \"%2\", expected \"%3\"")
                            .arg(entry)
                            .arg(rows[entry - 1], expected)});
    }
    return out;
}

QStringList contentsPlanRows(const QByteArray &planUtf8, QString *error)
{
    QStringList rows;
    int lineNumber = 0;
    for (const QString &line : QString::fromUtf8(planUtf8).split(u'\n')) {
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 2 || fields[0] != QString::number(rows.size() + 1) || fields[1].isEmpty()) {
            if (error)
                *error =
                    QStringLiteral("line %1: expected \"%2<tab>ROW\"").arg(lineNumber).arg(rows.size() + 1);
            return rows;
        }
        rows.append(fields[1]);
    }
    return rows;
}

QStringList contentsRowsFromUi(const QByteArray &uiXml)
{
    // <widget name="ListBox1"><item><property name="text"><string>row</string>...
    QStringList rows;
    QXmlStreamReader xml(uiXml);
    QStringList path; // element names from the list widget down, empty outside it
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!path.isEmpty()
                || (xml.name() == u"widget" && xml.attributes().value(QLatin1String("name")) == u"ListBox1"))
                path.append(xml.name().toString());
            if (path == QStringList{"widget", "item", "property", "string"}) {
                rows.append(xml.readElementText()); // reads past its end element too
                path.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement && !path.isEmpty()) {
            path.removeLast();
        }
    }
    return rows;
}

} // namespace velmora::handbook
