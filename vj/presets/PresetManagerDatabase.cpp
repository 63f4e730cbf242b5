// Creating, opening, repairing and closing the database, and reading it into the cache.

#include "vj/presets/PresetManager.h"
#include "vj/presets/ScopedStatement.h"
#include "vj/presets/ScopedTransaction.h"

#include "vj/core/base/Identifiers.h"

#include <sqlite3.h>

namespace vj
{

namespace
{
constexpr int kBusyTimeoutMs = 2000;

bool executeFixed(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
} // namespace

bool PresetManager::createDatabase(const juce::File& file)
{
    static const char* const schema[] = {
        "PRAGMA foreign_keys = 1",
        "PRAGMA user_version = 0",
        "CREATE TABLE banks(bankid INTEGER PRIMARY KEY,bankindex INTEGER NOT NULL,name VARCHAR(255) NOT "
        "NULL,created_with_version_code INTEGER NOT NULL,allow_condition TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE presetcontents(contentid INTEGER PRIMARY KEY,content BLOB NOT NULL)",
        "CREATE TABLE presets(presetid INTEGER PRIMARY KEY,bankid INTEGER NOT NULL,presetindex INTEGER NOT "
        "NULL,name VARCHAR(255) NOT NULL,flag INTEGER DEFAULT 0,contentid INTEGER,FOREIGN KEY(bankid) "
        "REFERENCES banks(bankid) DEFERRABLE INITIALLY DEFERRED,FOREIGN KEY(contentid) REFERENCES "
        "presetcontents(contentid) DEFERRABLE INITIALLY DEFERRED)",
    };

    const bool existedBefore = file.exists();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;

    for (const char* statement : schema)
        ok = ok && executeFixed(db, statement);

    sqlite3_close(db);

    // A half-made file of our own would later read as a broken user database.
    if (!ok && !existedBefore)
        file.deleteFile();

    return ok;
}

bool PresetManager::open(bool shouldBeWritable)
{
    const juce::ScopedWriteLock sl(lock);
    close(false);

    if (!openSteps_(shouldBeWritable))
    {
        close(false);
        return false;
    }

    succeed_();
    announce_(PresetActions::databaseOpened);
    listeners.call([](Listener& l) { l.databaseOpened(); });
    return true;
}

bool PresetManager::openSteps_(bool shouldBeWritable)
{
    const int flags =
        (shouldBeWritable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_FULLMUTEX;
    const int openResult =
        sqlite3_open_v2(databaseFile.getFullPathName().toRawUTF8(), &connection, flags, nullptr);

    if (openResult != SQLITE_OK)
        return fail_("Unable to open the preset database " + databaseFile.getFullPathName().quoted());

    writable = shouldBeWritable;
    cachedUserVersion = -1;

    // Plug-ins in other processes may be writing the same file: wait for their transactions a while
    // instead of failing at once.
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);

    if (getUserVersion() < 0)
        return fail_("Unable to read the preset database " + databaseFile.getFullPathName().quoted());

    // Checked before anything is written, so a file that is no preset database is left as it was.
    static const char* const keyColumns[][2] = {
        {"banks", "bankid"}, {"presets", "presetid"}, {"presetcontents", "contentid"}};
    for (const auto& [table, key] : keyColumns)
        if (!hasColumn(connection, table, key))
            return fail_("The preset database has no table " + juce::String(table).quoted(), false);

    if (writable)
    {
        if (databaseFile.existsAsFile() && !databaseFile.hasWriteAccess())
            return fail_(
                "The preset database " + databaseFile.getFullPathName().quoted() + " is not writable", false);

        // Rewriting the user version is the test that the file can really be written.
        const int version = readUserVersion();
        if (version < 0 || !setUserVersion(version))
            return fail_("Unable to write the preset database " + databaseFile.getFullPathName().quoted());
    }

    if (!upgradeSchema_())
        return false;

    if (presetsPerBank > 0 && !repairFixedSizeBanks_())
        return false;

    if (!executeFixed(connection, "PRAGMA foreign_keys = 1"))
        return fail_("Unable to switch the foreign keys on");

    Cache fresh;
    if (!readCache_(fresh))
        return false;

    installCache_(std::move(fresh));
    return true;
}

bool PresetManager::upgradeSchema_()
{
    const bool hasVersionCode = hasColumn(connection, "banks", "created_with_version_code");
    const bool hasAllowCondition = hasColumn(connection, "banks", "allow_condition");

    if (hasVersionCode && hasAllowCondition)
        return true;

    if (!writable)
        return fail_("The preset database needs an upgrade but is open read-only", false);

    if (!hasVersionCode &&
        !executeFixed(connection, "ALTER TABLE banks ADD COLUMN created_with_version_code INTEGER NOT NULL "
                                  "DEFAULT '65537'"))
        return fail_("Unable to upgrade the banks table");

    if (!hasAllowCondition &&
        !executeFixed(connection, "ALTER TABLE banks ADD COLUMN allow_condition TEXT NOT NULL DEFAULT ''"))
        return fail_("Unable to upgrade the banks table");

    return true;
}

bool PresetManager::repairFixedSizeBanks_()
{
    std::vector<juce::int64> bankIds;
    {
        _ScopedStatement banks(connection, "SELECT bankid FROM banks");
        while (banks.step())
            bankIds.push_back(banks.getInt64(0));
        if (banks.failed())
            return fail_("Unable to read the banks");
    }

    std::vector<juce::int64> badRows;
    std::vector<std::pair<juce::int64, int>> missingSlots;

    for (const auto bankId : bankIds)
    {
        _ScopedStatement rows(connection,
                              "SELECT presetid, presetindex, contentid FROM presets WHERE bankid = ?1");
        rows.bindInt64(1, bankId);
        std::vector<bool> seen((size_t)presetsPerBank, false);

        while (rows.step())
        {
            const auto index = rows.getInt64(1);
            if (index < 0 || index >= presetsPerBank || seen[(size_t)index])
                badRows.push_back(rows.getInt64(0));
            else
                seen[(size_t)index] = true;
        }
        if (rows.failed())
            return fail_("Unable to read the presets");

        for (int index = 0; index < presetsPerBank; ++index)
            if (!seen[(size_t)index])
                missingSlots.emplace_back(bankId, index);
    }

    if (badRows.empty() && missingSlots.empty())
        return true;

    if (!writable)
        return fail_("The preset database has misplaced or missing slots and is open read-only", false);

    // One transaction, so a failed repair leaves every row where it was.
    _ScopedTransaction transaction(connection);
    bool ok = transaction.isActive();
    for (const auto& [bankId, index] : missingSlots)
        ok = ok && insertPresetRow(bankId, index, {}, 0, 0) != 0;
    for (const auto presetId : badRows)
        ok = ok && deletePresetRow(presetId);

    if (!ok || !transaction.commit())
        return fail_("Unable to repair the banks");

    return true;
}

void PresetManager::close(bool notify)
{
    const juce::ScopedWriteLock sl(lock);
    writable = false;

    if (connection == nullptr)
        return;

    sqlite3_close(connection);
    connection = nullptr;

    if (notify)
    {
        announce_(PresetActions::databaseClosed);
        listeners.call([](Listener& l) { l.databaseClosed(); });
    }
}

bool PresetManager::reloadCache()
{
    const juce::ScopedWriteLock sl(lock);
    if (connection == nullptr)
        return false;

    Cache fresh;
    if (!readCache_(fresh))
        return false;

    installCache_(std::move(fresh));
    return true;
}

bool PresetManager::reloadIfChangedElsewhere()
{
    const juce::ScopedWriteLock sl(lock);
    if (connection == nullptr || readDataVersion_() == cacheDataVersion)
        return false;

    Cache fresh;
    if (!readCache_(fresh))
        return false;
    installCache_(std::move(fresh));
    return true;
}

juce::int64 PresetManager::readDataVersion_() const
{
    _ScopedStatement statement(connection, "PRAGMA data_version");
    return statement.step() ? statement.getInt64(0) : -1;
}

bool PresetManager::readCache_(Cache& fresh)
{
    // Inside a change the reading sees its uncommitted rows; otherwise a read transaction makes the
    // bank count and the bank rows one snapshot, even while another process writes the file.
    std::optional<_ScopedTransaction> readTransaction;
    if (sqlite3_get_autocommit(connection) != 0)
    {
        readTransaction.emplace(connection);
        if (!readTransaction->isActive())
            return fail_("Unable to read the preset database");
    }

    juce::int64 numBanks = 0;
    {
        _ScopedStatement count(connection, "SELECT COUNT(1) FROM banks");
        if (!count.step())
            return fail_("Unable to count the banks");
        numBanks = count.getInt64(0);
    }
    // Read under the transaction's lock, so no other connection commits between it and the rows.
    fresh.dataVersion = readDataVersion_();
    fresh.bankIdByIndex.assign((size_t)numBanks, 0);

    std::vector<std::pair<juce::int64, int>> renumbering;
    {
        _ScopedStatement banks(connection, "SELECT bankid, bankindex, name, created_with_version_code, "
                                           "allow_condition FROM banks ORDER BY bankindex, bankid");
        int position = 0;
        while (banks.step())
        {
            if (position >= numBanks)
                return fail_("The banks changed while they were read", false);

            const auto bankId = banks.getInt64(0);
            if (banks.getInt64(1) != position && writable)
                renumbering.emplace_back(bankId, position);

            BankRecord record;
            record.name = banks.getText(2);
            record.createdWithVersionCode = banks.getInt(3);
            record.allowCondition = banks.getText(4);

            juce::int64 numSlots = presetsPerBank;
            if (presetsPerBank <= 0)
            {
                _ScopedStatement count(connection, "SELECT COUNT(1) FROM presets WHERE bankid = ?1");
                count.bindInt64(1, bankId);
                if (!count.step())
                    return fail_("Unable to count the presets of a bank");
                numSlots = count.getInt64(0);
            }
            record.presetIds.assign((size_t)numSlots, 0);

            fresh.bankRecords[bankId] = std::move(record);
            fresh.bankIdByIndex[(size_t)position++] = bankId;
        }
        if (banks.failed())
            return fail_("Unable to read the banks");
        if (position != numBanks)
            return fail_("The banks changed while they were read", false);
    }

    std::sort(renumbering.begin(), renumbering.end());
    for (const auto& [bankId, position] : renumbering)
        if (!setBankIndexRow(bankId, position))
            return fail_("Unable to renumber the banks");

    {
        _ScopedStatement presets(connection,
                                 "SELECT presetid, bankid, presetindex, name, contentid, flag FROM presets");
        while (presets.step())
        {
            const auto bank = fresh.bankRecords.find(presets.getInt64(1));
            if (bank == fresh.bankRecords.end())
                continue; // a row of no bank belongs to no slot

            auto& slots = bank->second.presetIds;
            const auto presetId = presets.getInt64(0);
            const auto index = presets.getInt64(2);

            // A row outside its bank's slots is left where it is and not placed; a later row for
            // an index replaces the earlier one. Slots no row names stay 0 and read as no slot.
            if (index < 0 || index >= (juce::int64)slots.size() || presetId == 0)
                continue;

            PresetRecord record;
            record.contentId = presets.isNull(4) ? 0 : juce::jmax((juce::int64)0, presets.getInt64(4));
            if (record.contentId != 0)
            {
                record.name = presets.getText(3);
                record.flag = presets.getInt(5);
            }

            slots[(size_t)index] = presetId;
            fresh.presetRecords[presetId] = std::move(record);
        }
        if (presets.failed())
            return fail_("Unable to read the presets");
    }

    if (readTransaction.has_value() && !readTransaction->commit())
        return fail_("Unable to read the preset database");

    return true;
}

void PresetManager::installCache_(Cache&& fresh)
{
    cacheDataVersion = fresh.dataVersion;
    bankRecords = std::move(fresh.bankRecords);
    presetRecords = std::move(fresh.presetRecords);
    bankIdByIndex = std::move(fresh.bankIdByIndex);
    updateBanksAvailability();
}

bool PresetManager::change_(const char* what, const std::function<bool()>& writeRows)
{
    claimFailed = false;
    Cache fresh;
    {
        _ScopedTransaction transaction(connection);
        if (!transaction.isActive())
            return fail_(juce::String("Unable to begin a transaction to ") + what);

        if (!writeRows())
        {
            if (!claimFailed)
                return fail_(juce::String("Unable to ") + what);
        }
        else
        {
            if (!readCache_(fresh))
                return false;
            if (!transaction.commit())
                return fail_(juce::String("Unable to store the change to ") + what);
            installCache_(std::move(fresh));
            succeed_();
            return true;
        }
    }

    // The rows are not what the cache says: another process changed the file. Nothing was
    // written; the cache is read again so the caller sees the database as it is.
    claimFailed = false;
    if (readCache_(fresh))
        installCache_(std::move(fresh));
    return fail_(juce::String("Unable to ") + what + ": another program changed the preset database", false);
}

bool PresetManager::claimSlotRow_(const Slot& slot)
{
    _ScopedStatement statement(connection,
                               "UPDATE presets SET presetid = presetid WHERE presetid = ?1 "
                               "AND bankid = ?2 AND presetindex = ?3 AND MAX(IFNULL(contentid, 0), 0) = ?4");
    const bool ran = statement.bindInt64(1, slot.presetId) && statement.bindInt64(2, slot.bankId) &&
                     statement.bindInt64(3, slot.index) && statement.bindInt64(4, slot.record->contentId) &&
                     statement.execute();
    if (ran && sqlite3_changes(connection) == 1)
        return true;
    claimFailed = claimFailed || ran;
    return false;
}

bool PresetManager::claimBankRow_(juce::int64 bankId, int position)
{
    _ScopedStatement statement(connection,
                               "UPDATE banks SET bankid = bankid WHERE bankid = ?1 AND bankindex = ?2");
    const bool ran =
        statement.bindInt64(1, bankId) && statement.bindInt64(2, position) && statement.execute();
    if (ran && sqlite3_changes(connection) == 1)
        return true;
    claimFailed = claimFailed || ran;
    return false;
}

bool PresetManager::fail_(const juce::String& what, bool reportedBySqlite)
{
    lastErrorCode = SQLITE_OK;
    lastError = what;

    if (reportedBySqlite && connection != nullptr)
    {
        lastErrorCode = sqlite3_errcode(connection) & 0xff;
        if (lastErrorCode != SQLITE_OK)
            lastError << " (" << sqlite3_errmsg(connection) << ")";
    }
    return false;
}

void PresetManager::succeed_()
{
    lastError.clear();
    lastErrorCode = SQLITE_OK;
}

juce::String PresetManager::getLastError() const
{
    const juce::ScopedReadLock sl(lock);
    return lastError;
}

bool PresetManager::isDatabaseDamaged() const
{
    const juce::ScopedReadLock sl(lock);
    return lastErrorCode == SQLITE_CORRUPT || lastErrorCode == SQLITE_NOTADB;
}

bool PresetManager::hasColumn(sqlite3* db, const char* table, const char* column)
{
    _ScopedStatement statement(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    statement.bindText(1, table);
    statement.bindText(2, column);
    return statement.step();
}

int PresetManager::getUserVersion()
{
    const juce::ScopedReadLock sl(lock);
    if (connection == nullptr)
        return -1;

    if (cachedUserVersion < 0)
        cachedUserVersion = readUserVersion();
    return cachedUserVersion;
}

int PresetManager::readUserVersion()
{
    const juce::ScopedReadLock sl(lock);
    _ScopedStatement statement(connection, "PRAGMA user_version;");

    int version = -1;
    while (statement.step())
        version = statement.getInt(0);
    return statement.failed() ? -1 : version;
}

bool PresetManager::setUserVersion(int version)
{
    const juce::ScopedWriteLock sl(lock);
    if (connection == nullptr)
        return false;

    // A pragma takes no bound parameter; the text is made from an integer only.
    const auto sql = "PRAGMA user_version = " + juce::String(version);
    return executeFixed(connection, sql.toRawUTF8());
}

bool PresetManager::copyDatabaseTo(const juce::File& file)
{
    const juce::ScopedReadLock sl(lock);
    if (connection == nullptr || file == databaseFile)
        return false;

    sqlite3* destination = nullptr;
    int result = sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &destination,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK)
    {
        if (auto* backup = sqlite3_backup_init(destination, "main", connection, "main"))
        {
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        result = sqlite3_errcode(destination);
    }

    sqlite3_close(destination);
    return result == SQLITE_OK;
}

} // namespace vj
