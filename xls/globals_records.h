/*
 * Declares the BOF record and the workbook-globals records as subclasses of Record. Each passes
 * its record number and the fixed data size to the Record constructor. Records of fixed length
 * rely on that stored size, while Font, Format and BoundSheet override dataSize because they end
 * in a string. Field defaults let a record be written as soon as it is built.
 */
#pragma once
// Records of the beginning of a substream and of the workbook globals.

#include "xls/font_description.h"
#include "xls/record.h"
#include "xls/scopes.h"

#include <string>

namespace biff {

class BOF : public Record {
public:
    static constexpr uint16_t kGlobals = 0x0005;
    static constexpr uint16_t kWorksheet = 0x0010;

    // The default data size 16 is the four 16-bit and two 32-bit fields that writeData puts out.
    explicit BOF(uint16_t type = kGlobals) : Record(0x0809, 16), type(type) {}
    uint16_t version = 0x0600;
    uint16_t type;
    uint16_t build = 0x19A0;
    uint16_t year = 0x07CD;
    uint32_t historyFlags = 0x0000C0C9;
    uint32_t lowestVersion = 0x00000306;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Workbook::Window1 : public Record {
public:
    Window1() : Record(0x003D, 18) {}
    uint16_t x = 0, y = 0;
    uint16_t width = 0x3B1F, height = 0x2454;
    uint16_t options = 0x0038;
    uint16_t activeSheet = 0, firstVisibleTab = 0, selectedSheets = 1;
    uint16_t tabBarRatio = 0x0258;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Workbook::Font : public Record {
public:
    // 14 is the fixed part before the name; dataSize adds the name's bytes.
    explicit Font(FontDescription spec = {}) : Record(0x0031, 14), spec(std::move(spec)) {}
    size_t dataSize() const override;
    FontDescription spec;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Workbook::Format : public Record {
public:
    Format(uint16_t index = 0, std::u16string format = {}) : Record(0x041E, 2), index(index), format(std::move(format)) {}
    size_t dataSize() const override;
    uint16_t index;
    std::u16string format;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Workbook::XF : public Record {
public:
    static constexpr uint16_t kStyleXF = 0xFFF5;
    // locked, parent style XF 0
    static constexpr uint16_t kCellXF = 0x0001;
    static constexpr uint8_t kCellAttributesUsed = 0xF8;

    // 20 bytes: three 16-bit fields, four single bytes, two 32-bit border words and the 16-bit
    // colours.
    XF() : Record(0x00E0, 20) {}
    uint16_t font = 0;
    uint16_t format = 0;
    // A default-constructed XF is a style XF; FormatManager sets kCellXF for the cell XFs it
    // builds.
    uint16_t typeProtectionParent = kStyleXF;
    uint8_t alignment = 0x20;
    uint8_t rotation = 0;
    uint8_t textProperties = 0;
    // Zero here, while cell XFs built by FormatManager use kCellAttributesUsed.
    uint8_t usedAttributes = 0;
    std::array<uint32_t, 2> borders{};
    uint16_t colours = 0x20C0;

    bool sameContent(const XF& o) const;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Workbook::Style : public Record {
public:
    Style() : Record(0x0293, 4) {}
    uint16_t xfIndex = 0x8000; // bit 15: built-in style
    uint8_t identifier = 0;
    uint8_t level = 0xFF;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

class Workbook::BoundSheet : public Record {
public:
    // The constructor's size 8 is not used for writing, because dataSize computes the size from
    // the name.
    explicit BoundSheet(std::u16string name = u"Sheet1") : Record(0x0085, 8), name(std::move(name)) {}
    size_t dataSize() const override;
    uint32_t position = 0; // of the sheet's BOF in the stream
    uint8_t visibility = 0;
    uint8_t type = 0;
    std::u16string name;

protected:
    void writeData(ByteWriter& out) const override;
    bool readData(ByteReader& in) override;
};

} // namespace biff
