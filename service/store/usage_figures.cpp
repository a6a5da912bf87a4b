/*
 * Builds a garden's usage figures for [start, end) from a few queries. Child, teacher and class
 * rows build the membership maps. Grouped activity rows give per-child counts, and the latest
 * ParentLogin before end gives lastLogin. One UNION query gives the message ids each sender or
 * receiver id touched. Child figures are then copied out, summed per class and summed again into
 * the total, while message counts are set sizes at each level, so a message counts once per child,
 * class or garden.
 */
#include "service/store/usage_figures.h"

#include "db/db_connection.h"
#include "service/store/activity_kind.h"

#include <set>

namespace service {
namespace {

// Kinds not listed here add nothing.
void count(UsageFigures& figures, ActivityKind kind, int n)
{
    switch (kind) {
    case ActivityKind::Flower: figures.flowerNum += n; break;
    case ActivityKind::TeacherPhoto: figures.tUpJpgNum += n; break;
    case ActivityKind::TeacherVideo: figures.tUpFlvNum += n; break;
    case ActivityKind::ParentLogin: figures.loginNum += n; break;
    case ActivityKind::ParentDownload: figures.downNum += n; break;
    case ActivityKind::ParentUpload: figures.sUpNum += n; break;
    }
}

// Counts and growth are added. lastLogin keeps the later valid time, so an invalid part never
// replaces a known one. msgNum is not added; callers set it from message sets.
void addInto(UsageFigures& sum, const UsageFigures& part)
{
    sum.flowerNum += part.flowerNum;
    sum.tUpJpgNum += part.tUpJpgNum;
    sum.tUpFlvNum += part.tUpFlvNum;
    sum.loginNum += part.loginNum;
    sum.downNum += part.downNum;
    sum.sUpNum += part.sUpNum;
    sum.growth += part.growth;
    if (part.lastLogin.isValid() && (!sum.lastLogin.isValid() || part.lastLogin > sum.lastLogin))
        sum.lastLogin = part.lastLogin;
}

}  // namespace

int daysSince(const QDateTime& lastLogin, const QDate& today)
{
    // A sign-in later than today gives 0, never a negative count.
    return lastLogin.isValid() ? int(qMax<qint64>(0, lastLogin.date().daysTo(today))) : -1;
}

GardenUsage computeUsage(CDbConnection& db, int gardenId, const QString& start, const QString& end)
{
    GardenUsage usage;
    std::map<int, UsageFigures> children;  // child id → figures
    std::map<int, int> classOfChild;
    // Ids share one number space, so one map serves senders and receivers alike, whether child,
    // teacher, class or principal.
    std::map<int, std::set<int>> messagesOf;  // person, class or child id → message ids
    std::map<int, std::set<int>> membersOfClass;  // class → its children, teachers and itself

    for (CDbQuery c = db.runQuery(QStringLiteral("SELECT id, class_id, growth_open FROM child WHERE garden_id = ? "
                                                 "ORDER BY class_id, id"),
                                  {gardenId});
         !c.atEnd(); c.advance()) {
        const int id = c.intColumn(QStringLiteral("id"));
        const int classId = c.intColumn(QStringLiteral("class_id"));
        // growth is 1 per child with an open profile, so the sums give the number of such children
        // per class and garden.
        children[id].growth = c.intColumn(QStringLiteral("growth_open")) ? 1 : 0;
        classOfChild[id] = classId;
        membersOfClass[classId].insert(id);
        // Appended in class then child order, following the query's ORDER BY.
        usage.children.append(ChildUsage{id, classId, {}});
    }
    for (CDbQuery t = db.runQuery(QStringLiteral("SELECT id, class_id FROM teacher WHERE garden_id = ?"), {gardenId});
         !t.atEnd(); t.advance())
        membersOfClass[t.intColumn(QStringLiteral("class_id"))].insert(t.intColumn(QStringLiteral("id")));
    for (CDbQuery c = db.runQuery(QStringLiteral("SELECT id FROM class WHERE garden_id = ? ORDER BY id"), {gardenId});
         !c.atEnd(); c.advance()) {
        const int id = c.intColumn(QStringLiteral("id"));
        // A class is one of its own members, so messages addressed to the class id count for it. A
        // class with no children still gets an entry.
        membersOfClass[id].insert(id);
        usage.classes.append(ClassUsage{id, {}});
    }

    // Activity of a child id missing from this garden's child rows is skipped.
    for (CDbQuery a = db.runQuery(QStringLiteral("SELECT child_id, kind, count(*) AS n FROM activity WHERE garden_id = ? "
                                                 "AND at >= ? AND at < ? GROUP BY child_id, kind"),
                                  {gardenId, start, end});
         !a.atEnd(); a.advance()) {
        const auto child = children.find(a.intColumn(QStringLiteral("child_id")));
        if (child != children.end())
            count(child->second, ActivityKind(a.intColumn(QStringLiteral("kind"))), a.intColumn(QStringLiteral("n")));
    }
    // Unlike the counts, this query has no lower bound: a sign-in before start still sets
    // lastLogin.
    for (CDbQuery a = db.runQuery(QStringLiteral("SELECT child_id, max(at) AS last FROM activity WHERE garden_id = ? "
                                                 "AND kind = ? AND at < ? GROUP BY child_id"),
                                  {gardenId, int(ActivityKind::ParentLogin), end});
         !a.atEnd(); a.advance()) {
        const auto child = children.find(a.intColumn(QStringLiteral("child_id")));
        if (child != children.end())
            child->second.lastLogin = QDateTime::fromString(a.textColumn(QStringLiteral("last")), Qt::ISODate);
    }

    std::set<int> gardenMessages;
    // UNION ALL yields one row per message for its sender and one per receiver. A message from
    // child 7 to class 3 gives rows (m, 7) and (m, 3), so it lands in both sets.
    for (CDbQuery m = db.runQuery(
             QStringLiteral("SELECT m.id, m.sender_id AS who FROM message m WHERE m.garden_id = ? AND m.in_time >= ? "
                            "AND m.in_time < ? UNION ALL SELECT r.message_id, r.receiver_id FROM receiver r JOIN "
                            "message m ON m.id = r.message_id WHERE m.garden_id = ? AND m.in_time >= ? AND m.in_time < ?"),
             {gardenId, start, end, gardenId, start, end});
         !m.atEnd(); m.advance()) {
        const int id = m.intColumn(QStringLiteral("id"));
        messagesOf[m.intColumn(QStringLiteral("who"))].insert(id);
        gardenMessages.insert(id);
    }

    for (ChildUsage& child : usage.children) {
        // Every listed child already has an entry in children, so this copies it.
        child.figures = children[child.childId];
        child.figures.msgNum = int(messagesOf[child.childId].size());
    }
    for (ClassUsage& klass : usage.classes) {
        std::set<int> messages;
        // A message reaching a class through several members, for example a teacher of the class
        // writing to one of its children, counts once because the set merges the ids.
        for (int member : membersOfClass[klass.classId])
            messages.insert(messagesOf[member].begin(), messagesOf[member].end());
        for (const ChildUsage& child : usage.children)
            if (child.classId == klass.classId)
                addInto(klass.figures, child.figures);
        klass.figures.msgNum = int(messages.size());
        // The total is the sum over classes. A child whose class_id names no class of this garden
        // appears in usage.children but in no class or total figures.
        addInto(usage.total, klass.figures);
    }
    // addInto never adds msgNum, so the total's is set here from the distinct message ids of the
    // range.
    usage.total.msgNum = int(gardenMessages.size());
    return usage;
}

}  // namespace service
