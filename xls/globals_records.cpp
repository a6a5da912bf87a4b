/*
 * Reads and writes the data of the BOF and workbook-globals records. Each readData takes the
 * fields in exactly the order its writeData puts them, so a record written and read back holds the
 * same values. Each readData ends by returning the reader's state, so short data makes the read
 * fail. Records with a name or format string write their fixed fields first and the string last.
 */
#include "xls/globals_records.h"

#include "xls/unicode_string.h"

namespace biff {

void BOF::writeData(ByteWriter& out) const
{
    out.u16(version);
    out.u16(type);
    out.u16(build);
    out.u16(year);
    out.u32(historyFlags);
    out.u32(lowestVersion);
}

bool BOF::readData(ByteReader& in)
{
    version = in.u16();
    type = in.u16();
    build = in.u16();
    year = in.u16();
    historyFlags = in.u32();
    lowestVersion = in.u32();
    return in.ok();
}

void Workbook::Window1::writeData(ByteWriter& out) const
{
    // Nine 16-bit values make 18 bytes, the data size the Window1 constructor gives; the read
    // below must list the fields in this same order.
    for (uint16_t v : {x, y, width, height, options, activeSheet, firstVisibleTab, selectedSheets, tabBarRatio})
        out.u16(v);
}

bool Workbook::Window1::readData(ByteReader& in)
{
    for (uint16_t* v : {&x, &y, &width, &height, &options, &activeSheet, &firstVisibleTab, &selectedSheets, &tabBarRatio})
        *v = in.u16();
    return in.ok();
}

size_t Workbook::Font::dataSize() const
{
    // The fixed part is five 16-bit fields and four bytes, 14 bytes, followed by the name; the
    // same width argument 1 is passed to the write and read.
    return 14 + unicodeStringSize(spec.name, 1);
}

void Workbook::Font::writeData(ByteWriter& out) const
{
    out.u16(spec.height);
    // The record's order differs from FontDescription's: options and colour come before weight.
    out.u16(spec.options);
    out.u16(spec.colourIndex);
    out.u16(spec.weight);
    out.u16(spec.escapement);
    out.u8(spec.underline);
    out.u8(spec.family);
    out.u8(spec.characterSet);
    // A reserved byte, written as zero and skipped on read.
    out.u8(0);
    writeUnicodeString(out, spec.name, 1);
}

bool Workbook::Font::readData(ByteReader& in)
{
    spec.height = in.u16();
    spec.options = in.u16();
    spec.colourIndex = in.u16();
    spec.weight = in.u16();
    spec.escapement = in.u16();
    spec.underline = in.u8();
    spec.family = in.u8();
    spec.characterSet = in.u8();
    in.u8();
    spec.name = readUnicodeString(in, 1);
    return in.ok();
}

size_t Workbook::Format::dataSize() const
{
    // This string uses width argument 2, unlike the FONT and BOUNDSHEET names, and the write and
    // read below match it.
    return 2 + unicodeStringSize(format, 2);
}

void Workbook::Format::writeData(ByteWriter& out) const
{
    out.u16(index);
    writeUnicodeString(out, format, 2);
}

bool Workbook::Format::readData(ByteReader& in)
{
    index = in.u16();
    format = readUnicodeString(in, 2);
    return in.ok();
}

bool Workbook::XF::sameContent(const XF& o) const
{
    // Compares every field writeData puts out, so two XFs that would produce the same bytes count
    // as equal.
    return font == o.font && format == o.format && typeProtectionParent == o.typeProtectionParent
        && alignment == o.alignment && rotation == o.rotation && textProperties == o.textProperties
        && usedAttributes == o.usedAttributes && borders == o.borders && colours == o.colours;
}

void Workbook::XF::writeData(ByteWriter& out) const
{
    out.u16(font);
    out.u16(format);
    out.u16(typeProtectionParent);
    out.u8(alignment);
    out.u8(rotation);
    out.u8(textProperties);
    out.u8(usedAttributes);
    out.u32(borders[0]);
    out.u32(borders[1]);
    out.u16(colours);
}

bool Workbook::XF::readData(ByteReader& in)
{
    font = in.u16();
    format = in.u16();
    typeProtectionParent = in.u16();
    alignment = in.u8();
    rotation = in.u8();
    textProperties = in.u8();
    usedAttributes = in.u8();
    borders[0] = in.u32();
    borders[1] = in.u32();
    colours = in.u16();
    return in.ok();
}

void Workbook::Style::writeData(ByteWriter& out) const
{
    out.u16(xfIndex);
    out.u8(identifier);
    out.u8(level);
}

bool Workbook::Style::readData(ByteReader& in)
{
    xfIndex = in.u16();
    identifier = in.u8();
    level = in.u8();
    return in.ok();
}

size_t Workbook::BoundSheet::dataSize() const
{
    // A 32-bit position and two bytes make the 6 fixed bytes before the name.
    return 6 + unicodeStringSize(name, 1);
}

void Workbook::BoundSheet::writeData(ByteWriter& out) const
{
    out.u32(position);
    out.u8(visibility);
    out.u8(type);
    writeUnicodeString(out, name, 1);
}

bool Workbook::BoundSheet::readData(ByteReader& in)
{
    position = in.u32();
    visibility = in.u8();
    type = in.u8();
    name = readUnicodeString(in, 1);
    return in.ok();
}

} // namespace biff
