#pragma once
// A worksheet's cells, addressed by row and column; it grows to whatever is touched.

#include "xls/cell.h"
#include "xls/sheet_records.h"

#include <string>
#include <vector>

namespace biff {

class Sheet {
public:
    static constexpr int kMaxRow = 65535;
    static constexpr int kMaxColumn = 255;

    explicit Sheet(std::u16string name) : name_(std::move(name)) {}

    // Nothing for an address outside the sheet. The pointer stays valid until the sheet grows.
    Cell* cell(int row, int column);
    const Cell* find(int row, int column) const;
    bool merge(const CellRange& range);

    const std::u16string& name() const { return name_; }
    const std::vector<std::vector<Cell>>& rows() const { return rows_; }
    const std::vector<CellRange>& mergedRanges() const { return merged_; }

private:
    std::u16string name_;
    std::vector<std::vector<Cell>> rows_;
    std::vector<CellRange> merged_;
};

} // namespace biff
