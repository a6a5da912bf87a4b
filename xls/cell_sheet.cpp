/*
 * Holds Cell's text conversion and Sheet's cell access. cell grows storage on demand, find only
 * looks, and merge records a range after checking its order.
 */
#include "xls/cell.h"
#include "xls/sheet.h"

namespace biff {

std::u16string Cell::text() const
{
    if (kind() == Kind::WideText)
        return wideText();
    // Every kind except WideText is read as narrow text, so calling this on a number or formula
    // cell throws std::bad_variant_access.
    const std::string& narrow = narrowText();
    std::u16string s(narrow.size(), u'\0');
    for (size_t i = 0; i < narrow.size(); ++i)
        s[i] = char16_t(uint8_t(narrow[i]));
    return s;
}

Cell* Sheet::cell(int row, int column)
{
    // a row past the format's last one would wrap around onto row 0
    if (row < 0 || row > kMaxRow || column < 0 || column > kMaxColumn)
        return nullptr;
    // Asking for a cell creates every missing row and column before it as empty cells; find is the
    // way to look without growing.
    if (size_t(row) >= rows_.size())
        rows_.resize(row + 1);
    auto& cells = rows_[row];
    if (size_t(column) >= cells.size())
        cells.resize(column + 1);
    return &cells[column];
}

const Cell* Sheet::find(int row, int column) const
{
    // A position outside the grown area gives null, while an untouched cell inside it comes back
    // with Kind::None.
    if (row < 0 || column < 0 || size_t(row) >= rows_.size() || size_t(column) >= rows_[row].size())
        return nullptr;
    return &rows_[row][column];
}

bool Sheet::merge(const CellRange& range)
{
    if (range.firstRow > range.lastRow || range.firstColumn > range.lastColumn || range.lastColumn > kMaxColumn)
        return false;
    merged_.push_back(range);
    return true;
}

} // namespace biff
