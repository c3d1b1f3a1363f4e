#include "conversioncache.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velmora {

namespace {

struct Converted
{
    QString text;
    ConversionMap map;
};

// Slots for the two Traditional scripts; Simplified is never kept.
int slotOf(Script script)
{
    return script == Script::Taiwan ? 0 : 1;
}

} // namespace

struct ConversionCache::Private
{
    mutable std::mutex mutex;
    // A text kept, a job taken or finished.
    mutable std::condition_variable changed;
    // Keyed by the source text, so one copy of it serves both scripts.
    QHash<QString, std::array<std::optional<Converted>, 2>> kept;
    // Texts being converted now, by either thread: the other one waits for
    // them (this thread) or leaves them (the worker) instead of doing them twice.
    std::vector<std::pair<Script, QString>> converting;

    struct Job
    {
        std::unique_ptr<const ScriptConverter> converter; // the worker's copy
        Script script;
        TextSource texts;
        std::vector<int> order;
    };
    std::optional<Job> job; // not yet taken by the worker
    unsigned generation = 0; // each new job or stop makes the one in hand stale
    bool busy = false; // the worker is on a job
    bool quit = false;
    std::thread worker;

    const Converted *find(Script script, const QString &text) const
    {
        const auto it = kept.constFind(text);
        if (it == kept.cend() || !(*it)[size_t(slotOf(script))])
            return nullptr;
        return &*(*it)[size_t(slotOf(script))];
    }

    bool isConverting(Script script, const QString &text) const
    {
        return std::any_of(converting.begin(), converting.end(),
                           [&](const auto &c) { return c.first == script && c.second == text; });
    }

    // Called with the lock held; the text must have been marked as converting.
    void keep(Script script, const QString &text, Converted converted)
    {
        kept[text][size_t(slotOf(script))] = std::move(converted);
        done(script, text);
    }

    void done(Script script, const QString &text)
    {
        const auto it = std::find_if(converting.begin(), converting.end(),
                                     [&](const auto &c) { return c.first == script && c.second == text; });
        if (it != converting.end())
            converting.erase(it);
        changed.notify_all();
    }

    bool stale(unsigned jobGeneration) const { return quit || generation != jobGeneration; }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return quit || job; });
            if (quit)
                return;
            Job j = std::move(*job);
            job.reset();
            busy = true;
            const unsigned jobGeneration = generation;
            lock.unlock();
            work(j, jobGeneration);
            lock.lock();
            busy = job.has_value();
            changed.notify_all();
        }
    }

    // Runs without the lock, taking it only to look and to keep.
    void work(const Job &j, unsigned jobGeneration)
    {
        const ScriptConverter &converter = *j.converter;
        for (const int number : j.order) {
            QString text;
            {
                const std::lock_guard guard(mutex);
                if (stale(jobGeneration))
                    return;
            }
            try {
                text = j.texts(number);
            } catch (...) {
                continue; // shown on the spot, or not at all, when asked for
            }
            if (text.isEmpty())
                continue;
            {
                const std::lock_guard guard(mutex);
                if (find(j.script, text) || isConverting(j.script, text))
                    continue;
                converting.emplace_back(j.script, text);
            }
            Converted c;
            try {
                c.text = converter.convert(text, &c.map);
            } catch (...) {
                const std::lock_guard guard(mutex);
                done(j.script, text);
                continue;
            }
            const std::lock_guard guard(mutex);
            keep(j.script, text, std::move(c));
        }
    }
};

ConversionCache::ConversionCache() : d(std::make_unique<Private>()) {}

ConversionCache::~ConversionCache()
{
    {
        const std::lock_guard guard(d->mutex);
        d->quit = true;
        d->job.reset();
        d->changed.notify_all();
    }
    if (d->worker.joinable())
        d->worker.join();
}

QString ConversionCache::convert(const ScriptConverter &converter, const QString &simplified,
                                 ConversionMap *map)
{
    const Script script = converter.script();
    if (script == Script::Simplified || simplified.isEmpty())
        return converter.convert(simplified, map);
    std::unique_lock lock(d->mutex);
    // The worker always finishes the text in hand, so this wait ends.
    d->changed.wait(lock, [&] { return !d->isConverting(script, simplified); });
    if (const Converted *c = d->find(script, simplified)) {
        if (map)
            *map = c->map;
        return c->text;
    }
    d->converting.emplace_back(script, simplified);
    lock.unlock();
    Converted c;
    try {
        c.text = converter.convert(simplified, &c.map);
    } catch (...) {
        lock.lock();
        d->done(script, simplified);
        throw;
    }
    lock.lock();
    if (map)
        *map = c.map;
    const QString text = c.text;
    d->keep(script, simplified, std::move(c));
    return text;
}

void ConversionCache::warm(const ScriptConverter &converter, TextSource texts, int count, int first)
{
    const Script script = converter.script();
    if (script == Script::Simplified || count <= 0 || !texts) {
        stopWarming();
        return;
    }
    // Outwards from the text shown, the next one before the previous one.
    first = std::clamp(first, 0, count - 1);
    std::vector<int> order{first};
    order.reserve(size_t(count));
    for (int step = 1; int(order.size()) < count; ++step) {
        if (first + step < count)
            order.push_back(first + step);
        if (first - step >= 0)
            order.push_back(first - step);
    }
    const std::lock_guard guard(d->mutex);
    ++d->generation;
    d->job = Private::Job{std::make_unique<const ScriptConverter>(converter), script, std::move(texts),
                          std::move(order)};
    if (!d->worker.joinable())
        d->worker = std::thread([p = d.get()] { p->run(); });
    d->changed.notify_all();
}

void ConversionCache::stopWarming()
{
    const std::lock_guard guard(d->mutex);
    ++d->generation;
    d->job.reset();
}

bool ConversionCache::isWarming() const
{
    const std::lock_guard guard(d->mutex);
    return d->busy || d->job;
}

void ConversionCache::waitUntilWarm() const
{
    std::unique_lock lock(d->mutex);
    d->changed.wait(lock, [this] { return !d->busy && !d->job; });
}

void ConversionCache::clear()
{
    const std::lock_guard guard(d->mutex);
    d->kept.clear();
}

int ConversionCache::keptCount(Script script) const
{
    if (script == Script::Simplified)
        return 0;
    const std::lock_guard guard(d->mutex);
    int n = 0;
    for (const auto &byScript : std::as_const(d->kept))
        n += byScript[size_t(slotOf(script))].has_value();
    return n;
}

size_t ConversionCache::keptBytes(Script script) const
{
    if (script == Script::Simplified)
        return 0;
    const std::lock_guard guard(d->mutex);
    size_t bytes = 0;
    for (auto it = d->kept.cbegin(); it != d->kept.cend(); ++it)
        if (const auto &c = (*it)[size_t(slotOf(script))]) {
            bytes += size_t(it.key().capacity() + c->text.capacity()) * sizeof(QChar);
            bytes += c->map.bytes();
        }
    return bytes;
}

} // namespace velmora
