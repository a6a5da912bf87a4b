#pragma once
// Where each record class belongs: the workbook globals, a worksheet, and its cell table.

namespace biff {

class BOF;

struct Workbook {
    class Window1;
    class Font;
    class Format;
    class XF;
    class Style;
    class BoundSheet;
    class SharedStringTable;
    class ExtSST;
};

struct Worksheet {
    class Index;
    class Dimensions;
    class Window2;
    class MergedCells;
    struct CellTable;
};

struct Worksheet::CellTable {
    struct RowBlock;
};

struct Worksheet::CellTable::RowBlock {
    class Row;
    class DBCell;
    struct CellBlock;
};

struct Worksheet::CellTable::RowBlock::CellBlock {
    class LabelSST;
    class Number;
    class RK;
    class MulRK;
    class Blank;
    class MulBlank;
    class BoolErr;
    class Formula;
};

} // namespace biff
