#pragma once
#include <QString>

// Empties the program's "temp" folder (read-only entries included) and creates it again.
// Links inside are removed, never followed.
bool resetTempFolder(const QString& programDirectory);
