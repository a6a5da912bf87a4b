/*
 * Keys counts by file, statements and bound values. It returns them only while the ContentStamp
 * passed in equals the one stored with them.
 */
#include "core/messaging/list_count_cache.h"

namespace messaging {

namespace {

// A handful of filters is all a principal moves between; more are dropped rather than grown.
constexpr qsizetype kMaxEntries = 32;

}  // namespace

QString ListCountKey(const QString& file, const QString& statements, const QVariantList& values)
{
    // QChar(0) separates the parts, so "a"+"bc" and "ab"+"c" give different keys.
    QString key = file + QChar(0) + statements;
    for (const QVariant& value : values)
        key += QChar(0) + value.toString();
    return key;
}

ListCountCache& ListCountCache::instance()
{
    static ListCountCache cache;
    return cache;
}

std::optional<ListCounts> ListCountCache::find(const QString& key, const ContentStamp& stamp) const
{
    std::lock_guard lock(mutex_);
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd() || !(it->stamp == stamp))
        return std::nullopt;
    return it->counts;
}

void ListCountCache::keep(const QString& key, const ContentStamp& stamp, const ListCounts& counts)
{
    std::lock_guard lock(mutex_);
    // At 32 entries a new key empties the whole map rather than evicting one entry. Updating a key
    // already present never clears the map.
    if (entries_.size() >= kMaxEntries && !entries_.contains(key))
        entries_.clear();
    entries_.insert(key, Entry{stamp, counts});
}

}  // namespace messaging
