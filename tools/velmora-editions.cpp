// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Build tool: makes the handbook's Taiwan and Hong Kong editions with OpenCC
// and the project's configurations, vocabulary and reviewed corrections, and
// writes them in the form the reader keeps as resources (editiondata.h):
//
//   velmora-editions --opencc-data DIR --traditional DIR --content DIR
//                    --ui BUILT_UNIT1_UI --fold UNIHAN_FOLD_TSV --out DIR [SOURCE.cpp ...]
//
// For each of zh-TW and zh-HK, OUT/<script>/ gets every entry (1-101) and the
// timetable (0) with its position map, an index of their sources, the phrase
// table that converts any other text (every character, every phrase met in
// the handbook and the window's texts, whole window texts where phrases alone
// would differ), the corrections, and the search's table of the edition's
// words read back to Simplified; OUT/fold is the search's character fold.
// OpenCC's data is read by absolute path only.

#include "editiondata.h"
#include "entryloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/Dict.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/Exception.hpp>
#include <opencc/Segmentation.hpp>
#include <opencc/Segments.hpp>
#include <opencc/UTF8Util.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <set>

using namespace velmora;
using edition::Origin;
using edition::Origins;

namespace {

[[noreturn]] void die(const QString &message)
{
    fprintf(stderr, "velmora-editions: %s\n", qPrintable(message));
    exit(1);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        die(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}

// "key<TAB>value" lines; # starts a comment line.
std::vector<std::pair<QString, QString>> readTable(const QString &path)
{
    std::vector<std::pair<QString, QString>> rows;
    int lineNo = 0;
    for (const QString &line : QString::fromUtf8(readAll(path)).split(u'\n')) {
        ++lineNo;
        const QString l = line.trimmed();
        if (l.isEmpty() || l.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 2 || parts[0].trimmed().isEmpty() || parts[1].trimmed().isEmpty())
            die(QStringLiteral("%1:%2: expected WRONG<TAB>RIGHT").arg(path).arg(lineNo));
        rows.emplace_back(parts[0].trimmed(), parts[1].trimmed());
    }
    return rows;
}

int utf16Units(const char *p, size_t n)
{
    int units = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Each phrase a dictionary of the chain matched, as it stands in the source
// and as the whole chain shows it.
using SegmentPairs = std::map<QString, QString>;

// OpenCC's own steps (segmentation, then each dictionary by longest prefix
// within a segment), done here so that every replacement is seen; the
// result is checked against Converter::Convert.
std::string convertMapped(const opencc::Converter &converter, const std::string &text, Origins &origin,
                          SegmentPairs *pairs)
{
    const opencc::SegmentsPtr segments = converter.GetSegmentation()->Segment(text);
    std::vector<std::string> current;
    size_t bytes = 0;
    for (const char *s : *segments) {
        current.emplace_back(s);
        bytes += current.back().size();
    }
    if (bytes != text.size())
        die(QStringLiteral("OpenCC's segments are not a cut of the text"));
    origin = edition::identityOrigins(utf16Units(text.data(), text.size()));
    std::vector<std::pair<int, int>> matches; // stretches of the source
    Origins next;
    for (const opencc::ConversionPtr &conversion : converter.GetConversionChain()->GetConversions()) {
        const opencc::DictPtr dict = conversion->GetDict();
        next.clear();
        next.reserve(origin.size());
        size_t in = 0;
        for (std::string &segment : current) {
            std::string out;
            const char *p = segment.data();
            const char *const end = p + segment.size();
            while (p < end) {
                const auto matched = dict->MatchPrefix(p, size_t(end - p));
                size_t taken;
                const size_t before = out.size();
                if (matched.IsNull()) {
                    taken = std::min(opencc::UTF8Util::NextCharLength(p), size_t(end - p));
                    out.append(p, taken);
                } else {
                    taken = matched.Get()->KeyLength();
                    out += matched.Get()->GetDefault();
                }
                const int inUnits = utf16Units(p, taken);
                if (pairs && !matched.IsNull() && inUnits > 1)
                    matches.emplace_back(origin[in].start, origin[in + size_t(inUnits) - 1].end);
                const int outUnits = utf16Units(out.data() + before, out.size() - before);
                if (inUnits == outUnits) {
                    next.insert(next.end(), origin.begin() + in, origin.begin() + in + inUnits);
                } else if (inUnits > 0) {
                    const Origin whole{origin[in].start, origin[in + inUnits - 1].end};
                    next.insert(next.end(), size_t(outUnits), whole);
                }
                in += size_t(inUnits);
                p += taken;
            }
            segment = std::move(out);
        }
        origin.swap(next);
    }
    std::string result;
    for (const std::string &segment : current)
        result += segment;
    if (pairs) {
        const QString source = QString::fromStdString(text), shown = QString::fromStdString(result);
        for (const auto &[from, to] : matches) {
            // The units shown for that stretch: their origins lie within it.
            auto at = std::lower_bound(origin.begin(), origin.end(), from,
                                       [](const Origin &o, int s) { return o.start < s; });
            QString out;
            for (; at != origin.end() && at->end <= to; ++at)
                out += shown[at - origin.begin()];
            const QString in = source.mid(from, to - from);
            if (!out.isEmpty() && out != in)
                pairs->emplace(in, out);
        }
    }
    return result;
}

opencc::ConverterPtr openConverter(const QString &configPath)
{
    try {
        opencc::Config config;
        return config.NewFromFile(configPath.toStdString());
    } catch (const opencc::Exception &e) {
        die(QStringLiteral("OpenCC cannot open %1: %2").arg(configPath, QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        die(QStringLiteral("OpenCC cannot open %1: %2").arg(configPath, QString::fromUtf8(e.what())));
    }
}

struct Converted
{
    QString text;
    Origins origins;
};

class EditionMaker
{
public:
    EditionMaker(const QString &script, const QString &traditional, const QString &openccData,
                 const QString &out)
        : m_script(script)
    {
        const QString tmp = QDir(out).filePath(script);
        QDir().mkpath(tmp);
        // OpenCC reads a text dictionary without comments, and none empty.
        QString phrases;
        for (const auto &[standard, local] :
             readTable(QDir(traditional).filePath(QStringLiteral("phrases-%1.txt").arg(script))))
            phrases += standard + u'\t' + local + u'\n';
        if (phrases.isEmpty())
            phrases = QStringLiteral("\u3007\t\u3007\n");
        const QString phrasesPath = QDir(tmp).filePath(QStringLiteral("opencc-phrases.txt"));
        writeAll(phrasesPath, phrases.toUtf8());
        QString config =
            QString::fromUtf8(readAll(QDir(traditional).filePath(script + QStringLiteral(".json.in"))));
        config.replace(QLatin1String("@OPENCC_DATA@"), openccData)
            .replace(QLatin1String("@PHRASES@"), phrasesPath);
        const QString configPath = QDir(tmp).filePath(QStringLiteral("opencc.json"));
        writeAll(configPath, config.toUtf8());
        m_converter = openConverter(configPath);
        for (const auto &[wrong, right] :
             readTable(QDir(traditional).filePath(QStringLiteral("corrections-%1.txt").arg(script)))) {
            if (!m_corrections.emplace(wrong, right).second)
                die(QStringLiteral("corrections-%1.txt: %2 twice").arg(script, wrong));
        }
        m_correctionBytes = edition::PhraseTable::build(m_corrections);
        m_correctionTable = edition::PhraseTable(m_correctionBytes);
    }

    const QString &script() const { return m_script; }
    const std::map<QString, QString> &corrections() const { return m_corrections; }
    const QByteArray &correctionBytes() const { return m_correctionBytes; }
    SegmentPairs &pairs() { return m_pairs; }

    // OpenCC alone.
    QString opencc(const QString &text, Origins *origins = nullptr, SegmentPairs *pairs = nullptr) const
    {
        const std::string utf8 = text.toStdString();
        Origins o;
        const std::string mapped = convertMapped(*m_converter, utf8, o, pairs);
        if (mapped != m_converter->Convert(utf8))
            die(QStringLiteral("the mapped conversion differs from OpenCC's"));
        QString result = QString::fromStdString(mapped);
        if (size_t(result.size()) != o.size())
            die(QStringLiteral("the map's length differs from the text's"));
        if (origins)
            *origins = std::move(o);
        return result;
    }

    // The edition's text: OpenCC, the corrections, the quotation marks.
    Converted convert(const QString &text)
    {
        Converted c;
        const QString converted = opencc(text, &c.origins, &m_pairs);
        c.text = edition::replaceMapped(converted, c.origins, m_correctionTable);
        edition::printQuotes(c.text);
        countCorrections(converted);
        return c;
    }

    // Corrections are matched as replaceMapped() does: count what each did.
    void countCorrections(const QString &converted)
    {
        for (qsizetype at = 0; at < converted.size();) {
            QStringView value;
            const qsizetype n = m_correctionTable.match(QStringView(converted).sliced(at), &value);
            if (n) {
                ++m_used[converted.mid(at, n)];
                at += n;
            } else {
                ++at;
            }
        }
    }
    const std::map<QString, int> &used() const { return m_used; }

private:
    QString m_script;
    opencc::ConverterPtr m_converter;
    std::map<QString, QString> m_corrections;
    QByteArray m_correctionBytes;
    edition::PhraseTable m_correctionTable;
    SegmentPairs m_pairs;
    std::map<QString, int> m_used;
};

// The runtime's conversion of a text that is not stored.
QString fallback(const QString &text, const edition::PhraseTable &phrases,
                 const edition::PhraseTable &corrections)
{
    Origins o = edition::identityOrigins(text.size());
    QString r = edition::replaceMapped(text, o, phrases);
    r = edition::replaceMapped(r, o, corrections);
    edition::printQuotes(r);
    return r;
}

bool isHan(char16_t c)
{
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

// The window definition's texts, and the timetable pane's text.
void readUi(const QString &path, QStringList *texts, QString *timetable)
{
    QXmlStreamReader xml(readAll(path));
    QString widget;
    QStringList widgets;
    bool notr = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"widget")
            widgets.append(xml.attributes().value(QLatin1String("name")).toString());
        else if (xml.isEndElement() && xml.name() == u"widget" && !widgets.isEmpty())
            widgets.removeLast();
        else if (xml.isStartElement() && xml.name() == u"property")
            widget = xml.attributes().value(QLatin1String("name")).toString();
        else if (xml.isStartElement() && xml.name() == u"string") {
            notr = xml.attributes().value(QLatin1String("notr")) == u"true";
            const QString text = xml.readElementText();
            if (!widgets.isEmpty() && widgets.last() == u"Memo2" && widget == u"plainText")
                *timetable = text;
            else if (!notr
                     && std::any_of(text.begin(), text.end(), [](QChar c) { return isHan(c.unicode()); }))
                texts->append(text);
        }
    }
    if (xml.hasError())
        die(QStringLiteral("%1: %2").arg(path, xml.errorString()));
}

// The tr() texts of the program's sources, unescaped.
QStringList trTexts(const QStringList &sources)
{
    static const QRegularExpression literal(QStringLiteral(R"re(\btr\(\s*"((?:[^"\\]|\\.)*)")re"));
    QStringList texts;
    for (const QString &source : sources) {
        const QString code = QString::fromUtf8(readAll(source));
        for (auto it = literal.globalMatch(code); it.hasNext();) {
            QString t = it.next().captured(1);
            t.replace(QLatin1String("\\n"), QLatin1String("\n"))
                .replace(QLatin1String("\\\""), QLatin1String("\""));
            t.replace(QLatin1String("\\\\"), QLatin1String("\\"));
            if (std::any_of(t.begin(), t.end(), [](QChar c) { return isHan(c.unicode()); }))
                texts.append(t);
        }
    }
    return texts;
}

QString asInPane(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    std::map<QString, QString> opt;
    QStringList sources;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--")) && i + 1 < args.size()) {
            opt[args[i].mid(2)] = args[i + 1];
            ++i;
        } else
            sources.append(args[i]);
    }
    for (const char *need : {"opencc-data", "traditional", "content", "ui", "fold", "out"})
        if (!opt.count(QString::fromLatin1(need)))
            die(QStringLiteral("missing --%1 (see the comment at the top of velmora-editions.cpp)")
                    .arg(QLatin1String(need)));
    const QString openccData = QDir(opt["opencc-data"]).absolutePath();
    const QString out = opt["out"];
    QDir().mkpath(out);

    // The stored texts: entries 1-101 as the pane holds them, the timetable as 0.
    std::vector<std::pair<QString, int>> stored;
    for (int n = 1;; ++n) {
        const QString path = QDir(opt["content"]).filePath(QStringLiteral("RESOURCE_%1.txt").arg(n));
        if (!QFile::exists(path))
            break;
        stored.emplace_back(asInPane(displayTextFromBytes(readAll(path))), n);
    }
    if (stored.empty())
        die(QStringLiteral("no entries in %1").arg(opt["content"]));
    QStringList windowTexts;
    QString timetable;
    readUi(opt["ui"], &windowTexts, &timetable);
    if (timetable.isEmpty())
        die(QStringLiteral("%1: no timetable text").arg(opt["ui"]));
    stored.emplace_back(asInPane(timetable), 0);
    windowTexts += trTexts(sources);
    windowTexts.removeDuplicates();

    // Unihan's fold, then what the editions print for a character Unihan does not fold.
    std::map<char16_t, char16_t> fold;
    for (const QString &line : QString::fromUtf8(readAll(opt["fold"])).split(u'\n'))
        if (line.size() == 3 && line[1] == u'\t')
            fold[line[0].unicode()] = line[2].unicode();
    const auto folded = [&fold](QStringView text) {
        QString f = text.toString();
        for (QChar &c : f)
            if (const auto it = fold.find(c.unicode()); it != fold.end())
                c = QChar(it->second);
        return f;
    };

    // Taiwan's computing words (s2twp's TWPhrases) only for reading queries back.
    const QString s2twpPath = QDir(out).filePath(QStringLiteral("s2twp-search.json"));
    writeAll(s2twpPath,
             QStringLiteral(R"({"name": "Taiwan words, for reading queries back",
  "segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "@D@/STPhrases.ocd2"}},
  "conversion_chain": [
    {"dict": {"type": "group", "dicts": [{"type": "ocd2", "file": "@D@/STPhrases.ocd2"},
                                         {"type": "ocd2", "file": "@D@/STCharacters.ocd2"}]}},
    {"dict": {"type": "ocd2", "file": "@D@/TWPhrases.ocd2"}},
    {"dict": {"type": "ocd2", "file": "@D@/TWVariants.ocd2"}}]}
)")
                 .replace(QLatin1String("@D@"), openccData)
                 .toUtf8());
    const opencc::ConverterPtr taiwanWords = openConverter(s2twpPath);

    // Then OpenCC's own readings back of single characters, for those Unihan
    // leaves (擡 for 抬).
    const QString backPath = QDir(out).filePath(QStringLiteral("t2s-characters.json"));
    writeAll(backPath,
             QStringLiteral(R"({"name": "Traditional and variant characters to Simplified, one by one",
  "segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "@D@/TSPhrases.ocd2"}},
  "conversion_chain": [
    {"dict": {"type": "ocd2", "file": "@D@/TWVariantsRev.ocd2"}},
    {"dict": {"type": "ocd2", "file": "@D@/HKVariantsRev.ocd2"}},
    {"dict": {"type": "ocd2", "file": "@D@/TSCharacters.ocd2"}}]}
)")
                 .replace(QLatin1String("@D@"), openccData)
                 .toUtf8());
    const opencc::ConverterPtr back = openConverter(backPath);
    int fromOpenCC = 0;
    for (char16_t c = 0x3400; c < 0xFB00; ++c) {
        if (!isHan(c) || fold.count(c))
            continue;
        const QString r = QString::fromStdString(back->Convert(QString(QChar{c}).toStdString()));
        if (r.size() == 1 && r[0] != QChar{c}) {
            fold[c] = r[0].unicode();
            ++fromOpenCC;
        }
    }

    std::map<std::pair<char16_t, char16_t>, int>
        printedFor; // an edition's character and the source's: how often
    std::set<char16_t> standsForItself; // printed somewhere for the same character
    std::vector<std::unique_ptr<EditionMaker>> makers;
    for (const char *name : {"zh-TW", "zh-HK"}) {
        const QString script = QString::fromLatin1(name);
        makers.push_back(std::make_unique<EditionMaker>(script, opt["traditional"], openccData, out));
        EditionMaker &maker = *makers.back();
        const QString dir = QDir(out).filePath(script);
        qsizetype textBytes = 0, lengthChanges = 0;
        for (const auto &[source, number] : stored) {
            const Converted c = maker.convert(source);
            const QByteArray bytes = edition::encodeEntry(c.text, c.origins);
            QString back;
            Origins backOrigins;
            if (!edition::decodeEntry(bytes, &back, &backOrigins) || back != c.text
                || backOrigins != c.origins)
                die(QStringLiteral("entry %1 does not read back as written").arg(number));
            if (c.origins.empty() || c.origins.front().start != 0 || c.origins.back().end != source.size())
                die(QStringLiteral("entry %1's map does not cover its source").arg(number));
            writeAll(QDir(dir).filePath(QString::number(number)), bytes);
            textBytes += bytes.size();
            lengthChanges += c.text.size() != source.size();
            for (size_t i = 0; i < c.origins.size(); ++i) {
                const Origin o = c.origins[i];
                if (o.end - o.start != 1)
                    continue;
                const char16_t shown = c.text[qsizetype(i)].unicode(), from = source[o.start].unicode();
                if (shown == from)
                    standsForItself.insert(shown);
                else if (isHan(shown))
                    ++printedFor[{shown, from}];
            }
        }
        writeAll(QDir(dir).filePath(QStringLiteral("index")), edition::encodeIndex(stored));

        // Every character alone, every phrase met, then whole window texts
        // whose phrases alone convert otherwise.
        std::map<QString, QString> phrases;
        for (char16_t c = 0x3400; c < 0xFB00; ++c) {
            if (!isHan(c))
                continue;
            const QString one(QChar{c});
            const QString t = maker.opencc(one);
            if (t != one)
                phrases[one] = t;
        }
        for (const QString &text : windowTexts)
            maker.convert(text); // its phrases, into the pairs
        const auto byCharacters = [&phrases](const QString &s) {
            QString r;
            for (const QChar c : s) {
                const auto it = phrases.find(QString(c));
                r += it == phrases.end() ? QString(c) : it->second;
            }
            return r;
        };
        for (const auto &[from, to] : maker.pairs())
            if (from.size() > 1 && byCharacters(from) != to)
                phrases[from] = to;
        const edition::PhraseTable corrections(maker.correctionBytes());
        int wholeTexts = 0;
        QByteArray phraseBytes = edition::PhraseTable::build(phrases);
        for (const QString &text : windowTexts) {
            const QString expected = maker.convert(text).text;
            if (fallback(text, edition::PhraseTable(phraseBytes), corrections) != expected) {
                phrases[text] = maker.opencc(text);
                ++wholeTexts;
            }
        }
        if (wholeTexts)
            phraseBytes = edition::PhraseTable::build(phrases);
        for (const QString &text : windowTexts)
            if (fallback(text, edition::PhraseTable(phraseBytes), corrections) != maker.convert(text).text)
                die(QStringLiteral("%1: the phrase table converts \"%2\" otherwise").arg(script, text));
        writeAll(QDir(dir).filePath(QStringLiteral("phrases")), phraseBytes);
        writeAll(QDir(dir).filePath(QStringLiteral("corrections")), maker.correctionBytes());

        int unused = 0;
        for (const auto &[wrong, right] : maker.corrections())
            if (!maker.used().count(wrong)) {
                ++unused;
                printf("velmora-editions: %s: the correction %s is not met in any text\n", name,
                       qPrintable(wrong));
            }
        printf("velmora-editions: %s: %zu texts (%lld bytes, %lld changed in length), %zu corrections (%d "
               "not met), "
               "%zu phrases (%d whole window texts)\n",
               name, stored.size(), qlonglong(textBytes), qlonglong(lengthChanges),
               maker.corrections().size(), unused, phrases.size(), wholeTexts);
    }
    // Folded once is folded: 麼 goes to 么 and on to where 么 goes. Where
    // Unihan's variants go round (么, 幺), the first character stays itself.
    const auto resolve = [&fold] {
        for (auto it = fold.begin(); it != fold.end();) {
            std::set<char16_t> seen{it->first};
            char16_t to = it->second;
            for (auto next = fold.find(to); next != fold.end() && seen.insert(next->first).second;
                 next = fold.find(to))
                to = next->second;
            if (to == it->first) {
                it = fold.erase(it);
            } else {
                it->second = to;
                ++it;
            }
        }
    };
    const auto foldOf = [&fold](char16_t c) {
        const auto it = fold.find(c);
        return it == fold.end() ? c : it->second;
    };
    resolve();
    // Every character an edition prints folds as the one it most often
    // stands for (麴 for 曲 in 黄曲霉); a phrase of the same length (軟體 for
    // 软件) also puts 體 where 件 was, which the search's words read back.
    // Counted only where the character is what its source becomes on its own
    // in an edition: the project's vocabulary puts whole words in place (A肝
    // for 甲肝, 憂鬱 for 抑郁), and those must not teach the search that 憂 is 抑.
    const auto byCharacter = [&makers](char16_t shown, char16_t from) {
        for (const auto &made : makers)
            if (made->convert(QString(QChar(from))).text == QString(QChar(shown)))
                return true;
        return false;
    };
    std::map<char16_t, std::pair<int, char16_t>> mostly;
    for (const auto &[pair, count] : printedFor) {
        if (!byCharacter(pair.first, pair.second))
            continue;
        auto &best = mostly[pair.first];
        if (count > best.first)
            best = {count, pair.second};
    }
    // A character that also stands for itself (薯 in 红薯) keeps its own fold.
    std::map<char16_t, char16_t> learned;
    for (const auto &[shown, best] : mostly)
        if (!standsForItself.count(shown) && foldOf(shown) != foldOf(best.second))
            learned.emplace(shown, foldOf(best.second));
    for (const auto &[shown, to] : learned)
        fold[shown] = to;
    resolve();
    for (const auto &made : makers) {
        EditionMaker &maker = *made;
        const QString script = maker.script();
        const QString dir = QDir(out).filePath(script);
        // The edition's own words read back, and for Taiwan its computing words too.
        SegmentPairs computing;
        if (script == u"zh-TW") {
            for (const auto &[source, number] : stored) {
                Origins unused;
                convertMapped(*taiwanWords, source.toStdString(), unused, &computing);
            }
        }
        std::vector<std::pair<QString, QString>> words(maker.pairs().begin(), maker.pairs().end());
        words.insert(words.end(), computing.begin(), computing.end());
        std::map<QString, QString> search;
        for (const auto &[from, to] : words) {
            QString shown = to;
            edition::printQuotes(shown);
            const QString key = folded(shown), value = folded(from);
            if (key != value)
                search.emplace(key, value);
        }
        writeAll(QDir(dir).filePath(QStringLiteral("search")), edition::PhraseTable::build(search));

        printf("velmora-editions: %s: %zu search words\n", qPrintable(script), search.size());
    }
    writeAll(QDir(out).filePath(QStringLiteral("fold")), edition::CharacterFold::build(fold));
    printf("velmora-editions: %zu characters fold (%d from OpenCC's readings back, %zu from the editions)\n",
           fold.size(), fromOpenCC, learned.size());
    return 0;
}
