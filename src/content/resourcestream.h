// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// Resource type numbers as stored in the module.
inline constexpr int RT_RCDATA = 10;

// A module holds resources by type and upper-case name. A root in Qt's
// resource tree keeps them as <root>/<type>/<NAME>; tests build modules of
// their own from fixtures that way. The program's own texts are
// Module::program(): on Linux a root in Qt's tree, on Windows the
// executable's own resource section.
class Module
{
public:
    explicit Module(QString root) : m_root(std::move(root)) { }
    static const Module &program();

    const QString &root() const noexcept { return m_root; }
    // Path of a resource in Qt's tree, the name folded to upper case the way
    // it is stored.
    QString pathOf(const QString &name, int type) const;
    bool contains(const QString &name, int type) const;
    // Every stored name of one type, upper case, sorted.
    QStringList names(int type) const;

private:
    friend class ResourceStream;
    // The resource's bytes, not copied where the module keeps them whole.
    std::optional<QByteArray> bytes(const QString &name, int type) const;

    QString m_root;
};

// Read-only byte stream over one resource, positioned at 0. The bytes are not
// copied: they stay in the module's image for the stream's life.
class ResourceStream
{
public:
    // Throws EResNotFound("Resource <name> not found") when there is no such
    // resource; the name is quoted exactly as asked.
    ResourceStream(const Module &module, const QString &name, int type);
    ResourceStream(const ResourceStream &) = delete;
    ResourceStream &operator=(const ResourceStream &) = delete;

    qint64 size() const { return m_buffer.size(); }
    QIODevice &device() { return m_buffer; }

private:
    QBuffer m_buffer;
};

} // namespace velmora
