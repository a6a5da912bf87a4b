#pragma once
// Reads the program's local database back in tests: one text per row.
#include <QString>
#include <QStringList>

// Runs sql on dir's config; its single result column must be named r.
QStringList configRows(const QString& programDirectory, const QString& sql);
