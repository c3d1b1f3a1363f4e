// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "resourcestream.h"

#include "exceptions.h"
#include "resourcestream_p.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>

namespace velmora {

namespace {

// Names are stored in upper case; folding only ASCII letters keeps any other
// character as asked, so it can never alias a stored name.
QString folded(const QString &name)
{
    QString out = name;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return out;
}

// A slash in the name would reach into another folder of the tree.
bool usable(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/');
}

} // namespace

QString Module::pathOf(const QString &name, int type) const
{
    return m_root + u'/' + QString::number(type) + u'/' + folded(name);
}

bool Module::contains(const QString &name, int type) const
{
    if (!usable(name))
        return false;
    if (image::holds(*this))
        return image::find(folded(name), type).has_value();
    return QFileInfo(pathOf(name, type)).isFile();
}

QStringList Module::names(int type) const
{
    QStringList out = image::holds(*this)
        ? image::names(type)
        : QDir(m_root + u'/' + QString::number(type)).entryList(QDir::Files);
    out.sort();
    return out;
}

std::optional<QByteArray> Module::bytes(const QString &name, int type) const
{
    if (!usable(name))
        return std::nullopt;
    if (image::holds(*this))
        return image::find(folded(name), type);
    if (!QFileInfo(pathOf(name, type)).isFile())
        return std::nullopt;
    const QResource resource(pathOf(name, type));
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                       static_cast<qsizetype>(resource.size()));
    return resource.uncompressedData();
}

ResourceStream::ResourceStream(const Module &module, const QString &name, int type)
{
    std::optional<QByteArray> data = module.bytes(name, type);
    if (!data)
        throw EResNotFound(name);
    m_buffer.setData(std::move(*data));
    m_buffer.open(QIODevice::ReadOnly);
}

} // namespace velmora
