/*
 * Begins a transaction in the constructor and ends it by `commit` or, failing that, by a rollback
 * in the destructor. The `active` flag decides: a successful begin sets it and commit or rollback
 * clears it, so no transaction is ended twice.
 */
#include "vj/presets/ScopedTransaction.h"

#include <juce_core/juce_core.h>
#include <sqlite3.h>

namespace vj
{

namespace
{
juce::CriticalSection& transactionSection()
{
    static juce::CriticalSection section;
    return section;
}
} // namespace

ScopedTransaction::ScopedTransaction(sqlite3* connectionToUse, bool immediate) : connection(connectionToUse)
{
    if (connection != nullptr)
        active = execute_(immediate ? "BEGIN IMMEDIATE TRANSACTION" : "BEGIN TRANSACTION");
}

ScopedTransaction::~ScopedTransaction()
{
    if (active)
        rollback_();
}

bool ScopedTransaction::commit()
{
    if (!active)
        return false;

    if (execute_("END TRANSACTION"))
    {
        active = false;
        return true;
    }

    // A failed end, for instance on a busy file, can leave the transaction open.
    rollback_();
    return false;
}

bool ScopedTransaction::execute_(const char* sql)
{
    const juce::ScopedLock sl(transactionSection());
    if (sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;

    failureCode = sqlite3_extended_errcode(connection);
    // The message is copied at once, because SQLite may overwrite its buffer on the next call on
    // this connection.
    failureMessage = sqlite3_errmsg(connection);
    return false;
}

void ScopedTransaction::rollback_()
{
    active = false;

    // SQLite may already have rolled back by itself (after an I/O error or a full disk).
    if (sqlite3_get_autocommit(connection) == 0)
    {
        const juce::ScopedLock sl(transactionSection());
        sqlite3_exec(connection, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
    }
}

} // namespace vj
