#pragma once
// PONDMERE_TEST_FIRST_PAINT: the file that receives, at the window's first paint, the monotonic
// clock in nanoseconds and the peak memory so far; the window then closes (the start-up
// benchmark).
#include <QString>

class QDialog;

namespace automation {

void reportFirstPaint(QDialog& window, const QString& path);

}  // namespace automation
