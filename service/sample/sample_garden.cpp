/*
 * Writes the garden row, the principal's account and, per class, its class row, teachers and
 * children, handing out ids one after another from the kFirst constants. It returns a SampleGarden
 * of the ids and names written, which the message and activity writers take as input. Every
 * varying field comes from the shared random in a fixed order, so the seed fixes the output.
 */
#include "service/sample/sample_garden.h"

#include "db/db_connection.h"
#include "service/sample/sample_names.h"
#include "service/store/password_hash.h"
#include "service/store/time_text.h"

namespace service {

SampleGarden writeSampleGarden(CDbConnection& db, const SampleSize& size, SampleRandom& random, const QDateTime& now)
{
    // sms_total scales with the message count, so 300 messages give 8000; sms_sent starts at 0 and
    // is set later by writeSampleMessages.
    db.runStatement(
        QStringLiteral("INSERT INTO garden (id, name, short_name, web_url, update_type, ftp_user, ftp_password, city, "
                       "state, sms_total, sms_sent, phone, last_update, bold) "
                       "VALUES (?, ?, ?, ?, 1, ?, ?, ?, 1, ?, 0, ?, ?, 0)"),
        {sample::kGardenId, QStringLiteral("青禾实验幼儿园"), QStringLiteral("青禾幼儿园"),
         QStringLiteral("http://www.qinghe-kg.example/"), QStringLiteral("qinghe"), QStringLiteral("qh-ftp-2024"),
         QStringLiteral("杭州"), 5000 + size.messages * 10, QStringLiteral("0571-86654321"),
         timeText(now.addDays(-1))});
    // The principal's account stores a hash of the sample password, made by hashPassword.
    db.runStatement(QStringLiteral("INSERT INTO account (id, garden_id, login, password_hash, name, active_code, user_type) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 2)"),
                    {sample::kPrincipalId, sample::kGardenId, sample::kPrincipalLogin, hashPassword(sample::kPrincipalPassword),
                     sample::kPrincipalName, QStringLiteral("QH7K2M")});

    CDbQuery addClass = db.prepareStatement(
        QStringLiteral("INSERT INTO class (id, garden_id, name, machine_num, sms_total, sms_sent, is_photo, quality) "
                       "VALUES (?, ?, ?, ?, ?, 0, ?, ?)"));
    CDbQuery addTeacher = db.prepareStatement(
        QStringLiteral("INSERT INTO teacher (id, garden_id, class_id, login, name, mobile, is_photo) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    CDbQuery addChild = db.prepareStatement(QStringLiteral(
        "INSERT INTO child (id, garden_id, class_id, name, seat, sex, birthday, user_flag, mobile, fee, login, "
        "password_hash, growth_open, growth_done, new_profile) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

    SampleGarden garden;
    int teacherId = sample::kFirstTeacherId;
    int childId = sample::kFirstChildId;
    for (int c = 0; c < size.classes; ++c) {
        SampleClass klass;
        klass.id = sample::kFirstClassId + c;
        klass.name = sampleClassName(c, size.classes);
        // Machine numbers are four digits from 0301 up: class 0 is 0301, class 9 is 0310.
        const QString machine = QString::asprintf("%04d", 301 + c);
        addClass.execute({klass.id, sample::kGardenId, klass.name, machine, 600, int(random.chance(70)),
                          random.pick({QStringLiteral("60"), QStringLiteral("80"), QStringLiteral("90")}).toInt()});
        for (int t = 0; t < size.teachersPerClass; ++t) {
            const SamplePerson teacher{teacherId++, sampleAdultName(random)};
            // Teacher logins are t plus the id, e.g. t30001 for the first teacher.
            addTeacher.execute({teacher.id, sample::kGardenId, klass.id, QStringLiteral("t%1").arg(teacher.id),
                                teacher.name, sampleMobile(random), int(random.chance(50))});
            klass.teachers.append(teacher);
        }
        // children of one class share a birth year
        const int birthYear = now.date().year() - 3 - (c * 3) / qMax(size.classes, 1);
        for (int s = 1; s <= size.childrenPerClass; ++s) {
            const SamplePerson child{childId++, sampleChildName(random)};
            // Only the first child of the first class gets a login and password; every other child
            // gets null in both columns.
            const bool probe = c == 0 && s == 1;
            const bool growth = random.chance(60);
            // Days stop at 28 so every month gives a valid date.
            const QDate birthday(birthYear, random.between(1, 12), random.between(1, 28));
            addChild.execute({child.id, sample::kGardenId, klass.id, child.name, s, random.below(2),
                              birthday.toString(Qt::ISODate), int(random.chance(85)), sampleMobile(random),
                              int(random.chance(10)), probe ? sample::kProbeLogin : QVariant(),
                              probe ? hashPassword(sample::kProbePassword) : QVariant(), int(growth),
                              growth ? random.below(1001) / 1000.0 : 0.0, int(random.chance(20))});
            klass.children.append(child);
        }
        garden.classes.append(klass);
    }
    return garden;
}

}  // namespace service
