/*
 * Writes one sheet's substream in this order: BOF, an Index placeholder, Dimensions, then the used
 * rows, WINDOW2, the merged ranges and EOF. The used rows are grouped into blocks by row / 32, and
 * each block is written as its Row records, those rows' cells and a DBCell. Each cell goes into
 * the most compact record: a run of blanks into one MulBlank, a run of RK-encodable numbers into
 * one MulRK, a text into an SST reference. Once every DBCell position is known, Index is
 * serialised again and copied over its placeholder. This works because its size depends only on
 * the block count.
 */
#include "xls/worksheet_writer.h"

#include "xls/cell_records.h"
#include "xls/globals_records.h"

#include <algorithm>

namespace biff {

namespace {

using RowBlock = Worksheet::CellTable::RowBlock;
constexpr size_t kRowsPerBlock = 32;

struct RowSpan {
    uint16_t row, firstColumn, lastColumnPlusOne;
};

// Sets rk and returns true only for an Integer or Double cell that RK can encode; text, formulas
// and numbers that do not encode return false.
bool numberAsRK(const Cell& cell, uint32_t& rk)
{
    if (cell.kind() == Cell::Kind::Integer)
        return CellBlock::RK::encode(cell.integer(), rk);
    return cell.kind() == Cell::Kind::Double && CellBlock::RK::encode(cell.number(), rk);
}

// A cell that was never written is not blank, so it ends a blank run.
bool isBlank(const Cell& cell)
{
    return cell.isWritten() && cell.kind() == Cell::Kind::None;
}

// Writes the cell at `column` and returns the column after the cells that record took.
size_t writeCell(ByteWriter& out, uint16_t row, const std::vector<Cell>& cells, size_t column,
                 const Workbook::SharedStringTable& sst)
{
    const Cell& cell = cells[column];
    const uint16_t col = uint16_t(column);
    uint32_t rk;
    switch (cell.kind()) {
    // For example, blank cells at columns 2, 3 and 4 become one MulBlank with three XF indexes; a
    // lone blank becomes a Blank.
    case Cell::Kind::None: {
        size_t end = column + 1;
        while (end < cells.size() && isBlank(cells[end]))
            ++end;
        if (end - column == 1) {
            CellBlock::Blank(row, col, cell.xfIndex()).write(out);
            return end;
        }
        CellBlock::MulBlank blanks(row, col);
        for (size_t c = column; c < end; ++c)
            blanks.xfIndexes.push_back(cells[c].xfIndex());
        blanks.write(out);
        return end;
    }
    case Cell::Kind::Integer:
    case Cell::Kind::Double: {
        if (!numberAsRK(cell, rk)) {
            // A number that does not fit RK is stored as a Number record, with an integer
            // converted to double.
            double v = cell.kind() == Cell::Kind::Integer ? cell.integer() : cell.number();
            CellBlock::Number(row, col, cell.xfIndex(), v).write(out);
            return column + 1;
        }
        CellBlock::MulRK run(row, col);
        run.items.push_back({cell.xfIndex(), rk});
        size_t end = column + 1;
        // The run keeps going across integers and doubles alike, stopping at the first cell that
        // does not encode. A run of one is written as a plain RK.
        for (uint32_t next; end < cells.size() && numberAsRK(cells[end], next); ++end)
            run.items.push_back({cells[end].xfIndex(), next});
        if (run.items.size() == 1)
            CellBlock::RK(row, col, cell.xfIndex(), rk).write(out);
        else
            run.write(out);
        return end;
    }
    case Cell::Kind::NarrowText:
    case Cell::Kind::WideText:
        CellBlock::LabelSST(row, col, cell.xfIndex(), uint32_t(sst.indexOf(cell.text()))).write(out);
        return column + 1;
    case Cell::Kind::Formula: {
        CellBlock::Formula formula(row, col, cell.xfIndex());
        formula.tokens.bytes = cell.formula().tokens;
        formula.setNumberResult(cell.formula().cachedResult);
        formula.write(out);
        return column + 1;
    }
    }
    // This line is reached only for a kind the switch does not list, and it advances one column.
    return column + 1;
}

void writeRowCells(ByteWriter& out, uint16_t row, const std::vector<Cell>& cells,
                   const Workbook::SharedStringTable& sst)
{
    // Unwritten cells are stepped over one at a time. writeCell returns the column past its whole
    // run, so each cell is written once.
    for (size_t c = 0; c < cells.size();)
        c = cells[c].isWritten() ? writeCell(out, row, cells, c, sst) : c + 1;
}

// Returns, in ascending row order, each row that has a written cell, with its first written column
// and one past its last. For example, row 7 written at columns 2 and 5 gives {7, 2, 6}.
std::vector<RowSpan> usedRows(const Sheet& sheet)
{
    std::vector<RowSpan> rows;
    const auto& all = sheet.rows();
    for (size_t r = 0; r < all.size(); ++r) {
        const auto& cells = all[r];
        auto first = std::find_if(cells.begin(), cells.end(), [](const Cell& c) { return c.isWritten(); });
        if (first == cells.end())
            continue;
        auto last = std::find_if(cells.rbegin(), cells.rend(), [](const Cell& c) { return c.isWritten(); });
        rows.push_back({uint16_t(r), uint16_t(first - cells.begin()), uint16_t(cells.rend() - last)});
    }
    return rows;
}

} // namespace

void writeWorksheet(ByteWriter& out, const Sheet& sheet, const Workbook::SharedStringTable& sst)
{
    const std::vector<RowSpan> rows = usedRows(sheet);
    Worksheet::Dimensions dimensions;
    // An empty sheet keeps all-zero bounds and gets no blocks.
    if (!rows.empty()) {
        dimensions.firstRow = rows.front().row;
        dimensions.lastRowPlusOne = rows.back().row + 1u;
        dimensions.firstColumn = std::min_element(rows.begin(), rows.end(), [](auto& a, auto& b) {
                                     return a.firstColumn < b.firstColumn;
                                 })->firstColumn;
        dimensions.lastColumnPlusOne = std::max_element(rows.begin(), rows.end(), [](auto& a, auto& b) {
                                           return a.lastColumnPlusOne < b.lastColumnPlusOne;
                                       })->lastColumnPlusOne;
    }
    // a block holds the rows whose index divided by 32 is the same
    std::vector<size_t> blockStarts;
    // For example, rows 0, 5, 40 and 70 give starts [0, 2, 3] plus the sentinel 4.
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].row / kRowsPerBlock != rows[i - 1].row / kRowsPerBlock)
            blockStarts.push_back(i);
    blockStarts.push_back(rows.size());

    BOF(BOF::kWorksheet).write(out);
    Worksheet::Index index;
    index.firstRow = dimensions.firstRow;
    index.lastRowPlusOne = dimensions.lastRowPlusOne;
    // One zero placeholder per block, so this early write already has the final size.
    index.dbCellPositions.assign(blockStarts.size() - 1, 0);
    const size_t indexAt = out.size();
    index.write(out);
    dimensions.write(out);

    for (size_t b = 0; b + 1 < blockStarts.size(); ++b) {
        const size_t firstRowAt = out.size();
        for (size_t i = blockStarts[b]; i < blockStarts[b + 1]; ++i)
            RowBlock::Row(rows[i].row, rows[i].firstColumn, rows[i].lastColumnPlusOne).write(out);
        RowBlock::DBCell dbCell;
        // The first offset runs from the end of the first Row record to the first row's cells. For
        // 3 rows that is 2 × 20 = 40 bytes; each later offset is the size of the previous row's
        // cells.
        size_t previous = firstRowAt + RowBlock::Row::kSize;
        for (size_t i = blockStarts[b]; i < blockStarts[b + 1]; ++i) {
            const size_t at = out.size();
            dbCell.cellOffsets.push_back(uint16_t(at - previous));
            previous = at;
            writeRowCells(out, rows[i].row, sheet.rows()[rows[i].row], sst);
        }
        index.dbCellPositions[b] = uint32_t(out.size());
        // The block's first Row lies this many bytes before the DBCell.
        dbCell.offsetToFirstRow = uint32_t(out.size() - firstRowAt);
        dbCell.write(out);
    }

    Worksheet::Window2().write(out);
    const auto& merged = sheet.mergedRanges();
    // For example, 2500 ranges give records of 1027, 1027 and 446 ranges.
    for (size_t at = 0; at < merged.size(); at += Worksheet::MergedCells::kMaxRanges) {
        Worksheet::MergedCells record;
        size_t end = std::min(merged.size(), at + Worksheet::MergedCells::kMaxRanges);
        record.ranges.assign(merged.begin() + at, merged.begin() + end);
        record.write(out);
    }
    Record(kEndOfFile).write(out);

    ByteWriter finished;
    index.write(finished);
    out.overwrite(indexAt, finished.bytes());
}

} // namespace biff
