#pragma once
// Usage figures of a garden over a date range, computed from the stored activity and messages.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <map>

class CDbConnection;

namespace service {

struct UsageFigures {
    int flowerNum = 0;
    int tUpJpgNum = 0;
    int tUpFlvNum = 0;
    int msgNum = 0;
    int loginNum = 0;
    int downNum = 0;
    int sUpNum = 0;
    QDateTime lastLogin;  // latest family sign-in before the end of the range; invalid: never
    int growth = 0;       // children whose growth profile is open
};

struct ChildUsage {
    int childId = 0;
    int classId = 0;
    UsageFigures figures;
};

struct ClassUsage {
    int classId = 0;
    UsageFigures figures;
};

struct GardenUsage {
    UsageFigures total;
    QList<ClassUsage> classes;  // by class id
    QList<ChildUsage> children;  // by class id, then child id
};

// [start, end) in the stored time text. Messages count once per child or class they involve:
// a child's are those its family sent or received, a class's those of its children, its
// teachers and the class itself, the garden's every message of the garden.
GardenUsage computeUsage(CDbConnection& db, int gardenId, const QString& start, const QString& end);

// Whole days from the last sign-in to today; -1 when there was none.
int daysSince(const QDateTime& lastLogin, const QDate& today);

}  // namespace service
