// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "textspan.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velmora {

// The scripts the reader can show the handbook in. The handbook itself is
// Simplified; its Taiwan and Hong Kong editions are made when the program is
// built (tools/velmora-editions.cpp) and stored in it.
enum class Script { Simplified, Taiwan, HongKong };

// The script a reader in this locale expects: Taiwan for Traditional Chinese
// in Taiwan (zh_TW, and zh_Hant whose region is Taiwan), Hong Kong for Hong
// Kong and Macao, Simplified for everything else.
Script scriptForLocale(const QLocale &locale);

// Whether this build holds the Traditional editions.
bool traditionalDisplayAvailable();

// Where each unit of a converted text came from, so that a position found in
// the source can be shown in the converted text. Conversion by phrase and the
// reviewed corrections need not keep lengths.
class ConversionMap
{
public:
    // The stretch of the converted text made from the given stretch of the
    // source. A phrase that changed length is covered whole.
    TextSpan toConverted(TextSpan source) const;
    QList<TextSpan> toConverted(const QList<TextSpan> &source) const;

    // Heap bytes the map holds; copies share them.
    size_t bytes() const;
    friend bool operator==(const ConversionMap &a, const ConversionMap &b);

private:
    friend class ScriptConverter;
    struct Units
    {
        std::vector<int> start; // per unit of the converted text: its source range
        std::vector<int> end;
    };
    // Shared and never changed once made, so copies are cheap and may be read
    // from any thread; none for a map where every unit stays in place.
    std::shared_ptr<const Units> m_units;
};

// Shows the handbook's Simplified text in one script. A stored entry (or the
// timetable) comes from its edition, read afresh each time, with the map
// made at build time; any other text is converted by the edition's phrase
// table (every phrase the build met, and every character), then the same
// corrections and quotation marks. Copies share the editions, which are
// only read, so a copy may convert in another thread.
class ScriptConverter
{
public:
    ScriptConverter();
    ~ScriptConverter();
    ScriptConverter(const ScriptConverter &other);
    ScriptConverter &operator=(const ScriptConverter &) = delete;

    // Switches to a script. When its edition is missing the converter keeps
    // the script it had and errorString() says why.
    bool setScript(Script script);
    Script script() const;
    QString errorString() const;

    // The text in the current script; Simplified text comes back as it is.
    // With a map, also where each part of the result came from.
    QString convert(const QString &simplified, ConversionMap *map = nullptr) const;

    // Where the editions are read from: a folder with zh-TW/ and zh-HK/, or
    // empty (the default) for the ones stored in the program.
    static void setEditionDirectory(const QString &directory);
    static QString editionDirectory();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Folds Chinese text of any script towards Simplified for matching, so that a
// query typed in Traditional finds the Simplified handbook. Inactive (all
// folds are identities) when the program holds no editions.
class ScriptFolder
{
public:
    ScriptFolder();
    ~ScriptFolder();
    ScriptFolder(const ScriptFolder &) = delete;
    ScriptFolder &operator=(const ScriptFolder &) = delete;

    bool isActive() const;

    // Character by character, so positions carry over: Unihan's Simplified
    // variant of each character, or the one the editions print it for. Both
    // sides of a match go through this.
    QString foldCharacters(QStringView text) const;

    // The already search-folded query and its Simplified readings by phrase:
    // the Taiwan and Hong Kong editions' own words read back (軟體 for 软件),
    // each folded by characters; distinct, the query's own form first.
    QStringList queryForms(const QString &foldedQuery) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace velmora
