#pragma once
// Applying the statistics replies to the garden's records. Figures of classes and children a
// reply does not mention stay as they were; a reply without its element changes nothing.
#include "db/records.h"

#include <QList>
#include <QString>

namespace stats {

// Where the figures go: the garden total and the classes with their children.
struct UsageTarget {
    UsageRecord& garden;
    QList<ClassInfo>& classes;
};

// A "GetSRecordsByGidXml" reply (REGION/row). False when the reply has no REGION.
bool ApplyUsageRecords(const QString& reply, UsageTarget target);

// A "GetNMTPecrentByGid" reply (region/u): each child's growth-profile percentage and new-profile
// flag. False when the reply has no region.
bool ApplyGrowthProfiles(const QString& reply, UsageTarget target);

// A completion fraction as whole percent, truncated towards zero ("0.999" → 99). The fraction's
// decimal value counts, not its nearest double ("0.29" → 29).
int PercentOf(const QString& fraction);

// Copies the figures of each class and child in read to the one with the same id in into; the
// others stay as they are.
void CommitUsage(const QList<ClassInfo>& read, QList<ClassInfo>& into);

}  // namespace stats
