/*
 * Builds a repeatable list of ReplyRow messages for the search tests. Ids count up from firstId
 * and times step back seven minutes from a fixed noon. A seeded generator picks the text, names,
 * receivers and attachments from fixed lists. Each row is received by kPrincipal, sent by
 * kPrincipal, or has the principal in neither role, and the scope tests depend on that split.
 */
#include "search_data.h"

#include <QDateTime>
#include <QRandomGenerator>

QList<ReplyRow> GeneratedMessages(int count, int firstId)
{
    static const QStringList phrases{
        QStringLiteral("孩子对花生过敏，请老师注意午餐"), QStringLiteral("明天上午九点召开家长会"),
        QStringLiteral("请准时参加"),       QStringLiteral("今天的小红花发给了大家"),
        QStringLiteral("户外活动"),         QStringLiteral("带好作业本"),
        QStringLiteral("Peanut allergy"),  QStringLiteral("PE class at 10"),
        QStringLiteral("Math_Test result"), QStringLiteral("100% done"),
        QStringLiteral("say \"hi\" to her"), QStringLiteral("NEAR(park) AND:^* (x)"),
        QStringLiteral("ABC幼儿园欢迎你"),   QStringLiteral("3月5日 field-trip"),
        QStringLiteral("O'Brien 的家长"),   QStringLiteral("体检报告已出"),
    };
    static const QStringList senders{QStringLiteral("王老师"), QStringLiteral("李妈妈"), QStringLiteral("张_爸爸"),
                                     QStringLiteral("Tom's Dad"), QStringLiteral("园长")};
    static const QStringList receivers{QStringLiteral("园长"), QStringLiteral("大一班"), QStringLiteral("陈老师"),
                                       QStringLiteral("Amy 100%"), QStringLiteral("小明家长")};
    static const QStringList attachments{QStringLiteral("体检表.doc"), QStringLiteral("photo_01.jpg"),
                                         QStringLiteral("100%.png"), QStringLiteral("家长会通知.pdf")};
    // The fixed seed gives the same rows for the same arguments on every call, so data stored by a
    // test and the rows ScanConfig later reads are identical.
    QRandomGenerator random(20240601);
    const QDateTime start(QDate(2024, 6, 1), QTime(12, 0));
    QList<ReplyRow> rows;
    for (int i = 0; i < count; ++i) {
        ReplyRow r;
        r.MsgId = QString::number(firstId + i);
        // With i=0 the time is 2024-06-01 12:00:00 and with i=1 it is 11:53:00. This zero-padded
        // format sorts as text in time order, and a higher id is always older.
        r.InTime = start.addSecs(-qint64(i) * 7 * 60).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        r.MsgInfo = phrases[random.bounded(phrases.size())] + QLatin1Char(' ') + phrases[random.bounded(phrases.size())];
        // About one row in three gets an attachment. It is written as the shown name, then '|',
        // then a stored name, then a closing ':'.
        if (random.bounded(3) == 0)
            r.Att = attachments[random.bounded(attachments.size())] + QStringLiteral("|A1B2C3D4-0000.doc:");
        const int role = random.bounded(5);  // 0..2 received, 3 sent, 4 neither
        // Only role 3 makes kPrincipal the sender. Every other role takes a sender id from
        // 900..904, and the sender name is drawn on its own.
        if (role == 3) {
            r.SendId = QString::number(kPrincipal);
            r.SendName = QStringLiteral("园长");
        } else {
            r.SendId = QString::number(900 + random.bounded(senders.size()));
            r.SendName = senders[random.bounded(senders.size())];
        }
        // Index 0 is skipped, so this extra receiver name is never "园长".
        const QString other = receivers[1 + random.bounded(receivers.size() - 1)];
        if (role < 3) {
            // Roles 0..2 list kPrincipal as the first of two receivers. Roles 3 and 4 use
            // receivers 3001 and 3002, so a role-4 row involves the principal nowhere.
            r.RvId = QStringLiteral("%1,3001").arg(kPrincipal);
            r.RvName = QStringLiteral("园长;") + other;
        } else {
            r.RvId = QStringLiteral("3001,3002");
            r.RvName = other + QStringLiteral(";") + receivers[1 + random.bounded(receivers.size() - 1)];
        }
        rows << r;
    }
    return rows;
}
