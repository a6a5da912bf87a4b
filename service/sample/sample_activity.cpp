/*
 * Writes the sample's activity log: for every child of every class, a random number of rows of
 * each activity kind, each stamped at a random moment within kActivityDays before now and filed
 * under the child's class. All draws come from the shared SampleRandom in a fixed order, so one
 * seed gives the same rows.
 */
#include "db/db_connection.h"
#include "service/sample/sample_garden.h"
#include "service/sample/sample_random.h"
#include "service/store/activity_kind.h"
#include "service/store/time_text.h"

namespace service {

void writeSampleActivity(CDbConnection& db, const SampleGarden& garden, SampleRandom& random, const QDateTime& now)
{
    CDbQuery add = db.prepareStatement(QStringLiteral(
        "INSERT INTO activity (garden_id, class_id, child_id, kind, at, note) VALUES (?, ?, ?, ?, ?, ?)"));
    const auto record = [&](const SampleClass& klass, const SamplePerson& child, ActivityKind kind, int times,
                            const QString& note) {
        for (int i = 0; i < times; ++i) {
            // Ages run from 600 seconds to just under 600 seconds plus 90 days, so no row lands in
            // the last ten minutes.
            const qint64 age = 600 + qint64(random.next() % uint64_t(sample::kActivityDays * 86400LL));
            add.execute({sample::kGardenId, klass.id, child.id, int(kind), timeText(now.addSecs(-age)), note});
        }
    };
    for (const SampleClass& klass : garden.classes) {
        for (const SamplePerson& child : klass.children) {
            // A class without teachers signs its notes with the class name instead.
            QString teacher = klass.name;
            if (!klass.teachers.isEmpty())
                teacher = klass.teachers[random.below(int(klass.teachers.size()))].name;
            // about one family in ten never signs in, and so never downloads or uploads
            if (!random.chance(10)) {
                record(klass, child, ActivityKind::ParentLogin, random.between(1, 40), QStringLiteral("家长登录"));
                record(klass, child, ActivityKind::ParentDownload, random.between(0, 20), QStringLiteral("下载照片"));
                record(klass, child, ActivityKind::ParentUpload, random.between(0, 6), QStringLiteral("上传照片"));
            }
            // Flowers, photos and videos are written for every child, whether the family signs in
            // or not.
            record(klass, child, ActivityKind::Flower, random.between(0, 15), teacher + QStringLiteral("送了一朵小红花"));
            record(klass, child, ActivityKind::TeacherPhoto, random.between(0, 12), teacher + QStringLiteral("上传了照片"));
            record(klass, child, ActivityKind::TeacherVideo, random.between(0, 3), teacher + QStringLiteral("上传了视频"));
        }
    }
}

}  // namespace service
