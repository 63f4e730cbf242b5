#pragma once

#include <string>

struct sqlite3;

namespace vj
{

/** One SQL transaction on a connection, for the lifetime of the object.

    "BEGIN TRANSACTION" runs in the constructor ("BEGIN IMMEDIATE TRANSACTION" for a change, which
    takes the file's write lock at once, waiting for other processes' transactions, instead of
    failing when it first writes after reading); `commit` ends it with "END TRANSACTION". A
    transaction that was not committed, or whose commit failed, is rolled back when the object goes,
    so a failed change leaves the database as it was. The begin, end and rollback statements run
    under one critical section shared by every connection of the process; the statements between them
    do not. Transactions are never nested.
*/
class ScopedTransaction
{
public:
    explicit ScopedTransaction(sqlite3* connection, bool immediate = false);
    ~ScopedTransaction();

    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    /** True while the transaction has begun and is neither committed nor rolled back. */
    bool isActive() const { return active; }

    /** Ends the transaction; on failure rolls it back. Returns true when the changes are stored. */
    bool commit();

    /** SQLite's result code and message of the begin or commit that failed (the rollback that
        follows does not replace them). */
    int getFailureCode() const { return failureCode; }
    const std::string& getFailureMessage() const { return failureMessage; }

private:
    bool execute_(const char* sql);
    void rollback_();

    sqlite3* connection;
    bool active = false;
    int failureCode = 0;
    std::string failureMessage;
};

} // namespace vj
