#pragma once
// The receivers of a fetched message: ids separated by "," and names separated by ";",
// paired by position.
#include <QList>
#include <QString>

namespace messaging {

struct ReceiverPair {
    QString id;
    QString name;
    bool operator==(const ReceiverPair&) const = default;
};

// Walks both lists together: each id piece takes the next name piece; the last id piece takes
// the rest of the names; an id piece for which no ";" is left is dropped and the name position
// stays. So ids 1,2,3 with names A;B give (1,A) and (3,B).
QList<ReceiverPair> PairReceivers(const QString& ids, const QString& names);

}  // namespace messaging
