/*
 * Keeps the workbook's globals tables and sheets in memory and writes them out through
 * CompoundFile. newBook resets everything through close and then seeds the default tables. sheet
 * creates sheets up to the index asked for. saveAs turns the book into bytes with workbookStream
 * and stores them as the container's only stream.
 */
#include "xls/book.h"

#include "xls/compound_file.h"

#include <string>

namespace biff {

namespace {
constexpr int kDefaultXFs = 21;
constexpr int kDefaultStyles = 6;
constexpr int kMaxSheets = 255;

std::u16string sheetName(size_t number)
{
    std::u16string name = u"Sheet";
    // Appends the decimal digits, each widened from ASCII, so 12 gives "Sheet12".
    for (char c : std::to_string(number))
        name += char16_t(c);
    return name;
}
} // namespace

void Book::newBook(int sheets)
{
    close();
    open_ = true;
    fonts_.assign(1, Workbook::Font());
    xfs_.assign(kDefaultXFs, Workbook::XF());
    // Cells without a format of their own use XF 15, so it must be a cell XF: readers reject
    // cells that point at a style XF.
    xfs_[Cell::kDefaultXF].typeProtectionParent = Workbook::XF::kCellXF;
    styles_.assign(kDefaultStyles, Workbook::Style());
    // Asking for the last index creates every sheet before it, so 3 gives Sheet1 to Sheet3; 0 or a
    // negative count still gives one sheet.
    sheet(std::max(sheets, 1) - 1);
}

Sheet* Book::sheet(int index)
{
    // Indexes from 255 up are refused and create nothing.
    if (!open_ || index < 0 || index >= kMaxSheets)
        return nullptr;
    while (int(sheets_.size()) <= index)
        sheets_.push_back(std::make_unique<Sheet>(sheetName(sheets_.size() + 1)));
    return sheets_[index].get();
}

void Book::close()
{
    open_ = false;
    window1_ = Workbook::Window1();
    fonts_.clear();
    formats_.clear();
    xfs_.clear();
    styles_.clear();
    sheets_.clear();
}

bool Book::saveAs(const std::filesystem::path& path) const
{
    if (!open_)
        return false;
    std::vector<uint8_t> stream = workbookStream();
    CompoundFile file;
    // makeStream returns 1 on success. The && chain stops at the first failing step, and the file
    // is closed either way.
    bool ok = file.create(path) && file.makeStream(u"Workbook") == 1
        && file.writeStream(u"Workbook", stream.data(), stream.size());
    file.close();
    return ok;
}

} // namespace biff
