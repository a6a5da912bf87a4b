#pragma once
#include <QStringList>

namespace cli {

// stats [--dir PATH] [--class NAME|ID] [--from DATE] [--to DATE] [--teachers] [--xls FILE]
//       [--csv FILE]: fetches the usage statistics of the garden signed in last and writes the
// table the statistics page would show, as a spreadsheet or as CSV (standard output without
// --csv or --xls).
int runStats(const QStringList& arguments);

}  // namespace cli
