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
// Simplified; the others are made from it by OpenCC, by phrase.
enum class Script { Simplified, Taiwan, HongKong };

// The script a reader in this locale expects: Taiwan for Traditional Chinese
// in Taiwan (zh_TW, and zh_Hant whose region is Taiwan), Hong Kong for Hong
// Kong and Macao, Simplified for everything else.
Script scriptForLocale(const QLocale &locale);

// Whether this build can show Traditional Chinese (it was built with OpenCC).
bool traditionalDisplayAvailable();

// Where each unit of a converted text came from, so that a position found in
// the source can be shown in the converted text. Phrase conversion need not
// keep lengths: s2twp turns 方便面 into 泡麵.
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

// Converts the handbook's Simplified text for display in one script.
class ScriptConverter
{
public:
    ScriptConverter();
    ~ScriptConverter();
    // A copy shares the configurations opened so far. OpenCC only reads them
    // once they are open, so a copy may convert in another thread.
    ScriptConverter(const ScriptConverter &other);
    ScriptConverter &operator=(const ScriptConverter &) = delete;

    // Switches to a script, opening its OpenCC configuration the first time
    // (s2twp.json for Taiwan, s2hk.json for Hong Kong). When that fails the
    // converter keeps the script it had and errorString() says why.
    bool setScript(Script script);
    Script script() const;
    QString errorString() const;

    // The text in the current script; Simplified text comes back as it is.
    // With a map, also where each part of the result came from.
    QString convert(const QString &simplified, ConversionMap *map = nullptr) const;

    // Where OpenCC's configurations are looked for; empty (the default) for
    // OpenCC's own data directory.
    static void setConfigDirectory(const QString &directory);
    static QString configDirectory();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Folds Chinese text of any script towards Simplified for matching, so that a
// query typed in Traditional finds the Simplified handbook. Inactive (all
// folds are identities) without OpenCC or when its reverse configurations
// cannot be opened.
class ScriptFolder
{
public:
    ScriptFolder();
    ~ScriptFolder();
    ScriptFolder(const ScriptFolder &) = delete;
    ScriptFolder &operator=(const ScriptFolder &) = delete;

    bool isActive() const;

    // Character by character, so positions carry over: each character as the
    // Taiwan and Hong Kong reverse conversions (tw2sp, hk2s) turn it alone.
    // Both sides of a match go through this, since those conversions also
    // touch a few Simplified characters (抬 becomes 擡).
    QString foldCharacters(QStringView text) const;

    // The already search-folded query and its Simplified readings by phrase
    // (tw2sp, hk2s, t2s), each folded by characters; distinct, the query's
    // own form first.
    QStringList queryForms(const QString &foldedQuery) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace velmora
