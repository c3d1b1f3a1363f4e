#pragma once

#include "scriptconverter.h"

#include <QString>

#include <functional>
#include <memory>

namespace velmora {

// Converted texts kept per script and source text, so that showing a text
// again costs no conversion, and a worker thread that converts a set of texts
// ahead of time (the handbook's entries, when a Traditional script is chosen).
// A result is always what the converter would give for that text.
class ConversionCache
{
public:
    ConversionCache();
    // Stops warming and waits for the text the worker has in hand.
    ~ConversionCache();
    ConversionCache(const ConversionCache &) = delete;
    ConversionCache &operator=(const ConversionCache &) = delete;

    // The text in the converter's script, with its map: kept from before, or
    // the worker's if it is converting that very text now, or converted here
    // with `converter` and kept. Simplified text comes back as it is.
    QString convert(const ScriptConverter &converter, const QString &simplified,
                    ConversionMap *map = nullptr);

    // Texts 0 … count-1 by number; called in the worker thread, so it must
    // not touch anything the caller's thread changes. May throw: that text is
    // left for later.
    using TextSource = std::function<QString(int)>;
    // Converts every text in the worker into the converter's script, those
    // nearest `first` first, with a copy of the converter: it shares OpenCC's
    // opened dictionaries, which conversion only reads. Takes the place of any
    // warming under way, and returns at once.
    void warm(const ScriptConverter &converter, TextSource texts, int count, int first);
    // Stops warming after the text in hand; returns at once.
    void stopWarming();

    // For tests and benchmarks.
    bool isWarming() const;
    void waitUntilWarm() const;
    void clear();
    // Texts kept for a script, and the bytes they hold (source, result, map).
    int keptCount(Script script) const;
    size_t keptBytes(Script script) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace velmora
