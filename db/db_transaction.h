#pragma once
class CDbConnection;

// "begin transaction;" on construction, "commit transaction;" on commit(), and
// "rollback transaction;" when it goes out of scope uncommitted (an exception passing through).
class CDbTransaction {
public:
    explicit CDbTransaction(CDbConnection& connection);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    void commit();

private:
    CDbConnection& m_connection;
    bool m_open = true;
};
