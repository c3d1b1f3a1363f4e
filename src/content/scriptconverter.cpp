#include "scriptconverter.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <map>

#if VELMORA_HAVE_OPENCC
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
#endif

namespace velmora {

Script scriptForLocale(const QLocale &locale)
{
    if (locale.language() != QLocale::Chinese || locale.script() == QLocale::SimplifiedHanScript)
        return Script::Simplified;
    switch (locale.territory()) {
    case QLocale::Taiwan:
        return Script::Taiwan;
    case QLocale::HongKong:
    case QLocale::Macao:
        return Script::HongKong;
    default:
        return Script::Simplified;
    }
}

bool traditionalDisplayAvailable()
{
    return VELMORA_HAVE_OPENCC;
}

TextSpan ConversionMap::toConverted(TextSpan source) const
{
    if (!m_units)
        return source;
    const std::vector<int> &starts = m_units->start;
    const std::vector<int> &ends = m_units->end;
    const qsizetype end = source.start + source.length;
    // First unit whose source reaches past the start, first unit wholly after the end.
    const auto from = std::upper_bound(ends.begin(), ends.end(), source.start) - ends.begin();
    const auto to = std::lower_bound(starts.begin(), starts.end(), end) - starts.begin();
    return {qsizetype(from), qMax<qsizetype>(0, to - from)};
}

size_t ConversionMap::bytes() const
{
    return m_units ? sizeof(Units) + (m_units->start.capacity() + m_units->end.capacity()) * sizeof(int) : 0;
}

bool operator==(const ConversionMap &a, const ConversionMap &b)
{
    if (a.m_units == b.m_units)
        return true;
    return a.m_units && b.m_units && a.m_units->start == b.m_units->start && a.m_units->end == b.m_units->end;
}

QList<TextSpan> ConversionMap::toConverted(const QList<TextSpan> &source) const
{
    QList<TextSpan> out;
    out.reserve(source.size());
    for (const TextSpan &s : source) {
        const TextSpan c = toConverted(s);
        if (c.length > 0)
            out.append(c);
    }
    return out;
}

namespace {

QString &configDirectoryRef()
{
    static QString directory;
    return directory;
}

} // namespace

void ScriptConverter::setConfigDirectory(const QString &directory)
{
    configDirectoryRef() = directory;
}

QString ScriptConverter::configDirectory()
{
    return configDirectoryRef();
}

#if VELMORA_HAVE_OPENCC

namespace {

std::string configPath(const char *name)
{
    const QString dir = ScriptConverter::configDirectory();
    return dir.isEmpty() ? std::string(name) : QDir(dir).filePath(QString::fromLatin1(name)).toStdString();
}

opencc::ConverterPtr openConfig(const char *name, QString *error)
{
    try {
        opencc::Config config;
        return config.NewFromFile(configPath(name));
    } catch (const opencc::Exception &e) { // not a std::exception
        if (error)
            *error = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return {};
}

// UTF-16 units of a stretch of UTF-8.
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

struct Origin
{
    int start, end;
};

// OpenCC's own steps (segmentation, then each dictionary by longest prefix
// within a segment), done here so that every replacement is seen: the result
// is the same as Converter::Convert, which a test holds for the whole book.
std::string convertMapped(const opencc::Converter &converter, const std::string &text,
                          std::vector<Origin> &origin)
{
    const opencc::SegmentsPtr segments = converter.GetSegmentation()->Segment(text);
    std::vector<std::string> current;
    current.reserve(segments->Length());
    size_t bytes = 0;
    for (const char *s : *segments) {
        current.emplace_back(s);
        bytes += current.back().size();
    }
    if (bytes != text.size()) // not a cut of the text: nothing finer is known
        current.assign(1, text);

    origin.resize(size_t(utf16Units(text.data(), text.size())));
    for (size_t i = 0; i < origin.size(); ++i)
        origin[i] = {int(i), int(i) + 1};

    std::vector<Origin> next;
    for (const opencc::ConversionPtr &conversion : converter.GetConversionChain()->GetConversions()) {
        const opencc::DictPtr dict = conversion->GetDict();
        next.clear();
        next.reserve(origin.size());
        size_t in = 0; // unit of the step's input
        for (std::string &segment : current) {
            std::string out;
            out.reserve(segment.size());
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
    result.reserve(text.size() + text.size() / 8);
    for (const std::string &s : current)
        result += s;
    return result;
}

const char *configName(Script script)
{
    switch (script) {
    case Script::Taiwan:
        return "s2twp.json";
    case Script::HongKong:
        return "s2hk.json";
    case Script::Simplified:
        break;
    }
    return nullptr;
}

} // namespace

struct ScriptConverter::Private
{
    Script script = Script::Simplified;
    std::map<Script, opencc::ConverterPtr> open;
    QString error;
};

ScriptConverter::ScriptConverter() : d(std::make_unique<Private>()) {}
ScriptConverter::ScriptConverter(const ScriptConverter &other) : d(std::make_unique<Private>(*other.d)) {}
ScriptConverter::~ScriptConverter() = default;

bool ScriptConverter::setScript(Script script)
{
    if (script != Script::Simplified && !d->open.count(script)) {
        QString error;
        opencc::ConverterPtr converter = openConfig(configName(script), &error);
        if (!converter) {
            d->error = error;
            return false;
        }
        d->open[script] = converter;
    }
    d->script = script;
    d->error.clear();
    return true;
}

QString ScriptConverter::convert(const QString &simplified, ConversionMap *map) const
{
    if (map)
        *map = ConversionMap();
    if (d->script == Script::Simplified || simplified.isEmpty())
        return simplified;
    const opencc::Converter &converter = *d->open.at(d->script);
    const std::string text = simplified.toStdString();
    try {
        if (!map)
            return QString::fromStdString(converter.Convert(text));
        std::vector<Origin> origin;
        const QString result = QString::fromStdString(convertMapped(converter, text, origin));
        if (result.size() != qsizetype(origin.size()))
            return QString::fromStdString(converter.Convert(text));
        bool identity = result.size() == simplified.size();
        for (size_t i = 0; identity && i < origin.size(); ++i)
            identity = origin[i].start == int(i) && origin[i].end == int(i) + 1;
        if (!identity) {
            auto units = std::make_shared<ConversionMap::Units>();
            units->start.resize(origin.size());
            units->end.resize(origin.size());
            for (size_t i = 0; i < origin.size(); ++i) {
                units->start[i] = origin[i].start;
                units->end[i] = origin[i].end;
            }
            map->m_units = std::move(units);
        }
        return result;
    } catch (...) {
        return simplified; // shown as it is rather than not at all
    }
}

struct ScriptFolder::Private
{
    opencc::ConverterPtr taiwan, hongKong, plain; // tw2sp, hk2s, t2s
    std::vector<char16_t> folded = std::vector<char16_t>(0x10000, 0); // 0: not asked yet

    QString run(const opencc::ConverterPtr &c, const QString &text) const
    {
        try {
            return QString::fromStdString(c->Convert(text.toStdString()));
        } catch (...) {
            return text;
        }
    }

    // Asks OpenCC once for all characters not yet known, each on a line of its own.
    void learn(QStringView text)
    {
        QString ask;
        for (const QChar c : text)
            if (c.unicode() >= 0x2E80 && !c.isSurrogate() && !folded[c.unicode()]) {
                folded[c.unicode()] = c.unicode(); // until told otherwise
                ask += c;
                ask += u'\n';
            }
        if (ask.isEmpty())
            return;
        const QStringList before = ask.split(u'\n');
        const QStringList after = run(hongKong, run(taiwan, ask)).split(u'\n');
        if (after.size() != before.size())
            return;
        for (qsizetype i = 0; i < before.size(); ++i)
            if (before[i].size() == 1 && after[i].size() == 1)
                folded[before[i][0].unicode()] = after[i][0].unicode();
    }
};

ScriptFolder::ScriptFolder() : d(std::make_unique<Private>())
{
    d->taiwan = openConfig("tw2sp.json", nullptr);
    d->hongKong = openConfig("hk2s.json", nullptr);
    d->plain = openConfig("t2s.json", nullptr);
    if (!d->taiwan || !d->hongKong || !d->plain)
        d->taiwan = d->hongKong = d->plain = nullptr;
}

ScriptFolder::~ScriptFolder() = default;

bool ScriptFolder::isActive() const
{
    return d->taiwan != nullptr;
}

QString ScriptFolder::foldCharacters(QStringView text) const
{
    if (!isActive())
        return text.toString();
    d->learn(text);
    QString out(text.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *o++ = u >= 0x2E80 && !c.isSurrogate() ? d->folded[u] : u;
    }
    return out;
}

QStringList ScriptFolder::queryForms(const QString &foldedQuery) const
{
    QStringList forms{foldCharacters(foldedQuery)};
    if (!isActive())
        return forms;
    for (const opencc::ConverterPtr &c : {d->taiwan, d->hongKong, d->plain}) {
        const QString form = foldCharacters(d->run(c, foldedQuery));
        if (!form.isEmpty() && !forms.contains(form))
            forms.append(form);
    }
    return forms;
}

#else // without OpenCC: Simplified only, and nothing to fold

struct ScriptConverter::Private
{
    QString error;
};

ScriptConverter::ScriptConverter() : d(std::make_unique<Private>()) {}
ScriptConverter::ScriptConverter(const ScriptConverter &other) : d(std::make_unique<Private>(*other.d)) {}
ScriptConverter::~ScriptConverter() = default;

bool ScriptConverter::setScript(Script script)
{
    if (script == Script::Simplified)
        return true;
    d->error = QCoreApplication::translate("velmora::ScriptConverter", "此版本不含繁体转换");
    return false;
}

QString ScriptConverter::convert(const QString &simplified, ConversionMap *map) const
{
    if (map)
        *map = ConversionMap();
    return simplified;
}

struct ScriptFolder::Private
{
};

ScriptFolder::ScriptFolder() : d(std::make_unique<Private>()) {}
ScriptFolder::~ScriptFolder() = default;

bool ScriptFolder::isActive() const
{
    return false;
}

QString ScriptFolder::foldCharacters(QStringView text) const
{
    return text.toString();
}

QStringList ScriptFolder::queryForms(const QString &foldedQuery) const
{
    return {foldedQuery};
}

#endif

Script ScriptConverter::script() const
{
#if VELMORA_HAVE_OPENCC
    return d->script;
#else
    return Script::Simplified;
#endif
}

QString ScriptConverter::errorString() const
{
    return d->error;
}

} // namespace velmora
