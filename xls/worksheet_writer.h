#pragma once
// Turns a sheet's cells into its worksheet substream.

#include "xls/bytes.h"
#include "xls/shared_string_table.h"
#include "xls/sheet.h"

namespace biff {

// Appends the substream; stream positions count from the start of `out`. Every text of the
// sheet must already be in `sst`.
void writeWorksheet(ByteWriter& out, const Sheet& sheet, const Workbook::SharedStringTable& sst);

} // namespace biff
