/*
 * Gathers row values in values_. Once a full batch is waiting or flush() is called, it binds them
 * all to a cached multi-row INSERT made for exactly that many rows.
 */
#include "db/batched_insert.h"

BatchedInsert::BatchedInsert(CDbConnection& connection, const QString& head, int columns, int rowsPerStatement)
    : connection_(connection), head_(head), columns_(columns), rowsPerStatement_(rowsPerStatement)
{
    // One slot per possible batch size, so statement(rows) finds its query at rows - 1.
    statements_.resize(size_t(rowsPerStatement));
    values_.reserve(size_t(columns * rowsPerStatement));
    bound_.reserve(size_t(columns * rowsPerStatement));
}

void BatchedInsert::add(std::initializer_list<DbValue> row)
{
    for (const DbValue& value : row) {
        if (value.isText())
            values_.push_back({0, value.string() ? *value.string() : value.text().toString(), true});
        else
            values_.push_back({value.integer(), {}, false});
    }
    // With 3 columns and 100 rows per statement, the batch is written as the 300th value arrives.
    if (qsizetype(values_.size()) >= qsizetype(columns_) * rowsPerStatement_)
        flush();
}

void BatchedInsert::flush()
{
    if (values_.empty())
        return;
    bound_.clear();
    for (const Value& value : values_)
        bound_.push_back(value.isText ? DbValue(value.text) : DbValue(value.integer));
    // A partial batch of 7 rows uses its own 7-row statement, built and cached on first use.
    const int rows = int(values_.size()) / columns_;
    statement(rows).executeBound(bound_.data(), qsizetype(bound_.size()));
    values_.clear();
}

CDbQuery& BatchedInsert::statement(int rows)
{
    std::optional<CDbQuery>& query = statements_[size_t(rows - 1)];
    if (!query) {
        const QString marks = u'(' + placeholders(columns_) + u')';
        QString sql = head_ + marks;
        for (int r = 1; r < rows; ++r)
            sql += u',' + marks;
        query = connection_.prepareStatement(sql);
    }
    return *query;
}
