#pragma once
// A workbook at the level of cells: the globals records and the sheets, saved as one
// "Workbook" stream in a compound file.

#include "xls/globals_records.h"
#include "xls/sheet.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace biff {

class Book {
public:
    explicit Book(int sheets = 1) { newBook(sheets); }

    // Starts over: the default FONT, 21 XF, 6 STYLE records and `sheets` empty sheets (at least one).
    void newBook(int sheets = 1);
    // Sheets past the last are added on demand; nothing for a negative index or a closed book.
    Sheet* sheet(int index);
    int sheetCount() const { return int(sheets_.size()); }
    bool saveAs(const std::filesystem::path& path) const;
    // Drops everything; newBook starts again.
    void close();
    bool isOpen() const { return open_; }

    // The stream saveAs writes.
    std::vector<uint8_t> workbookStream() const;

    Workbook::Window1& window1() { return window1_; }
    std::vector<Workbook::Font>& fonts() { return fonts_; }
    std::vector<Workbook::Format>& formats() { return formats_; }
    std::vector<Workbook::XF>& xfs() { return xfs_; }
    std::vector<Workbook::Style>& styles() { return styles_; }
    const std::vector<Workbook::Font>& fonts() const { return fonts_; }
    const std::vector<Workbook::Format>& formats() const { return formats_; }
    const std::vector<Workbook::XF>& xfs() const { return xfs_; }

private:
    bool open_ = false;
    Workbook::Window1 window1_;
    std::vector<Workbook::Font> fonts_;
    std::vector<Workbook::Format> formats_;
    std::vector<Workbook::XF> xfs_;
    std::vector<Workbook::Style> styles_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
};

} // namespace biff
