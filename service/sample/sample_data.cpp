/*
 * Builds a whole sample store: makes the attachment folder, seeds one SampleRandom from size.seed
 * and, inside one transaction, writes the garden, then its messages and activity, which both need
 * the garden's ids and draw from the same random sequence, and last two notices dated three days
 * and one day before now.
 */
#include "db/db_connection.h"
#include "db/db_transaction.h"
#include "service/sample/sample_garden.h"
#include "service/sample/sample_random.h"
#include "service/store/time_text.h"

#include <QDir>

namespace service {

void generateSample(CDbConnection& db, const SampleSize& size, const QString& attachmentFolder, const QDateTime& now)
{
    QDir().mkpath(attachmentFolder);
    SampleRandom random(size.seed);
    CDbTransaction transaction(db);
    const SampleGarden garden = writeSampleGarden(db, size, random, now);
    writeSampleMessages(db, garden, size.messages, random, attachmentFolder, now);
    writeSampleActivity(db, garden, random, now);
    const QString created = timeText(now.addDays(-3));
    db.runStatement(QStringLiteral("INSERT INTO notice (garden_id, title, body, created) VALUES (?, ?, ?, ?)"),
                    {sample::kGardenId, QStringLiteral("关于开展春季亲子运动会的通知"),
                     QStringLiteral("本周六上午九点在园内操场举行亲子运动会，请家长准时参加。"), created});
    db.runStatement(QStringLiteral("INSERT INTO notice (garden_id, title, body, created) VALUES (?, ?, ?, ?)"),
                    {sample::kGardenId, QStringLiteral("五一放假安排"),
                     QStringLiteral("五月一日至五月五日放假，五月六日正常入园。"), timeText(now.addDays(-1))});
    // Nothing is committed until every part has run.
    transaction.commit();
}

}  // namespace service
