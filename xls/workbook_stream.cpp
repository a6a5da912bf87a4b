/*
 * Serialises a Book into one byte stream: the globals records, then each sheet's substream. Text
 * cells from all sheets are gathered first into one shared string table. That table is written
 * among the globals, and worksheet cells then refer to its strings by index. Each sheet's
 * BoundSheet record is written before the sheet's position is known, and is rewritten in place
 * afterwards.
 */
#include "xls/book.h"
#include "xls/shared_string_table.h"
#include "xls/worksheet_writer.h"

namespace biff {

namespace {

bool isText(const Cell& cell)
{
    return cell.kind() == Cell::Kind::WideText || cell.kind() == Cell::Kind::NarrowText;
}

} // namespace

std::vector<uint8_t> Book::workbookStream() const
{
    // This must be complete before any sheet is written, because writeWorksheet looks up every
    // text's index here.
    Workbook::SharedStringTable sst;
    for (const auto& sheet : sheets_)
        for (const auto& row : sheet->rows())
            for (const auto& cell : row)
                if (isText(cell))
                    sst.add(cell.text(), cell.kind() == Cell::Kind::WideText);

    std::vector<Workbook::BoundSheet> boundSheets;
    for (const auto& sheet : sheets_)
        boundSheets.emplace_back(sheet->name());

    ByteWriter out;
    BOF(BOF::kGlobals).write(out);
    window1_.write(out);
    for (const auto& r : fonts_)
        r.write(out);
    for (const auto& r : formats_)
        r.write(out);
    for (const auto& r : xfs_)
        r.write(out);
    for (const auto& r : styles_)
        r.write(out);
    // the sheet positions are known once the sheets are written; the records keep their size
    std::vector<size_t> boundSheetAt;
    for (const auto& r : boundSheets) {
        boundSheetAt.push_back(out.size());
        r.write(out);
    }
    sst.write(out);
    // Ends the globals; the sheet substreams follow directly after it.
    Record(kEndOfFile).write(out);

    for (size_t i = 0; i < sheets_.size(); ++i) {
        // The offset of the sheet's BOF, which writeWorksheet writes first.
        boundSheets[i].position = uint32_t(out.size());
        writeWorksheet(out, *sheets_[i], sst);
        ByteWriter record;
        boundSheets[i].write(record);
        out.overwrite(boundSheetAt[i], record.bytes());
    }
    return std::move(out.bytes());
}

} // namespace biff
