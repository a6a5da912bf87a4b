#pragma once
// Names the content of a database file as it stands, so that a figure read from it can be kept
// until the file changes. SQLite moves the change counter in the file header whenever a
// connection of any process commits a change to a rollback-journal file, as config is.
#include <QtGlobal>

struct ContentStamp {
    quint32 changeCounter = 0;
    qint64 size = 0;  // with the counter, tells a file made anew at the same path
    bool operator==(const ContentStamp&) const = default;
};
