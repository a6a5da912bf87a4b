/*
 * Reads and writes the data of the worksheet-level records and of the cell table's row blocks.
 * Reserved fields are written as zero and skipped on read, and each readData takes the fields in
 * its writeData's order. Records ending in a list read entries until too few bytes remain for
 * another.
 */
#include "xls/sheet_records.h"

namespace biff {

void Worksheet::Index::writeData(ByteWriter& out) const
{
    out.u32(0);
    out.u32(firstRow);
    // The row range is half-open: rows 3 to 9 are written as firstRow 3 and lastRowPlusOne 10.
    out.u32(lastRowPlusOne);
    out.u32(0); // no DEFCOLWIDTH record
    for (uint32_t p : dbCellPositions)
        out.u32(p);
}

bool Worksheet::Index::readData(ByteReader& in)
{
    in.u32();
    firstRow = in.u32();
    lastRowPlusOne = in.u32();
    in.u32();
    dbCellPositions.clear();
    // Every remaining 4-byte group is a DBCELL position; a trailing partial group is left unread.
    while (in.remaining() >= 4)
        dbCellPositions.push_back(in.u32());
    return in.ok();
}

void Worksheet::Dimensions::writeData(ByteWriter& out) const
{
    out.u32(firstRow);
    out.u32(lastRowPlusOne);
    out.u16(firstColumn);
    out.u16(lastColumnPlusOne);
    out.u16(0);
}

bool Worksheet::Dimensions::readData(ByteReader& in)
{
    firstRow = in.u32();
    lastRowPlusOne = in.u32();
    firstColumn = in.u16();
    lastColumnPlusOne = in.u16();
    in.u16();
    return in.ok();
}

void Worksheet::CellTable::RowBlock::Row::writeData(ByteWriter& out) const
{
    out.u16(row);
    out.u16(firstColumn);
    out.u16(lastColumnPlusOne);
    out.u16(height);
    // Four reserved bytes lie between height and options.
    out.u32(0);
    out.u16(options);
    out.u16(xfIndex);
}

bool Worksheet::CellTable::RowBlock::Row::readData(ByteReader& in)
{
    row = in.u16();
    firstColumn = in.u16();
    lastColumnPlusOne = in.u16();
    height = in.u16();
    in.u32();
    options = in.u16();
    xfIndex = in.u16();
    return in.ok();
}

void Worksheet::CellTable::RowBlock::DBCell::writeData(ByteWriter& out) const
{
    out.u32(offsetToFirstRow);
    for (uint16_t o : cellOffsets)
        out.u16(o);
}

bool Worksheet::CellTable::RowBlock::DBCell::readData(ByteReader& in)
{
    offsetToFirstRow = in.u32();
    cellOffsets.clear();
    while (in.remaining() >= 2)
        cellOffsets.push_back(in.u16());
    return in.ok();
}

void Worksheet::Window2::writeData(ByteWriter& out) const
{
    out.u16(options);
    out.u16(firstVisibleRow);
    out.u16(firstVisibleColumn);
    out.u16(gridlineColourIndex);
    out.u16(0);
    out.u16(0); // zoom factors: the reader's default
    out.u16(0);
    out.u32(0);
}

bool Worksheet::Window2::readData(ByteReader& in)
{
    options = in.u16();
    firstVisibleRow = in.u16();
    firstVisibleColumn = in.u16();
    gridlineColourIndex = in.u16();
    // Only the first four fields are kept and the rest is discarded, so data of any length from 8
    // bytes on reads.
    in.raw(in.remaining());
    return in.ok();
}

void Worksheet::MergedCells::writeData(ByteWriter& out) const
{
    // A 16-bit count comes first, then 8 bytes per range; the read stops as soon as the reader
    // fails.
    out.u16(uint16_t(ranges.size()));
    for (const auto& r : ranges) {
        out.u16(r.firstRow);
        out.u16(r.lastRow);
        out.u16(r.firstColumn);
        out.u16(r.lastColumn);
    }
}

bool Worksheet::MergedCells::readData(ByteReader& in)
{
    size_t n = in.u16();
    ranges.clear();
    for (size_t i = 0; i < n && in.ok(); ++i) {
        CellRange r{};
        r.firstRow = in.u16();
        r.lastRow = in.u16();
        r.firstColumn = in.u16();
        r.lastColumn = in.u16();
        ranges.push_back(r);
    }
    return in.ok();
}

} // namespace biff
