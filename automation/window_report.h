#pragma once
// PONDMERE_TEST_WINDOWS_REPORT: the file rewritten five times a second, for as long as the program
// runs, with what every open window shows (JSON: titles, controls, texts, list rows, screen
// rectangles in device pixels). It only reports and never acts, so desktop tests can send real
// input. It is written on the user-interface thread: a report that stops changing means that
// thread is stuck.
#include <QString>

namespace automation {

void startWindowReport(const QString& path);

}  // namespace automation
