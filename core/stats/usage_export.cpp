/*
 * Flattens a UsageTable to its cell texts and writes them either through the spreadsheet exporter
 * or as CSV bytes.
 */
#include "core/stats/usage_export.h"

#include "core/stats/usage_table.h"
#include "xls/statistics_export.h"

namespace stats {

TextTable TextsOf(const UsageTable& table)
{
    TextTable texts{table.headings, {}};
    for (const UsageRow& row : table.rows) {
        QStringList cells;
        for (const UsageCell& cell : row.cells)
            cells << cell.text;
        texts.rows << cells;
    }
    return texts;
}

bool SaveSpreadsheet(const QString& path, const TextTable& table)
{
    return biff::exportStatisticsTable(path, table.headings, table.rows);
}

namespace {
QByteArray csvLine(const QStringList& fields)
{
    QStringList quoted;
    for (QString field : fields) {
        // Only fields with a comma, quote or line break are quoted, and inner quotes are doubled,
        // so a"b becomes "a""b".
        if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r'))
            field = u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
        quoted << field;
    }
    return quoted.join(u',').toUtf8() + "\r\n";
}
}  // namespace

QByteArray CsvOf(const TextTable& table)
{
    // The byte-order mark comes before the headings line, and every line ends in CRLF.
    QByteArray csv("\xEF\xBB\xBF");
    csv += csvLine(table.headings);
    for (const QStringList& row : table.rows)
        csv += csvLine(row);
    return csv;
}

}  // namespace stats
