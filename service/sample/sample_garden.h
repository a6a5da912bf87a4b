#pragma once
// The sample garden: one kindergarten with its principal, classes, teachers and children, the
// messages of the last months and the families' and teachers' activity. Seeded: the same size and
// seed give the same garden (times are counted back from the moment it is made).
#include <QDateTime>
#include <QList>
#include <QString>

class CDbConnection;

namespace service {

namespace sample {
inline constexpr int kGardenId = 1001;
inline constexpr int kPrincipalId = 5001;
inline const QString kPrincipalLogin = QStringLiteral("qinghe");
inline const QString kPrincipalPassword = QStringLiteral("qh123456");
inline const QString kPrincipalName = QStringLiteral("林园长");
// the family account the client's proxy test signs in with
inline const QString kProbeLogin = QStringLiteral("岚舟");
inline const QString kProbePassword = QStringLiteral("428");
// first ids of each kind; the kinds never overlap
inline constexpr int kFirstClassId = 2001;
inline constexpr int kFirstTeacherId = 30001;
inline constexpr int kFirstChildId = 100001;
// how far back messages and activity reach
inline constexpr int kMessageDays = 120;
inline constexpr int kActivityDays = 90;
}  // namespace sample

struct SampleSize {
    int classes = 8;
    int childrenPerClass = 25;
    int teachersPerClass = 2;
    int messages = 300;
    quint64 seed = 20240901;
};

struct SamplePerson {
    int id = 0;
    QString name;
};

struct SampleClass {
    int id = 0;
    QString name;
    QList<SamplePerson> teachers;
    QList<SamplePerson> children;
};

struct SampleGarden {
    QList<SampleClass> classes;
};

class SampleRandom;

// Writes the whole sample into an empty store, in one transaction; attachments of the sample
// messages go to attachmentFolder.
void generateSample(CDbConnection& db, const SampleSize& size, const QString& attachmentFolder, const QDateTime& now);

// The parts, in the order generateSample runs them.
SampleGarden writeSampleGarden(CDbConnection& db, const SampleSize& size, SampleRandom& random, const QDateTime& now);
void writeSampleMessages(CDbConnection& db, const SampleGarden& garden, int count, SampleRandom& random,
                         const QString& attachmentFolder, const QDateTime& now);
void writeSampleActivity(CDbConnection& db, const SampleGarden& garden, SampleRandom& random, const QDateTime& now);

}  // namespace service
