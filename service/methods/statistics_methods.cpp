// "GetSRecordsByGidXml": usage per garden, class and child over a date range; "GetNMTPecrentByGid":
// how far each child's growth profile is filled in.
#include "service/methods/master_methods.h"
#include "service/methods/reply_builder.h"
#include "service/store/time_text.h"
#include "service/store/usage_figures.h"

namespace service {
namespace {

// The values sent in each row's Type attribute.
enum RowType { ChildRow = 1, ClassRow = 2, GardenRow = 4 };

void writeRow(ReplyBuilder& reply, RowType type, int ordinal, int classId, const UsageFigures& f)
{
    const int days = daysSince(f.lastLogin, QDate::currentDate());
    reply.open("row")
        .attribute("Type", type)
        .attribute("iOrdinal", ordinal)
        .attribute("Gcid", classId)
        .attribute("flowerNum", f.flowerNum)
        .attribute("tUpJpgNum", f.tUpJpgNum)
        .attribute("tUpFlvNum", f.tUpFlvNum)
        .attribute("msgNum", f.msgNum)
        .attribute("loginNum", f.loginNum)
        .attribute("downNum", f.downNum)
        .attribute("sUpNum", f.sUpNum)
        .attribute("days", days < 0 ? QString() : QString::number(days))  // empty: never signed in
        .attribute("IsGrowth", f.growth)
        .close();
}

// Shared by both methods. Surrounding whitespace is allowed; any other non-numeric text is
// refused.
std::optional<int> gardenId(const MethodCall& call)
{
    bool ok = false;
    const int id = call.value(QStringLiteral("gid")).trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

// Rows go garden first, then every class, then every child. iOrdinal holds the garden, class or
// child id, and Gcid is 0 on the garden row. All parameters are parsed before the checks, and gid
// is reported first.
MethodResult usageRecords(ServiceContext& context, const MethodCall& call)
{
    const std::optional<int> gid = gardenId(call);
    const std::optional<QDateTime> start = parseTimeText(call.value(QStringLiteral("start")));
    const std::optional<QDateTime> end = parseTimeText(call.value(QStringLiteral("end")));
    if (!gid)
        return MethodResult::Fault(QStringLiteral("gid is not a number."));
    if (!start || !end)
        return MethodResult::Fault(QStringLiteral("start and end must be times like 2024-05-01T00:00:00."));
    ServiceStore::Session session = context.store.session();
    // start and end are handed to computeUsage as store time text, so they are compared in the
    // same form as the stored times.
    const GardenUsage usage = computeUsage(session.db(), *gid, timeText(*start), timeText(*end));
    ReplyBuilder reply("REGION");
    // The garden total is written only when the garden has at least one class. An unknown gid, or
    // a garden without classes, therefore gets no garden row.
    if (!usage.classes.isEmpty())
        writeRow(reply, GardenRow, *gid, 0, usage.total);
    for (const ClassUsage& klass : usage.classes)
        writeRow(reply, ClassRow, klass.classId, klass.classId, klass.figures);
    for (const ChildUsage& child : usage.children)
        writeRow(reply, ChildRow, child.childId, child.classId, child.figures);
    return MethodResult::Value(reply.document());
}

// Writes one u element per child of the garden, ordered by class and then by id; an unknown gid
// gives an empty region. tpecrent passes growth_done through as stored text.
MethodResult growthProfiles(ServiceContext& context, const MethodCall& call)
{
    const std::optional<int> gid = gardenId(call);
    if (!gid)
        return MethodResult::Fault(QStringLiteral("gid is not a number."));
    ServiceStore::Session session = context.store.session();
    ReplyBuilder reply("region");
    for (CDbQuery c = session->runQuery(QStringLiteral("SELECT id, class_id, growth_done, new_profile FROM child "
                                                       "WHERE garden_id = ? ORDER BY class_id, id"),
                                        {*gid});
         !c.atEnd(); c.advance())
        reply.open("u")
            .attribute("gcid", c.intColumn(QStringLiteral("class_id")))
            .attribute("userid", c.intColumn(QStringLiteral("id")))
            .attribute("tpecrent", c.textColumn(QStringLiteral("growth_done")))
            .attribute("newprofile", c.intColumn(QStringLiteral("new_profile")))
            .close();
    return MethodResult::Value(reply.document());
}

}  // namespace

void addStatisticsMethods(SoapFrontEnd& soap, ServiceContext& context)
{
    addContextMethod(soap, context, kMasterServicePath, QStringLiteral("GetSRecordsByGidXml"),
                     {QStringLiteral("gid"), QStringLiteral("start"), QStringLiteral("end")}, usageRecords);
    addContextMethod(soap, context, kMasterServicePath, QStringLiteral("GetNMTPecrentByGid"),
                     {QStringLiteral("gid")}, growthProfiles);
}

}  // namespace service
