/*
 * Maps font descriptions, number format strings and cell styles to the indexes of the book's FONT,
 * FORMAT and XF records, and appends a record only when no equal one exists. xfIndex builds an XF
 * from a CellStyle by first resolving its font and number format through fontIndex and
 * formatIndex. Those two calls may therefore add records even when the finished XF is already in
 * the list. Each lookup is a linear scan of the book's list.
 */
#include "xls/format_manager.h"

#include <algorithm>
#include <utility>

namespace biff {

namespace {

// The number formats every reader knows by index.
const std::pair<uint16_t, const char16_t*> kBuiltInFormats[] = {
    {0, u"General"},
    {1, u"0"},
    {2, u"0.00"},
    {3, u"#,##0"},
    {4, u"#,##0.00"},
    {5, u"\"$\"#,##0_);(\"$\"#,##0)"},
    {6, u"\"$\"#,##0_);[Red](\"$\"#,##0)"},
    {7, u"\"$\"#,##0.00_);(\"$\"#,##0.00)"},
    {8, u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
    {9, u"0%"},
    {10, u"0.00%"},
    {11, u"0.00E+00"},
    {12, u"# ?/?"},
    {13, u"# ?\?/??"},
    {14, u"m/d/yy"},
    {15, u"d-mmm-yy"},
    {16, u"d-mmm"},
    {17, u"mmm-yy"},
    {18, u"h:mm AM/PM"},
    {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},
    {21, u"h:mm:ss"},
    {22, u"m/d/yy h:mm"},
    {37, u"#,##0_);(#,##0)"},
    {38, u"#,##0_);[Red](#,##0)"},
    {39, u"#,##0.00_);(#,##0.00)"},
    {40, u"#,##0.00_);[Red](#,##0.00)"},
    {41, u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
    {42, u"_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
    {43, u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)"},
    {44, u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)"},
    {45, u"mm:ss"},
    {46, u"[h]:mm:ss"},
    {47, u"mm:ss.0"},
    {48, u"##0.0E+0"},
    {49, u"@"},
};

// Positions 0 to 3 keep their value; from position 4 on, the index skips one, so position 4 gives
// 5 and position 7 gives 8.
uint16_t fontIndexOfPosition(size_t position)
{
    return uint16_t(position < 4 ? position : position + 1);
}

} // namespace

std::optional<uint16_t> FormatManager::builtInFormat(const std::u16string& format)
{
    for (const auto& [index, text] : kBuiltInFormats)
        if (format == text)
            return index;
    return std::nullopt;
}

uint16_t FormatManager::fontIndex(const FontDescription& font)
{
    auto& fonts = book_.fonts();
    // Equality covers the whole FontDescription, name, height, weight and every other field, so a
    // font differing in one field gets its own record.
    auto it = std::find_if(fonts.begin(), fonts.end(), [&](const auto& f) { return f.spec == font; });
    if (it == fonts.end()) {
        fonts.emplace_back(font);
        it = fonts.end() - 1;
    }
    return fontIndexOfPosition(size_t(it - fonts.begin()));
}

uint16_t FormatManager::formatIndex(const std::u16string& format)
{
    // A string equal to a built-in format never gets a FORMAT record; its fixed index is returned
    // instead.
    if (auto index = builtInFormat(format))
        return *index;
    auto& formats = book_.formats();
    uint16_t next = kFirstCustomFormat;
    for (const auto& f : formats) {
        if (f.format == format)
            return f.index;
        // New custom indexes start at kFirstCustomFormat and go one past the highest index in the
        // book, so records with 164 and 170 give 171.
        next = std::max<uint16_t>(next, f.index + 1);
    }
    formats.emplace_back(next, format);
    return next;
}

uint16_t FormatManager::xfIndex(const CellStyle& style)
{
    Workbook::XF xf;
    xf.font = fontIndex(style.font);
    xf.format = formatIndex(style.numberFormat);
    xf.typeProtectionParent = Workbook::XF::kCellXF;
    xf.alignment = style.alignment;
    xf.rotation = style.rotation;
    xf.textProperties = style.textProperties;
    xf.usedAttributes = Workbook::XF::kCellAttributesUsed;
    xf.borders = style.borders;
    xf.colours = style.colours;
    auto& xfs = book_.xfs();
    auto it = std::find_if(xfs.begin(), xfs.end(), [&](const auto& x) { return x.sameContent(xf); });
    if (it != xfs.end())
        return uint16_t(it - xfs.begin());
    xfs.push_back(xf);
    return uint16_t(xfs.size() - 1);
}

} // namespace biff
