#pragma once
// Inserts rows into one table several at a time: one statement of many rows costs far less than
// as many statements of one row. Rows go in in the order they were added; a row added is in the
// table only after flush(), or once enough rows followed it.
#include "db/db_connection.h"
#include "db/db_query.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

class BatchedInsert {
public:
    // head is the statement up to "VALUES", as in "insert into T (a,b) VALUES ".
    BatchedInsert(CDbConnection& connection, const QString& head, int columns, int rowsPerStatement);

    // Texts are kept (shared, not copied) until the row is written.
    void add(std::initializer_list<DbValue> row);
    void flush();

private:
    // An integer or a text that lives as long as its row waits.
    struct Value {
        qint64 integer = 0;
        QString text;
        bool isText = false;
    };
    CDbQuery& statement(int rows);

    CDbConnection& connection_;
    const QString head_;
    const int columns_;
    const int rowsPerStatement_;
    std::vector<Value> values_;
    std::vector<std::optional<CDbQuery>> statements_;  // [n - 1] inserts n rows; made when first needed
    std::vector<DbValue> bound_;
};
