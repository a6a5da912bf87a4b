/*
 * Builds and saves a one-sheet workbook from a text table, with the headings in row 0 and table
 * row r in sheet row r + 1. Two cell styles, differing only in font, are registered with a
 * FormatManager to get their XF indexes. Every written cell gets its UTF-16 text and one of those
 * indexes. The Qt overload converts its lists to UTF-16 and forwards them to the std version.
 */
#include "xls/statistics_export.h"

#include "xls/book.h"
#include "xls/format_manager.h"

namespace biff {

namespace {

FontDescription exportFont(std::u16string name, uint16_t weight, uint16_t colourIndex)
{
    FontDescription font;
    font.name = std::move(name);
    // Both fonts share this height; only name, weight and colour index differ.
    font.height = 200;
    font.weight = weight;
    font.colourIndex = colourIndex;
    return font;
}

} // namespace

FontDescription statisticsHeadingFont()
{
    return exportFont(u"黑体", 900, 6);
}

FontDescription statisticsBodyFont()
{
    return exportFont(u"Times New Roman", 200, 0);
}

bool exportStatisticsTable(const std::filesystem::path& path, const std::vector<std::u16string>& headings,
                           const TextTable& rows)
{
    Book book(1);
    FormatManager formats(book);
    CellStyle heading, body;
    heading.font = statisticsHeadingFont();
    body.font = statisticsBodyFont();
    const uint16_t headingXF = formats.xfIndex(heading);
    const uint16_t bodyXF = formats.xfIndex(body);

    Sheet& sheet = *book.sheet(0);
    auto put = [&](int row, size_t column, const std::u16string& text, uint16_t xf) {
        // When the sheet returns no cell for a position, that text is dropped silently.
        if (Cell* cell = sheet.cell(row, int(column))) {
            cell->setWideText(text);
            cell->setXFIndex(xf);
        }
    };
    for (size_t c = 0; c < headings.size(); ++c)
        put(0, c, headings[c], headingXF);
    // At most kMaxRow table rows are written; the rest are ignored without an error.
    const size_t lastRow = std::min<size_t>(rows.size(), Sheet::kMaxRow);
    for (size_t r = 0; r < lastRow; ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            put(int(r + 1), c, rows[r][c], c == 0 ? headingXF : bodyXF);
    return book.saveAs(path);
}

bool exportStatisticsTable(const QString& path, const QStringList& headings, const QList<QStringList>& rows)
{
    std::vector<std::u16string> heads;
    for (const auto& h : headings)
        heads.push_back(h.toStdU16String());
    TextTable table;
    table.reserve(rows.size());
    for (const auto& row : rows) {
        auto& cells = table.emplace_back();
        for (const auto& text : row)
            cells.push_back(text.toStdU16String());
    }
    return exportStatisticsTable(std::filesystem::path(path.toStdU16String()), heads, table);
}

} // namespace biff
