/*
 * Parses the two statistics XML replies with CXmlDocument and writes their figures into the garden
 * total, matching classes by ClassId and children by class and BabyId. CommitUsage later copies
 * the fetched figures into another class list by the same ids. Rows whose ids match nothing are
 * skipped, and attributes that are missing or not integers read as 0.
 */
#include "core/stats/usage_reply.h"

#include "net/xml/xml_document.h"

#include <cmath>

namespace stats {
namespace {

// Row types of the records reply.
enum RowType { ChildRow = 1, ClassRow = 2, GardenRow = 4 };

int integerAttribute(const CXmlDocument& doc, QAnyStringView name)
{
    bool ok = false;
    const int value = doc.ChildAttribute(name).trimmed().toInt(&ok);
    return ok ? value : 0;
}

void fillUsage(const CXmlDocument& doc, UsageRecord& usage)
{
    usage.flowerNum = integerAttribute(doc, "flowerNum");
    usage.tUpJpgNum = integerAttribute(doc, "tUpJpgNum");
    usage.tUpFlvNum = integerAttribute(doc, "tUpFlvNum");
    usage.msgNum = integerAttribute(doc, "msgNum");
    usage.loginNum = integerAttribute(doc, "loginNum");
    usage.downNum = integerAttribute(doc, "downNum");
    usage.sUpNum = integerAttribute(doc, "sUpNum");
    // A missing days attribute is kept apart as -1; one that is present but not an integer still
    // reads 0.
    usage.days = doc.ChildAttribute("days").isEmpty() ? -1 : integerAttribute(doc, "days");
    usage.IsGrowth = integerAttribute(doc, "IsGrowth");
}

ClassInfo* findClass(QList<ClassInfo>& classes, int classId)
{
    for (ClassInfo& klass : classes)
        if (klass.ClassId == classId)
            return &klass;
    return nullptr;
}

BabyInfo* findChild(QList<ClassInfo>& classes, int classId, int babyId)
{
    ClassInfo* klass = findClass(classes, classId);
    if (!klass)
        return nullptr;
    for (BabyInfo& baby : klass->babies)
        if (baby.BabyId == babyId)
            return &baby;
    return nullptr;
}

}  // namespace

int PercentOf(const QString& fraction)
{
    bool ok = false;
    const double value = fraction.trimmed().toDouble(&ok);
    // Non-numbers, infinities, NaN and magnitudes above 1e7 give 0; the bound keeps value * 100
    // within int range.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e7)
        return 0;
    // a decimal fraction like 0.29 is a hair below 29 % as a double; the nudge keeps 0.999 at 99
    const double percent = value * 100.0;
    // Worked: 0.29 * 100 is 28.999999999999996, plus 1e-9 it is just above 29 and truncates to 29;
    // 0.999 gives 99.9 and truncates to 99. Negative values are nudged down and also truncate
    // towards zero.
    return int(std::trunc(percent + std::copysign(1e-9, percent)));
}

bool ApplyUsageRecords(const QString& reply, UsageTarget target)
{
    CXmlDocument doc(reply);
    if (!doc.FindElement("REGION"))
        return false;
    // Each row is handled by its Type, and other Type values are ignored. For a class row iOrdinal
    // is the ClassId; for a child row it is the BabyId, and Gcid names the class.
    while (doc.FindChild("row")) {
        const int type = integerAttribute(doc, "Type");
        const int ordinal = integerAttribute(doc, "iOrdinal");
        if (type == GardenRow) {
            fillUsage(doc, target.garden);
        } else if (type == ClassRow) {
            if (ClassInfo* klass = findClass(target.classes, ordinal))
                fillUsage(doc, klass->usage);
        } else if (type == ChildRow) {
            if (BabyInfo* baby = findChild(target.classes, integerAttribute(doc, "Gcid"), ordinal))
                fillUsage(doc, baby->usage);
        }
    }
    return true;
}

bool ApplyGrowthProfiles(const QString& reply, UsageTarget target)
{
    CXmlDocument doc(reply);
    if (!doc.FindElement("region"))
        return false;
    while (doc.FindChild("u")) {
        // Children are matched by gcid and userid; rows for unknown children are skipped.
        if (BabyInfo* baby = findChild(target.classes, integerAttribute(doc, "gcid"), integerAttribute(doc, "userid"))) {
            baby->tpecrent = PercentOf(doc.ChildAttribute("tpecrent"));
            baby->newprofile = integerAttribute(doc, "newprofile") != 0;
        }
    }
    return true;
}

void CommitUsage(const QList<ClassInfo>& read, QList<ClassInfo>& into)
{
    for (const ClassInfo& fetched : read) {
        // Classes missing from into are skipped together with their children.
        ClassInfo* klass = findClass(into, fetched.ClassId);
        if (!klass)
            continue;
        klass->usage = fetched.usage;
        for (const BabyInfo& child : fetched.babies) {
            if (BabyInfo* baby = findChild(into, fetched.ClassId, child.BabyId)) {
                baby->usage = child.usage;
                baby->tpecrent = child.tpecrent;
                baby->newprofile = child.newprofile;
            }
        }
    }
}

}  // namespace stats
