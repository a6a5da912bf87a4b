/*
 * Splits the two receiver strings in one forward pass, keeping a read position in each.
 */
#include "core/messaging/receiver_pairs.h"

namespace messaging {

QList<ReceiverPair> PairReceivers(const QString& ids, const QString& names)
{
    QList<ReceiverPair> pairs;
    qsizetype idPos = 0;
    qsizetype namePos = 0;
    while (true) {
        const qsizetype comma = ids.indexOf(QLatin1Char(','), idPos);
        if (comma < 0) {
            // The last id piece takes every name left, semicolons included: ids 1,2 with names
            // A;B;C give (1,A) and (2,B;C). Empty ids still give one pair.
            pairs.append({ids.mid(idPos), names.mid(namePos)});
            return pairs;
        }
        const qsizetype semicolon = names.indexOf(QLatin1Char(';'), namePos);
        if (semicolon >= 0) {
            pairs.append({ids.mid(idPos, comma - idPos), names.mid(namePos, semicolon - namePos)});
            namePos = semicolon + 1;
        }
        idPos = comma + 1;
    }
}

}  // namespace messaging
