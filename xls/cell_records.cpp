/*
 * Serialises each cell record's fields in the fixed order its readData expects, little-endian
 * through ByteWriter and ByteReader. Single-cell records begin with the row, column and XF that
 * writeAddress emits. The multi-cell records write the row and first column, one entry per cell,
 * then the last column. Each readData returns the reader's ok(), so a record whose data runs short
 * reports failure instead of reading past its end. RK packs a number into 32 bits only when
 * decoding gives back exactly the same value.
 */
#include "xls/cell_records.h"

#include "xls/unicode_string.h"

#include <cmath>
#include <cstring>

namespace biff {

void CellRecord::writeAddress(ByteWriter& out) const
{
    out.u16(row);
    out.u16(column);
    out.u16(xfIndex);
}

void CellRecord::readAddress(ByteReader& in)
{
    row = in.u16();
    column = in.u16();
    xfIndex = in.u16();
}

void CellBlock::LabelSST::writeData(ByteWriter& out) const
{
    writeAddress(out);
    out.u32(sstIndex);
}

bool CellBlock::LabelSST::readData(ByteReader& in)
{
    readAddress(in);
    sstIndex = in.u32();
    return in.ok();
}

void CellBlock::Number::writeData(ByteWriter& out) const
{
    writeAddress(out);
    out.f64(value);
}

bool CellBlock::Number::readData(ByteReader& in)
{
    readAddress(in);
    value = in.f64();
    return in.ok();
}

// When bit 1 is set, the top 30 bits are a signed integer, and the arithmetic shift keeps
// negatives negative. When bit 1 is clear, the top 30 bits are the high bits of a double whose
// lower 34 bits are zero. Bit 0 divides the result by 100.
double CellBlock::RK::decode(uint32_t rk)
{
    double v;
    if (rk & 2) {
        v = double(int32_t(rk) >> 2);
    } else {
        uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

bool CellBlock::RK::encode(double value, uint32_t& rk)
{
    // This is the range of a 30-bit signed integer, the only integers the integer form can hold.
    constexpr double kMin = -(1 << 29), kMax = (1 << 29) - 1;
    auto tryValue = [&](double v, uint32_t scaled) {
        // Example: 3 is whole and in range, so candidate = (3 << 2) | 2 = 14, and decode(14) gives
        // 3 back.
        if (std::nearbyint(v) == v && v >= kMin && v <= kMax) {
            uint32_t candidate = (uint32_t(int32_t(v)) << 2) | 2 | scaled;
            // Decoding the candidate and comparing it with the original catches rounding, for
            // instance when value * 100 was not exact.
            if (decode(candidate) == value) {
                rk = candidate;
                return true;
            }
        }
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // The double form keeps only the high 30 bits, so the low 34 must be zero. The two lowest
        // bits of the high word would collide with the flags. Example: 1.5, with bits
        // 0x3FF8000000000000, passes and becomes 0x3FF80000.
        if ((bits & 0x3FFFFFFFFull) == 0) {
            uint32_t candidate = uint32_t(bits >> 32) | scaled;
            if (decode(candidate) == value) {
                rk = candidate;
                return true;
            }
        }
        return false;
    };
    // NaN and infinities have no compact form.
    if (!std::isfinite(value))
        return false;
    // The unscaled forms are tried first. The second try stores value times 100 with bit 0 set.
    return tryValue(value, 0) || tryValue(value * 100, 1);
}

void CellBlock::RK::writeData(ByteWriter& out) const
{
    writeAddress(out);
    out.u32(rk);
}

bool CellBlock::RK::readData(ByteReader& in)
{
    readAddress(in);
    rk = in.u32();
    return in.ok();
}

void CellBlock::MulRK::writeData(ByteWriter& out) const
{
    out.u16(row);
    out.u16(column);
    for (const auto& item : items) {
        out.u16(item.xfIndex);
        out.u32(item.rk);
    }
    // The trailing field is the last column covered, which is the first column plus the item count
    // minus one: 3 items from column 4 give 6.
    out.u16(uint16_t(column + items.size() - 1));
}

bool CellBlock::MulRK::readData(ByteReader& in)
{
    row = in.u16();
    column = in.u16();
    items.clear();
    // Each item takes 6 bytes and the last column takes the final 2, so items are read while more
    // than 2 bytes remain. The last column is then read and dropped, because items.size() already
    // implies it.
    while (in.remaining() > 2)
        items.push_back({in.u16(), in.u32()});
    in.u16();
    return in.ok();
}

void CellBlock::Blank::writeData(ByteWriter& out) const
{
    writeAddress(out);
}

bool CellBlock::Blank::readData(ByteReader& in)
{
    readAddress(in);
    return in.ok();
}

void CellBlock::MulBlank::writeData(ByteWriter& out) const
{
    out.u16(row);
    out.u16(column);
    for (uint16_t xf : xfIndexes)
        out.u16(xf);
    out.u16(uint16_t(column + xfIndexes.size() - 1));
}

bool CellBlock::MulBlank::readData(ByteReader& in)
{
    row = in.u16();
    column = in.u16();
    xfIndexes.clear();
    while (in.remaining() > 2)
        xfIndexes.push_back(in.u16());
    in.u16();
    return in.ok();
}

void CellBlock::BoolErr::writeData(ByteWriter& out) const
{
    writeAddress(out);
    out.u8(value);
    // The second byte tells an error from a boolean, so value holds either the boolean or the
    // error code.
    out.u8(isError ? 1 : 0);
}

bool CellBlock::BoolErr::readData(ByteReader& in)
{
    readAddress(in);
    value = in.u8();
    isError = in.u8() != 0;
    return in.ok();
}

void FormulaTokens::write(ByteWriter& out) const
{
    // The 16-bit length counts bytes, not tokens.
    out.u16(uint16_t(bytes.size()));
    out.raw(bytes.data(), bytes.size());
}

void FormulaTokens::read(ByteReader& in)
{
    // A length that runs past the data clears ok() and leaves bytes empty.
    auto b = in.raw(in.u16());
    bytes.assign(b.begin(), b.end());
}

void FormulaRange::write(ByteWriter& out) const
{
    out.u16(firstRow);
    out.u16(lastRow);
    out.u8(firstColumn);
    out.u8(lastColumn);
}

void FormulaRange::read(ByteReader& in)
{
    firstRow = in.u16();
    lastRow = in.u16();
    firstColumn = in.u8();
    lastColumn = in.u8();
}

void CellBlock::Formula::setNumberResult(double value)
{
    // Stores the double's bit pattern, the same pattern ByteWriter::f64 would write.
    std::memcpy(&result, &value, sizeof result);
}

void CellBlock::Formula::writeData(ByteWriter& out) const
{
    writeAddress(out);
    out.u64(result);
    out.u16(options);
    // Four zero bytes sit between options and tokens; readData skips them.
    out.u32(0);
    tokens.write(out);
}

bool CellBlock::Formula::readData(ByteReader& in)
{
    readAddress(in);
    result = in.u64();
    options = in.u16();
    in.u32();
    tokens.read(in);
    return in.ok();
}

void CellBlock::Formula::Array::writeData(ByteWriter& out) const
{
    range.write(out);
    out.u16(options);
    out.u32(0);
    tokens.write(out);
}

bool CellBlock::Formula::Array::readData(ByteReader& in)
{
    range.read(in);
    options = in.u16();
    in.u32();
    tokens.read(in);
    return in.ok();
}

void CellBlock::Formula::ShrFmla::writeData(ByteWriter& out) const
{
    range.write(out);
    // A zero byte comes before the use count, and readData skips it.
    out.u8(0);
    out.u8(uses);
    tokens.write(out);
}

bool CellBlock::Formula::ShrFmla::readData(ByteReader& in)
{
    range.read(in);
    in.u8();
    uses = in.u8();
    tokens.read(in);
    return in.ok();
}

void CellBlock::Formula::Table::writeData(ByteWriter& out) const
{
    range.write(out);
    // The five 16-bit fields go out in this fixed order, and readData reads them back in the same
    // order.
    for (uint16_t v : {options, rowInputRow, rowInputColumn, columnInputRow, columnInputColumn})
        out.u16(v);
}

bool CellBlock::Formula::Table::readData(ByteReader& in)
{
    range.read(in);
    for (uint16_t* v : {&options, &rowInputRow, &rowInputColumn, &columnInputRow, &columnInputColumn})
        *v = in.u16();
    return in.ok();
}

size_t CellBlock::Formula::String::dataSize() const
{
    // Uses the same second argument that writeData passes, so the reported size and the written
    // bytes agree.
    return unicodeStringSize(text, 2);
}

void CellBlock::Formula::String::writeData(ByteWriter& out) const
{
    writeUnicodeString(out, text, 2);
}

bool CellBlock::Formula::String::readData(ByteReader& in)
{
    text = readUnicodeString(in, 2);
    return in.ok();
}

} // namespace biff
