#pragma once
// Saving a statistics table as a spreadsheet (headings in row 0, each row below) or as CSV.
#include <QList>
#include <QString>
#include <QStringList>

namespace stats {

struct UsageTable;

struct TextTable {
    QStringList headings;
    QList<QStringList> rows;
};

TextTable TextsOf(const UsageTable& table);

// False when the file could not be written.
bool SaveSpreadsheet(const QString& path, const TextTable& table);
// RFC 4180 quoting, UTF-8 with a byte-order mark so spreadsheet programs read the Chinese texts.
QByteArray CsvOf(const TextTable& table);

}  // namespace stats
