#pragma once
// Saves the usage statistics table as a spreadsheet: headings in row 0, each table row below.

#include "xls/font_description.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

namespace biff {

using TextTable = std::vector<std::vector<std::u16string>>;

// Headings and the first column use the heading font; the other cells the body font.
FontDescription statisticsHeadingFont();
FontDescription statisticsBodyFont();

// Rows that would fall past the sheet's last row are left out. False when the file could not
// be written.
bool exportStatisticsTable(const std::filesystem::path& path, const std::vector<std::u16string>& headings,
                           const TextTable& rows);
bool exportStatisticsTable(const QString& path, const QStringList& headings, const QList<QStringList>& rows);

} // namespace biff
