#pragma once
// The list pages' counts, kept per file and filter while the file's content is unchanged. With
// every message of a long history inside the date range, counting is most of a page turn; any
// commit to the file (a store, a delete, a read mark, another process) has them counted anew.
#include "db/content_stamp.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <mutex>
#include <optional>

namespace messaging {

struct ListCounts {
    long long count = 0;
    QString unannounced;  // the unread, unannounced count's text; empty when it was not asked for
};

// The key of one set of counts: the file, the statements they come from and their values.
QString ListCountKey(const QString& file, const QString& statements, const QVariantList& values);

// Thread-safe; holds a few filters' counts at a time.
class ListCountCache {
public:
    static ListCountCache& instance();
    std::optional<ListCounts> find(const QString& key, const ContentStamp& stamp) const;
    void keep(const QString& key, const ContentStamp& stamp, const ListCounts& counts);

private:
    ListCountCache() = default;
    struct Entry {
        ContentStamp stamp;
        ListCounts counts;
    };
    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

}  // namespace messaging
