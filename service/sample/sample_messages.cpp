/*
 * Writes the sample's messages: it draws one age per message and sorts them oldest first, writes a
 * small pool of attachment files once, then for each age drafts a sender, text, kind and
 * receivers, inserts the message, reads back its id and adds one receiver row per receiver. Some
 * of the principal's messages go as SMS, and their receivers are tallied into the garden's
 * sms_sent at the end.
 */
#include "db/db_connection.h"
#include "service/sample/sample_garden.h"
#include "service/sample/sample_names.h"
#include "service/store/message_kind.h"
#include "service/store/time_text.h"

#include <QDir>
#include <QFile>

namespace service {
namespace {

const QStringList kToFamilies = {
    QStringLiteral("明天上午组织孩子们去植物园春游，请给孩子穿运动鞋，带好水杯。"),
    QStringLiteral("本周五下午三点召开家长会，请家长准时参加。"),
    QStringLiteral("近期流感高发，请家长每天早上为孩子测量体温，如有不适请在家休息。"),
    QStringLiteral("孩子今天在园表现很好，午饭吃得很香，午睡也很安稳。"),
    QStringLiteral("下周一开始夏季作息，入园时间调整为早上七点半。"),
    QStringLiteral("请家长在本周内缴纳下学期的伙食费，谢谢配合！"),
    QStringLiteral("端午节活动：周四包粽子，欢迎家长一起来参加'亲子手工'。"),
    QStringLiteral("园所将于本周六进行全面消毒，请勿入园。"),
};
const QStringList kToTeachers = {
    QStringLiteral("请各班老师在周三前提交本月的教学计划。"),
    QStringLiteral("明天下午两点在多功能厅开教研会，请准时参加。"),
    QStringLiteral("请注意午睡时段的巡视记录，及时填写。"),
    QStringLiteral("本月的安全检查表请今天下班前交到园长办公室。"),
};
const QStringList kFromFamilies = {
    QStringLiteral("园长您好，孩子这两天有点咳嗽，想请两天假。"),
    QStringLiteral("谢谢老师们的照顾，孩子最近进步很大！"),
    QStringLiteral("请问下学期的兴趣班什么时候开始报名？"),
    QStringLiteral("孩子对花生过敏，麻烦午餐时注意一下。"),
};
const QStringList kFromTeachers = {
    QStringLiteral("园长，本班的春游名单已经统计好了，请查收附件。"),
    QStringLiteral("今天有两个孩子发烧，已经通知家长接回。"),
    QStringLiteral("班级的教具需要补充，清单在附件里。"),
};
const QStringList kAttachmentNames = {QStringLiteral("春游安排.txt"), QStringLiteral("本周食谱.csv"),
                                      QStringLiteral("家长会议程.txt"), QStringLiteral("报名表.csv"),
                                      QStringLiteral("安全检查表.txt")};

// stype holds a MessageKind as int; receivers may be children, teachers, the principal or a class
// standing for all its families.
struct Draft {
    int senderId = 0;
    QString senderName;
    QString text;
    int stype = 0;
    QList<SamplePerson> receivers;
};

// picked is the name a message shows, and stored is the random file name on disk, which keeps
// picked's extension.
struct Attachment {
    QString picked;
    QString stored;
};

// A pool of small files that the sample's messages share, so that big samples stay small on disk.
QList<Attachment> writeAttachmentPool(SampleRandom& random, const QString& folder, int size)
{
    QList<Attachment> pool;
    for (int i = 0; i < size; ++i) {
        const QString picked = random.pick(kAttachmentNames);
        // The extension runs from the last dot on, e.g. .csv from 本周食谱.csv.
        const Attachment attachment{picked, sampleStoredName(random, picked.mid(picked.lastIndexOf(u'.')))};
        QFile file(QDir(folder).filePath(attachment.stored));
        // Each file holds its shown name and one family notice, as UTF-8 with CRLF line ends.
        if (file.open(QIODevice::WriteOnly))
            file.write((picked + QStringLiteral("\r\n") + random.pick(kToFamilies) + QStringLiteral("\r\n")).toUtf8());
        pool.append(attachment);
    }
    return pool;
}

// The attachment list text of 1-3 files of the pool.
QString attachmentList(SampleRandom& random, const QList<Attachment>& pool)
{
    QString att;
    const int count = random.between(1, 3);
    for (int i = 0; i < count; ++i) {
        // The caller keeps the pool at one file or more, so it is never empty here.
        const Attachment& a = pool[random.below(int(pool.size()))];
        // Each entry is picked|stored closed by a colon, so two files give a|x:b|y:, and the same
        // pool file can appear twice.
        att += a.picked + u'|' + a.stored + u':';
    }
    return att;
}

QList<SamplePerson> someOf(SampleRandom& random, const QList<SamplePerson>& people, int most)
{
    QList<SamplePerson> chosen;
    if (people.isEmpty())
        return chosen;
    // Takes a run of 1 to most people from a random start, wrapping round: with 25 children, start
    // 23 and count 4 give positions 23, 24, 0 and 1.
    const int count = qMin(random.between(1, most), int(people.size()));
    const int first = random.below(int(people.size()));
    for (int i = 0; i < count; ++i)
        chosen.append(people[(first + i) % people.size()]);
    return chosen;
}

Draft draftMessage(SampleRandom& random, const SampleGarden& garden)
{
    const SamplePerson principal{sample::kPrincipalId, sample::kPrincipalName};
    const SampleClass& klass = garden.classes[random.below(int(garden.classes.size()))];
    QList<SamplePerson> teachers;
    for (const SampleClass& c : garden.classes)
        teachers += c.teachers;
    Draft draft;
    // Rolls 0 to 34 send a family notice to up to five children of the class, 35 to 44 to the
    // whole class by its id, 45 to 59 a staff notice to up to four teachers of any class, 60 to 84
    // a parent's note to the principal and 85 to 99 a teacher's note; a band whose list is empty
    // falls to the next branch whose test holds, ending at a class-wide notice.
    const int roll = random.below(100);
    if (roll < 35 && !klass.children.isEmpty()) {
        draft = {principal.id, principal.name, random.pick(kToFamilies), int(MessageKind::ToFamilies),
                 someOf(random, klass.children, 5)};
    } else if (roll < 45) {
        draft = {principal.id, principal.name, random.pick(kToFamilies), int(MessageKind::ToFamilies),
                 {SamplePerson{klass.id, klass.name}}};
    } else if (roll < 60 && !teachers.isEmpty()) {
        draft = {principal.id, principal.name, random.pick(kToTeachers), int(MessageKind::ToTeachers),
                 someOf(random, teachers, 4)};
    } else if (roll < 85 && !klass.children.isEmpty()) {
        const SamplePerson& child = klass.children[random.below(int(klass.children.size()))];
        // The sender keeps the child's id but is named as the child's mother or father.
        draft = {child.id, child.name + random.pick({QStringLiteral("妈妈"), QStringLiteral("爸爸")}),
                 random.pick(kFromFamilies), int(MessageKind::FromFamily), {principal}};
    } else if (!klass.teachers.isEmpty()) {
        const SamplePerson& teacher = klass.teachers[random.below(int(klass.teachers.size()))];
        draft = {teacher.id, teacher.name, random.pick(kFromTeachers), int(MessageKind::FromTeacher), {principal}};
    } else {
        draft = {principal.id, principal.name, random.pick(kToFamilies), int(MessageKind::ToFamilies),
                 {SamplePerson{klass.id, klass.name}}};
    }
    return draft;
}

}  // namespace

void writeSampleMessages(CDbConnection& db, const SampleGarden& garden, int count, SampleRandom& random,
                         const QString& attachmentFolder, const QDateTime& now)
{
    // Without classes no message can be drafted, so nothing is written, not even sms_sent.
    if (garden.classes.isEmpty())
        return;
    // oldest first, so message ids grow with time as they do on a live service
    QList<qint64> ages;
    for (int i = 0; i < count; ++i)
        ages.append(3600 + qint64(random.next() % uint64_t(sample::kMessageDays * 86400LL)));
    std::sort(ages.begin(), ages.end(), std::greater<>());
    // Pool size is a quarter of count, held between 1 and 60: 300 messages give 60 files and 10
    // give 2.
    const QList<Attachment> pool = writeAttachmentPool(random, attachmentFolder, qBound(1, count / 4, 60));

    CDbQuery addMessage = db.prepareStatement(
        QStringLiteral("INSERT INTO message (garden_id, sender_id, sender_name, text, in_time, is_sms, att, stype) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    CDbQuery addReceiver = db.prepareStatement(QStringLiteral(
        "INSERT INTO receiver (message_id, position, receiver_id, receiver_name) VALUES (?, ?, ?, ?)"));
    int smsSent = 0;
    for (qint64 age : ages) {
        const Draft draft = draftMessage(random, garden);
        // Only the principal's messages can go as SMS, about one in five of them.
        const bool sms = draft.senderId == sample::kPrincipalId && random.chance(20);
        const QString att = random.chance(25) ? attachmentList(random, pool) : QString();
        addMessage.execute({sample::kGardenId, draft.senderId, draft.senderName, draft.text,
                            timeText(now.addSecs(-age)), int(sms), att, draft.stype});
        const int id = addMessage.intColumn(QStringLiteral("id"));
        for (int i = 0; i < draft.receivers.size(); ++i)
            addReceiver.execute({id, i, draft.receivers[i].id, draft.receivers[i].name});
        // SMS use counts receivers, so a class-wide notice counts as one.
        if (sms)
            smsSent += int(draft.receivers.size());
    }
    // Overwrites the 0 that writeSampleGarden put in sms_sent.
    db.runStatement(QStringLiteral("UPDATE garden SET sms_sent = ? WHERE id = ?"), {smsSent, sample::kGardenId});
}

}  // namespace service
