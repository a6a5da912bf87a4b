#pragma once
// Turns fonts and cell styles into the book's FONT, FORMAT and XF records, reusing equal ones.

#include "xls/book.h"
#include "xls/font_description.h"

#include <optional>
#include <string>

namespace biff {

class FormatManager {
public:
    static constexpr uint16_t kFirstCustomFormat = 164;

    explicit FormatManager(Book& book) : book_(book) {}

    // Index 4 does not exist in BIFF8: the fifth FONT record is font 5.
    uint16_t fontIndex(const FontDescription& font);
    uint16_t formatIndex(const std::u16string& format);
    uint16_t xfIndex(const CellStyle& style);

    // The built-in number format with this string, if there is one.
    static std::optional<uint16_t> builtInFormat(const std::u16string& format);

private:
    Book& book_;
};

} // namespace biff
