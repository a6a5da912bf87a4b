#pragma once
// The garden, its classes, teachers and children in the local database. Each operation works on
// the caller's open connection, returns false on a database failure (after rolling back what it
// began) and appends the failure's message to logDir's error.log (no log when logDir is empty).
#include "db/records.h"

#include <QList>
#include <QString>

class CDbConnection;

// Updates the garden's row in place (keyed by GardenId) or inserts it; one transaction.
bool SaveGarden(CDbConnection& connection, const QString& logDir, const GardenInfo& garden);

// Each replaces the rows of garden gardenId only, in one transaction; rows are written with
// gardenId as their GardenId. Other gardens' rows stay.
bool ReplaceClasses(CDbConnection& connection, const QString& logDir, int gardenId, const QList<ClassInfo>& classes);
bool ReplaceTeachers(CDbConnection& connection, const QString& logDir, int gardenId,
                     const QList<TeacherInfo>& teachers);
bool ReplaceBabies(CDbConnection& connection, const QString& logDir, int gardenId, const QList<BabyInfo>& babies);

// Copies the garden's row into garden; no row leaves it unchanged and is no failure.
bool LoadGarden(CDbConnection& connection, const QString& logDir, int gardenId, GardenInfo& garden);

// Each appends the rows in ascending id order.
bool LoadTeachers(CDbConnection& connection, const QString& logDir, int gardenId, QList<TeacherInfo>& teachers);
bool LoadClasses(CDbConnection& connection, const QString& logDir, int gardenId, QList<ClassInfo>& classes);
bool LoadBabies(CDbConnection& connection, const QString& logDir, int classId, QList<BabyInfo>& babies);
