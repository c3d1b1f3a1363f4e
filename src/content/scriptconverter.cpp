// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scriptconverter.h"

#include "editiondata.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QResource>

#include <algorithm>
#include <map>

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

QString &editionDirectoryRef()
{
    static QString directory;
    return directory;
}

QString editionPath(const QString &name)
{
    const QString dir = editionDirectoryRef();
    return (dir.isEmpty() ? QStringLiteral(":/velmora/editions") : dir) + u'/' + name;
}

// A stored file's bytes: in place when the program holds it uncompressed and
// aligned for UTF-16, else read into memory.
QByteArray bytesOf(const QString &name)
{
    const QString path = editionPath(name);
    QResource resource(path);
    if (resource.isValid() && resource.data() && resource.compressionAlgorithm() == QResource::NoCompression
        && !(quintptr(resource.data()) & 1))
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                       qsizetype(resource.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const char *editionName(Script script)
{
    return script == Script::Taiwan ? "zh-TW" : "zh-HK";
}

struct Edition
{
    QByteArray phraseBytes, correctionBytes, index;
    edition::PhraseTable phrases, corrections;
    QString folder; // zh-TW/ or zh-HK/
};

// Opened once per script and folder, then only read.
std::shared_ptr<const Edition> openEdition(Script script, QString *error)
{
    static QMutex lock;
    static std::map<std::pair<QString, Script>, std::shared_ptr<const Edition>> open;
    const QMutexLocker locked(&lock);
    const auto key = std::make_pair(editionDirectoryRef(), script);
    if (const auto it = open.find(key); it != open.end())
        return it->second;
    auto e = std::make_shared<Edition>();
    e->folder = QString::fromLatin1(editionName(script)) + u'/';
    e->phraseBytes = bytesOf(e->folder + QStringLiteral("phrases"));
    e->correctionBytes = bytesOf(e->folder + QStringLiteral("corrections"));
    e->index = bytesOf(e->folder + QStringLiteral("index"));
    e->phrases = edition::PhraseTable(e->phraseBytes);
    e->corrections = edition::PhraseTable(e->correctionBytes);
    if (e->phrases.isEmpty() || e->index.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("velmora::ScriptConverter", "此版本不含繁体版本（%1）")
                         .arg(QString::fromLatin1(editionName(script)));
        return nullptr;
    }
    open[key] = e;
    return e;
}

} // namespace

bool traditionalDisplayAvailable()
{
    return QResource(QStringLiteral(":/velmora/editions/zh-TW/phrases")).isValid()
        && QResource(QStringLiteral(":/velmora/editions/zh-HK/phrases")).isValid();
}

void ScriptConverter::setEditionDirectory(const QString &directory)
{
    editionDirectoryRef() = directory;
}

QString ScriptConverter::editionDirectory()
{
    return editionDirectoryRef();
}

struct ScriptConverter::Private
{
    Script script = Script::Simplified;
    std::map<Script, std::shared_ptr<const Edition>> open;
    QString error;
};

ScriptConverter::ScriptConverter() : d(std::make_unique<Private>())
{
}
ScriptConverter::ScriptConverter(const ScriptConverter &other) : d(std::make_unique<Private>(*other.d))
{
}
ScriptConverter::~ScriptConverter() = default;

bool ScriptConverter::setScript(Script script)
{
    if (script != Script::Simplified && !d->open.count(script)) {
        QString error;
        std::shared_ptr<const Edition> e = openEdition(script, &error);
        if (!e) {
            d->error = error;
            return false;
        }
        d->open[script] = std::move(e);
    }
    d->script = script;
    d->error.clear();
    return true;
}

Script ScriptConverter::script() const
{
    return d->script;
}

QString ScriptConverter::errorString() const
{
    return d->error;
}

QString ScriptConverter::convert(const QString &simplified, ConversionMap *map) const
{
    if (map)
        *map = ConversionMap();
    if (d->script == Script::Simplified || simplified.isEmpty())
        return simplified;
    const Edition &e = *d->open.at(d->script);
    QString result;
    edition::Origins origins;
    bool stored = false;
    // A stored text: its edition, read afresh.
    if (const std::optional<int> number = edition::findInIndex(e.index, simplified))
        stored = edition::decodeEntry(bytesOf(e.folder + QString::number(*number)), &result, &origins)
            && origins.size() == size_t(result.size());
    if (!stored) {
        origins = edition::identityOrigins(simplified.size());
        result = edition::replaceMapped(simplified, origins, e.phrases);
        result = edition::replaceMapped(result, origins, e.corrections);
        edition::printQuotes(result);
    }
    if (map) {
        bool identity = result.size() == simplified.size();
        for (size_t i = 0; identity && i < origins.size(); ++i)
            identity = origins[i].start == int(i) && origins[i].end == int(i) + 1;
        if (!identity) {
            auto units = std::make_shared<ConversionMap::Units>();
            units->start.resize(origins.size());
            units->end.resize(origins.size());
            for (size_t i = 0; i < origins.size(); ++i) {
                units->start[i] = origins[i].start;
                units->end[i] = origins[i].end;
            }
            map->m_units = std::move(units);
        }
    }
    return result;
}

struct ScriptFolder::Private
{
    QByteArray foldBytes, taiwanBytes, hongKongBytes;
    edition::CharacterFold fold;
    edition::PhraseTable taiwan, hongKong; // their words, folded, to Simplified, folded
};

ScriptFolder::ScriptFolder() : d(std::make_unique<Private>())
{
    d->foldBytes = bytesOf(QStringLiteral("fold"));
    d->taiwanBytes = bytesOf(QStringLiteral("zh-TW/search"));
    d->hongKongBytes = bytesOf(QStringLiteral("zh-HK/search"));
    d->fold = edition::CharacterFold(d->foldBytes);
    d->taiwan = edition::PhraseTable(d->taiwanBytes);
    d->hongKong = edition::PhraseTable(d->hongKongBytes);
}

ScriptFolder::~ScriptFolder() = default;

bool ScriptFolder::isActive() const
{
    return !d->fold.isEmpty();
}

QString ScriptFolder::foldCharacters(QStringView text) const
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *o++ = u >= 0x2E80 ? d->fold.fold(u) : u;
    }
    return out;
}

QStringList ScriptFolder::queryForms(const QString &foldedQuery) const
{
    const QString folded = foldCharacters(foldedQuery);
    QStringList forms{folded};
    for (const edition::PhraseTable *table : {&d->taiwan, &d->hongKong}) {
        edition::Origins unused = edition::identityOrigins(folded.size());
        const QString form = edition::replaceMapped(folded, unused, *table);
        if (!form.isEmpty() && !forms.contains(form))
            forms.append(form);
    }
    return forms;
}

} // namespace velmora
