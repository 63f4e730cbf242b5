#pragma once

struct sqlite3;

namespace vj
{

/** One SQL transaction on a connection, for the lifetime of the object.

    "BEGIN TRANSACTION" runs in the constructor; `commit` ends it with "END TRANSACTION". A
    transaction that was not committed, or whose commit failed, is rolled back when the object goes,
    so a failed change leaves the database as it was. The begin, end and rollback statements run
    under one critical section shared by every connection of the process; the statements between them
    do not. Transactions are never nested.
*/
class _ScopedTransaction
{
public:
    explicit _ScopedTransaction(sqlite3* connection);
    ~_ScopedTransaction();

    _ScopedTransaction(const _ScopedTransaction&) = delete;
    _ScopedTransaction& operator=(const _ScopedTransaction&) = delete;

    /** True while the transaction has begun and is neither committed nor rolled back. */
    bool isActive() const { return active; }

    /** Ends the transaction; on failure rolls it back. Returns true when the changes are stored. */
    bool commit();

private:
    bool execute_(const char* sql);
    void rollback_();

    sqlite3* connection;
    bool active = false;
};

} // namespace vj
