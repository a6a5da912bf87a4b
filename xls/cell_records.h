/*
 * Declares the cell records nested in the row block's cell scope and the records for formulas.
 * Each passes its record number and a data size to Record. The fixed sizes equal what writeData
 * emits, for example 6 address bytes plus 4 for LabelSST, and records holding lists, tokens or
 * text override dataSize. CellRecord gives its subclasses the shared row, column and XF prefix.
 * The multi-cell records use only the row and column of it and write one XF per cell themselves.
 */
#pragma once
// Cell records of a row block: each names its row, column and XF.

#include "xls/record.h"
#include "xls/scopes.h"

#include <string>
#include <vector>

namespace biff {

class CellRecord : public Record {
public:
    // number is the record number. size is the byte count that writeData produces for fixed-size
    // records.
    CellRecord(uint16_t number, size_t size, uint16_t row, uint16_t column, uint16_t xfIndex)
        : Record(number, size), row(row), column(column), xfIndex(xfIndex) {}
    uint16_t row, column, xfIndex;

protected:
    void writeAddress(ByteWriter& out) const;
    void readAddress(ByteReader& in);
};

using CellBlock = Worksheet::CellTable::RowBlock::CellBlock;

class CellBlock::LabelSST : public CellRecord {
public:
    LabelSST(uint16_t row = 0, uint16_t column = 0, uint16_t xf = 0, uint32_t sstIndex = 0)
        : CellRecord(0x00FD, 10, row, column, xf), sstIndex(sstIndex) {}
    uint32_t sstIndex;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class CellBlock::Number : public CellRecord {
public:
    Number(uint16_t row = 0, uint16_t column = 0, uint16_t xf = 0, double value = 0)
        : CellRecord(0x0203, 14, row, column, xf), value(value) {}
    double value;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class CellBlock::RK : public CellRecord {
public:
    RK(uint16_t row = 0, uint16_t column = 0, uint16_t xf = 0, uint32_t rk = 0)
        : CellRecord(0x027E, 10, row, column, xf), rk(rk) {}
    // The compact number form, when `value` has one.
    static bool encode(double value, uint32_t& rk);
    // Turns an rk value back into its number; encode checks each candidate with it.
    static double decode(uint32_t rk);
    // The two lowest bits are flags and the value sits in the top 30 bits, as encode packs them.
    uint32_t rk;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class CellBlock::MulRK : public CellRecord {
public:
    struct Item {
        uint16_t xfIndex;
        uint32_t rk;
    };
    // 6 is the data with no items: row, first column and last column. XF is stored per item, so
    // the base's xfIndex stays 0 and is never written.
    MulRK(uint16_t row = 0, uint16_t firstColumn = 0) : CellRecord(0x00BD, 6, row, firstColumn, 0) {}
    // Example: 3 items take 6 + 18 = 24 bytes.
    size_t dataSize() const override { return 6 + 6 * items.size(); }
    std::vector<Item> items; // from `column` on

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class CellBlock::Blank : public CellRecord {
public:
    // 6 bytes: only the address, for a cell that has a format but no value.
    Blank(uint16_t row = 0, uint16_t column = 0, uint16_t xf = 0) : CellRecord(0x0201, 6, row, column, xf) {}

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class CellBlock::MulBlank : public CellRecord {
public:
    MulBlank(uint16_t row = 0, uint16_t firstColumn = 0) : CellRecord(0x00BE, 6, row, firstColumn, 0) {}
    // Each XF index adds 2 bytes, so 4 blanks take 6 + 8 = 14.
    size_t dataSize() const override { return 6 + 2 * xfIndexes.size(); }
    std::vector<uint16_t> xfIndexes; // from `column` on

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class CellBlock::BoolErr : public CellRecord {
public:
    BoolErr(uint16_t row = 0, uint16_t column = 0, uint16_t xf = 0, uint8_t value = 0, bool isError = false)
        : CellRecord(0x0205, 8, row, column, xf), value(value), isError(isError) {}
    uint8_t value;
    bool isError;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

// Parsed formula tokens with a 16-bit length, as FORMULA, ARRAY and SHRFMLA carry them.
struct FormulaTokens {
    std::vector<uint8_t> bytes;
    // Includes the 2-byte length field, so the owners' dataSize totals add it without a separate
    // term.
    size_t size() const { return 2 + bytes.size(); }
    void write(ByteWriter& out) const;
    void read(ByteReader& in);
};

// The range of cells a shared or array formula covers.
struct FormulaRange {
    uint16_t firstRow = 0, lastRow = 0;
    // Columns are 8 bits here, so a range cannot name a column above 255.
    uint8_t firstColumn = 0, lastColumn = 0;
    void write(ByteWriter& out) const;
    void read(ByteReader& in);
};

class CellBlock::Formula : public CellRecord {
public:
    class Array;
    class ShrFmla;
    class Table;
    class String;

    // 22 is the size with an empty token list: 20 fixed bytes plus the 2-byte token length.
    Formula(uint16_t row = 0, uint16_t column = 0, uint16_t xf = 0) : CellRecord(0x0006, 22, row, column, xf) {}
    // 20 = 6 address bytes + 8 result + 2 options + 4 reserved.
    size_t dataSize() const override { return 20 + tokens.size(); }
    uint64_t result = 0; // a number's bits, or a marked string, boolean or error result
    uint16_t options = 0x0002; // calculate on load
    FormulaTokens tokens;

    void setNumberResult(double value);

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class CellBlock::Formula::Array : public Record {
public:
    // 14 = 12 fixed bytes + the 2 bytes of an empty token list; dataSize gives the real size.
    Array() : Record(0x0221, 14) {}
    // 12 = 6 range bytes + 2 options + 4 reserved.
    size_t dataSize() const override { return 12 + tokens.size(); }
    FormulaRange range;
    uint16_t options = 0;
    FormulaTokens tokens;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class CellBlock::Formula::ShrFmla : public Record {
public:
    ShrFmla() : Record(0x04BC, 10) {}
    // 8 = 6 range bytes + 1 reserved byte + 1 use count, and the 10 above adds an empty token
    // list.
    size_t dataSize() const override { return 8 + tokens.size(); }
    FormulaRange range;
    uint8_t uses = 0;
    FormulaTokens tokens;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class CellBlock::Formula::Table : public Record {
public:
    // 16 = 6 range bytes + five 16-bit fields. There are no tokens, so dataSize is not overridden.
    Table() : Record(0x0236, 16) {}
    FormulaRange range;
    uint16_t options = 0;
    uint16_t rowInputRow = 0, rowInputColumn = 0, columnInputRow = 0, columnInputColumn = 0;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

// The text result of the formula before it.
class CellBlock::Formula::String : public Record {
public:
    // The 3 is replaced in effect by dataSize, which measures the text.
    explicit String(std::u16string text = {}) : Record(0x0207, 3), text(std::move(text)) {}
    size_t dataSize() const override;
    std::u16string text;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

} // namespace biff
