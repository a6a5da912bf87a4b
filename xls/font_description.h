#pragma once
// What a FONT record says, and what a cell style asks for.

#include <array>
#include <cstdint>
#include <string>

namespace biff {

struct FontDescription {
    std::u16string name = u"Arial";
    uint16_t height = 200; // twips
    uint16_t weight = 400;
    uint16_t options = 0;
    uint16_t colourIndex = 0x7FFF;
    uint16_t escapement = 0;
    uint8_t underline = 0;
    uint8_t family = 0;
    uint8_t characterSet = 0;

    bool operator==(const FontDescription&) const = default;
};

struct CellStyle {
    FontDescription font;
    std::u16string numberFormat = u"General";
    uint8_t alignment = 0x20; // bottom
    uint8_t rotation = 0;
    uint8_t textProperties = 0;
    std::array<uint32_t, 2> borders{}; // line styles and colours, as the XF record packs them
    uint16_t colours = 0x20C0;         // pattern colours

    bool operator==(const CellStyle&) const = default;
};

} // namespace biff
