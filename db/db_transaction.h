#pragma once
class CDbConnection;

// "begin transaction;" on construction, "commit transaction;" on commit(), and
// "rollback transaction;" when it goes out of scope uncommitted (an exception passing through).
class CDbTransaction {
public:
    // Immediate takes the write lock at once ("begin immediate transaction;"): a transaction that
    // reads before it writes could otherwise meet another writer halfway and fail.
    enum class Lock { Deferred, Immediate };

    explicit CDbTransaction(CDbConnection& connection, Lock lock = Lock::Deferred);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    void commit();

private:
    CDbConnection& m_connection;
    bool m_open = true;
};
