/*
 * Declares the worksheet records that sit around the cell data: the row index, the used-area
 * dimensions, each row's header, the per-block DBCell offsets, the window settings and the merged
 * ranges. Each record derives from Record with a fixed type code and a base data size. The
 * variable-length records override dataSize to add their list entries. The worksheet writer writes
 * Index once as a placeholder and overwrites it later in place, so the size of Index may depend
 * only on how many entries it has.
 */
#pragma once
// Records of a worksheet outside its cells.

#include "xls/record.h"
#include "xls/scopes.h"

#include <vector>

namespace biff {

// Row bounds are half-open, so lastRowPlusOne is one past the last used row. dbCellPositions holds
// one stream position per row block.
class Worksheet::Index : public Record {
public:
    Index() : Record(0x020B, 16) {}
    // Each block adds 4 bytes, so a sheet with 3 blocks gives 28 bytes of data.
    size_t dataSize() const override { return 16 + 4 * dbCellPositions.size(); }
    uint32_t firstRow = 0;
    uint32_t lastRowPlusOne = 0;
    std::vector<uint32_t> dbCellPositions;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Worksheet::Dimensions : public Record {
public:
    Dimensions() : Record(0x0200, 14) {}
    uint32_t firstRow = 0;
    uint32_t lastRowPlusOne = 0;
    uint16_t firstColumn = 0;
    uint16_t lastColumnPlusOne = 0;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Worksheet::CellTable::RowBlock::Row : public Record {
public:
    // The stream length of one written Row. The writer adds it to a block's first Row position to
    // measure DBCell offsets from the end of that record.
    static constexpr size_t kSize = 20;
    Row(uint16_t row = 0, uint16_t firstColumn = 0, uint16_t lastColumnPlusOne = 0)
        : Record(0x0208, 16), row(row), firstColumn(firstColumn), lastColumnPlusOne(lastColumnPlusOne) {}
    uint16_t row;
    uint16_t firstColumn;
    uint16_t lastColumnPlusOne;
    uint16_t height = 255;
    uint16_t options = 0x0100;
    uint16_t xfIndex = 0x000F;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Worksheet::CellTable::RowBlock::DBCell : public Record {
public:
    DBCell() : Record(0x00D7, 4) {}
    // A block of 32 rows gives 4 + 64 = 68 bytes of data.
    size_t dataSize() const override { return 4 + 2 * cellOffsets.size(); }
    uint32_t offsetToFirstRow = 0;     // back from this record to the block's first ROW
    std::vector<uint16_t> cellOffsets; // to each row's first cell, each from the one before

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Worksheet::Window2 : public Record {
public:
    Window2() : Record(0x023E, 18) {}
    uint16_t options = 0x06B6;
    uint16_t firstVisibleRow = 0;
    uint16_t firstVisibleColumn = 0;
    uint16_t gridlineColourIndex = 0x40;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

struct CellRange {
    uint16_t firstRow, lastRow, firstColumn, lastColumn;
    bool operator==(const CellRange&) const = default;
};

// One record holds at most kMaxRanges; the writer starts another for the rest.
class Worksheet::MergedCells : public Record {
public:
    // With the most ranges, the data is 2 + 8 × 1027 = 8218 bytes.
    static constexpr size_t kMaxRanges = 1027;
    MergedCells() : Record(0x00E5, 2) {}
    size_t dataSize() const override { return 2 + 8 * ranges.size(); }
    std::vector<CellRange> ranges;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

} // namespace biff
