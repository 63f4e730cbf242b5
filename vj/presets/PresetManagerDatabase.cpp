// Creating, opening, repairing and closing the database, and reading it into the cache.

#include "vj/presets/PresetDatabaseConnection.h"
#include "vj/presets/PresetManager.h"
#include "vj/presets/ScopedStatement.h"
#include "vj/presets/ScopedTransaction.h"

#include "vj/core/base/Identifiers.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace vj
{

namespace
{
bool executeFixed(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool hasColumn(sqlite3* connection, const char* table, const char* column)
{
    ScopedStatement statement(connection, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    statement.bindText(1, table);
    statement.bindText(2, column);
    return statement.step();
}

// Ids are AUTOINCREMENT, so a deleted bank, slot or content never lends its id to a new one: a row
// named by another process's out-of-date cache is either the row it saw or gone.
const char* const kBanksTable =
    "CREATE TABLE banks(bankid INTEGER PRIMARY KEY AUTOINCREMENT,bankindex INTEGER NOT NULL,name "
    "VARCHAR(255) NOT NULL,created_with_version_code INTEGER NOT NULL,allow_condition TEXT NOT NULL "
    "DEFAULT '')";
const char* const kContentsTable =
    "CREATE TABLE presetcontents(contentid INTEGER PRIMARY KEY AUTOINCREMENT,content BLOB NOT NULL)";
const char* const kPresetsTable =
    "CREATE TABLE presets(presetid INTEGER PRIMARY KEY AUTOINCREMENT,bankid INTEGER NOT NULL,presetindex "
    "INTEGER NOT NULL,name VARCHAR(255) NOT NULL,flag INTEGER DEFAULT 0,contentid INTEGER,FOREIGN "
    "KEY(bankid) REFERENCES banks(bankid) DEFERRABLE INITIALLY DEFERRED,FOREIGN KEY(contentid) REFERENCES "
    "presetcontents(contentid) DEFERRABLE INITIALLY DEFERRED)";

struct TableRebuild
{
    const char* name;
    const char* create;
    const char* columns;
};

const TableRebuild kTables[] = {
    {"banks", kBanksTable, "bankid, bankindex, name, created_with_version_code, allow_condition"},
    {"presetcontents", kContentsTable, "contentid, content"},
    {"presets", kPresetsTable, "presetid, bankid, presetindex, name, flag, contentid"},
};

bool isDamage(int resultCode)
{
    return (resultCode & 0xff) == SQLITE_CORRUPT || (resultCode & 0xff) == SQLITE_NOTADB;
}

bool isLock(int resultCode)
{
    return (resultCode & 0xff) == SQLITE_BUSY || (resultCode & 0xff) == SQLITE_LOCKED;
}
} // namespace

bool PresetManager::createDatabase(const juce::File& file)
{
    const char* const schema[] = {"PRAGMA foreign_keys = 1", "PRAGMA user_version = 0", kBanksTable,
                                  kContentsTable, kPresetsTable};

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

bool PresetManager::isIntactDatabase(const juce::File& file)
{
    sqlite3* db = nullptr;
    bool intact =
        sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (intact)
    {
        ScopedStatement check(db, "PRAGMA integrity_check");
        intact = check.step() && check.getText(0) == "ok" && !check.step() && !check.failed();
    }
    sqlite3_close(db);
    return intact;
}

bool PresetManager::open(bool shouldBeWritable, int lockWaitMs)
{
    const juce::ScopedWriteLock sl(lock);
    close(false);
    damageFoundByRead = false;

    if (!openSteps_(shouldBeWritable, lockWaitMs))
    {
        close(false);
        return false;
    }

    succeed_();
    announce_(PresetActions::databaseOpened);
    listeners.call([](Listener& l) { l.databaseOpened(); });
    return true;
}

bool PresetManager::openSteps_(bool shouldBeWritable, int lockWaitMs)
{
    const int flags =
        (shouldBeWritable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_FULLMUTEX;
    sqlite3* handle = nullptr;
    const int openResult =
        sqlite3_open_v2(databaseFile.getFullPathName().toRawUTF8(), &handle, flags, nullptr);
    // Owned even when the opening failed: the handle tells why until it is closed.
    if (handle != nullptr)
        connection = std::make_unique<PresetDatabaseConnection>(handle);

    if (openResult != SQLITE_OK)
        return fail_("Unable to open the preset database " + databaseFile.getFullPathName().quoted());

    writable = shouldBeWritable;
    cachedUserVersion = -1;
    openedIdentity = identityOf_(databaseFile);

    sqlite3_busy_timeout(*connection, juce::jmax(0, lockWaitMs));

    if (getUserVersion() < 0)
        return fail_("Unable to read the preset database " + databaseFile.getFullPathName().quoted());

    // Checked before anything is written, so a file that is no preset database is left as it was.
    static const char* const keyColumns[][2] = {
        {"banks", "bankid"}, {"presets", "presetid"}, {"presetcontents", "contentid"}};
    for (const auto& [table, key] : keyColumns)
        if (!hasColumn(*connection, table, key))
            return fail_("The preset database has no table " + juce::String(table).quoted(), false);

    // SQLite opens a file it may not write (permissions, read-only media) read-only. Nothing is
    // written to find out, so another process's transaction cannot make the opening fail.
    if (writable && ((databaseFile.existsAsFile() && !databaseFile.hasWriteAccess()) ||
                     sqlite3_db_readonly(*connection, "main") != 0))
    {
        fail_("The preset database " + databaseFile.getFullPathName().quoted() + " is not writable", false);
        lastErrorCode = SQLITE_READONLY;
        return false;
    }

    if (!upgradeSchema_())
        return false;

    if (presetsPerBank > 0 && !repairFixedSizeBanks_())
        return false;

    if (!executeFixed(*connection, "PRAGMA foreign_keys = 1"))
        return fail_("Unable to switch the foreign keys on");

    if (!rereadCache_())
        return false;

    // Plug-ins in other processes may be writing the same file: a change waits for their
    // transactions a while instead of failing at once.
    sqlite3_busy_timeout(*connection, kLockWaitMs);
    return true;
}

std::optional<PresetManager::FileIdentity> PresetManager::identityOf_(const juce::File& file)
{
    struct stat status;
    if (::stat(file.getFullPathName().toRawUTF8(), &status) != 0)
        return std::nullopt;
    return FileIdentity{(juce::uint64)status.st_dev, (juce::uint64)status.st_ino};
}

bool PresetManager::isFileReplaced_() const
{
    return connection != nullptr && !(identityOf_(databaseFile) == openedIdentity);
}

bool PresetManager::reopenReplacedFile_(const juce::String& what)
{
    // The connection still reads and writes the file that was opened, which no longer is the
    // database at this path: nothing more goes into it.
    const bool wasWritable = writable;
    close(true);

    const auto problem = what + ": the preset database " + databaseFile.getFullPathName().quoted();
    if (!databaseFile.existsAsFile())
        return fail_(problem + " was deleted or moved while it was open", false);

    if (!open(wasWritable))
    {
        const auto reason = lastError;
        const auto code = lastErrorCode;
        fail_(problem + " was replaced while it was open and the new file cannot be opened (" + reason + ")",
              false);
        lastErrorCode = code;
        return false;
    }
    return fail_(problem + " was replaced while it was open; the new file has been read", false);
}

bool PresetManager::upgradeSchema_()
{
    const bool hasVersionCode = hasColumn(*connection, "banks", "created_with_version_code");
    const bool hasAllowCondition = hasColumn(*connection, "banks", "allow_condition");

    if (hasVersionCode && hasAllowCondition && (!writable || hasLastingIds_()))
        return true;

    if (!writable)
        return fail_("The preset database needs an upgrade but is open read-only", false);

    if (!hasVersionCode &&
        !executeFixed(*connection, "ALTER TABLE banks ADD COLUMN created_with_version_code INTEGER NOT NULL "
                                   "DEFAULT '65537'"))
        return fail_("Unable to upgrade the banks table");

    if (!hasAllowCondition &&
        !executeFixed(*connection, "ALTER TABLE banks ADD COLUMN allow_condition TEXT NOT NULL DEFAULT ''"))
        return fail_("Unable to upgrade the banks table");

    return upgradeToLastingIds_();
}

bool PresetManager::hasLastingIds_()
{
    for (const auto& table : kTables)
    {
        ScopedStatement statement(*connection,
                                  "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
        statement.bindText(1, table.name);
        if (!statement.step() || !statement.getText(0).containsIgnoreCase("AUTOINCREMENT"))
            return false;
    }
    return true;
}

bool PresetManager::upgradeToLastingIds_()
{
    // Older files reuse the highest deleted id. Each table is copied into one created with
    // AUTOINCREMENT; the columns, rows and ids stay as they are, so older versions still read it.
    // The foreign keys stay off while the tables are swapped (they are switched on after opening).
    if (!executeFixed(*connection, "PRAGMA foreign_keys = 0"))
        return fail_("Unable to upgrade the preset database");

    ScopedTransaction transaction(*connection, true);
    if (!transaction.isActive())
        return fail_("Unable to upgrade the preset database", transaction);

    // Another process may have upgraded the file since the test above.
    if (hasLastingIds_())
        return transaction.commit() || fail_("Unable to upgrade the preset database", transaction);

    for (const auto& table : kTables)
    {
        const juce::String name(table.name), columns(table.columns);
        const auto create = juce::String(table.create).replaceFirstOccurrenceOf(name + "(", name + "_new(");
        const juce::String steps[] = {
            create,
            "INSERT INTO " + name + "_new (" + columns + ") SELECT " + columns + " FROM " + name,
            "DROP TABLE " + name,
            "ALTER TABLE " + name + "_new RENAME TO " + name,
        };
        for (const auto& step : steps)
            if (!executeFixed(*connection, step.toRawUTF8()))
                return fail_("Unable to upgrade the preset database");
    }

    return transaction.commit() || fail_("Unable to upgrade the preset database", transaction);
}

bool PresetManager::repairFixedSizeBanks_()
{
    std::vector<juce::int64> bankIds;
    {
        ScopedStatement banks(*connection, "SELECT bankid FROM banks");
        while (banks.step())
            bankIds.push_back(banks.getInt64(0));
        if (banks.failed())
            return fail_("Unable to read the banks");
    }

    std::vector<juce::int64> badRows;
    std::vector<std::pair<juce::int64, int>> missingSlots;

    for (const auto bankId : bankIds)
    {
        ScopedStatement rows(*connection,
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
    ScopedTransaction transaction(*connection, true);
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

    connection.reset();
    openedIdentity.reset();

    if (notify)
    {
        announce_(PresetActions::databaseClosed);
        listeners.call([](Listener& l) { l.databaseClosed(); });
    }
}

bool PresetManager::reloadCache()
{
    const juce::ScopedWriteLock sl(lock);
    return connection != nullptr && rereadCache_();
}

bool PresetManager::reloadIfChangedElsewhere()
{
    const juce::ScopedWriteLock sl(lock);
    if (isFileReplaced_())
    {
        reopenReplacedFile_("The presets were read again");
        return true;
    }

    return connection != nullptr && readDataVersion_() != cache.dataVersion && rereadCache_();
}

juce::int64 PresetManager::readDataVersion_() const
{
    ScopedStatement statement(*connection, "PRAGMA data_version");
    return statement.step() ? statement.getInt64(0) : -1;
}

bool PresetManager::readCache_(Cache& fresh)
{
    // Inside a change the reading sees its uncommitted rows; otherwise a read transaction makes the
    // bank count and the bank rows one snapshot, even while another process writes the file.
    std::optional<ScopedTransaction> readTransaction;
    if (sqlite3_get_autocommit(*connection) != 0)
    {
        readTransaction.emplace(*connection);
        if (!readTransaction->isActive())
            return fail_("Unable to read the preset database");
    }

    juce::int64 numBanks = 0;
    {
        ScopedStatement count(*connection, "SELECT COUNT(1) FROM banks");
        if (!count.step())
            return fail_("Unable to count the banks");
        numBanks = count.getInt64(0);
    }
    // Read under the transaction's lock, so no other connection commits between it and the rows.
    fresh.dataVersion = readDataVersion_();
    fresh.bankIdByIndex.assign((size_t)numBanks, 0);

    std::vector<std::pair<juce::int64, int>> renumbering;
    {
        ScopedStatement banks(*connection, "SELECT bankid, bankindex, name, created_with_version_code, "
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

            if (presetsPerBank > 0)
                record.presetIds.assign((size_t)presetsPerBank, 0);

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

    std::vector<std::pair<juce::int64, int>> slotRenumbering;
    {
        ScopedStatement presets(*connection, "SELECT presetid, bankid, presetindex, name, contentid, flag, "
                                             "typeof(presetindex) = 'integer' FROM presets ORDER BY bankid, "
                                             "presetindex, presetid");
        while (presets.step())
        {
            const auto bank = fresh.bankRecords.find(presets.getInt64(1));
            if (bank == fresh.bankRecords.end())
                continue; // a row of no bank belongs to no slot

            auto& slots = bank->second.presetIds;
            const auto presetId = presets.getInt64(0);
            const auto index = presets.getInt64(2);
            if (presetId == 0)
                continue;

            if (presetsPerBank > 0)
            {
                // The repair made the slots of a fixed-size bank exactly 0 to presetsPerBank-1.
                if (index < 0 || index >= (juce::int64)slots.size())
                    continue;
                slots[(size_t)index] = presetId;
            }
            else
            {
                // A variable-size bank holds every row it owns, in the order of the stored indices:
                // a gap or a duplicate (a change made elsewhere) never hides a row. The stored indices
                // are written back dense when the database is writable.
                if ((index != (juce::int64)slots.size() || presets.getInt(6) == 0) && writable)
                    slotRenumbering.emplace_back(presetId, (int)slots.size());
                slots.push_back(presetId);
            }

            PresetRecord record;
            record.contentId = presets.isNull(4) ? 0 : juce::jmax((juce::int64)0, presets.getInt64(4));
            if (record.contentId != 0)
            {
                record.name = presets.getText(3);
                record.flag = presets.getInt(5);
            }
            fresh.presetRecords[presetId] = std::move(record);
        }
        if (presets.failed())
            return fail_("Unable to read the presets");
    }

    for (const auto& [presetId, index] : slotRenumbering)
        if (!setPresetIndexRow(presetId, index))
            return fail_("Unable to renumber the presets");

    if (readTransaction.has_value() && !readTransaction->commit())
        return fail_("Unable to read the preset database");

    return true;
}

void PresetManager::installCache_(Cache&& fresh)
{
    cache = std::move(fresh);
    updateBanksAvailability();
}

bool PresetManager::rereadCache_()
{
    Cache fresh;
    if (!readCache_(fresh))
        return false;

    installCache_(std::move(fresh));
    return true;
}

bool PresetManager::change_(const char* what, const std::function<Writes()>& writeRows)
{
    // A read found the file damaged: nothing more is written into it.
    if (damageFoundByRead)
    {
        fail_(juce::String("Unable to ") + what + ": the preset database is damaged", false);
        lastErrorCode = SQLITE_CORRUPT;
        closeDamaged_();
        return false;
    }

    if (isFileReplaced_())
        return reopenReplacedFile_(juce::String("Unable to ") + what);

    const bool changed = changeSteps_(what, writeRows);
    if (!changed && isDatabaseDamaged())
        closeDamaged_();
    return changed;
}

bool PresetManager::changeSteps_(const char* what, const std::function<Writes()>& writeRows)
{
    {
        ScopedTransaction transaction(*connection, true);
        if (!transaction.isActive())
            return fail_(juce::String("Unable to begin a transaction to ") + what, transaction);

        const auto writes = writeRows();
        if (writes == Writes::failed)
            return fail_(juce::String("Unable to ") + what);

        if (writes == Writes::done)
        {
            Cache fresh;
            if (!readCache_(fresh))
                return false;
            if (!transaction.commit())
                return fail_(juce::String("Unable to store the change to ") + what, transaction);
            installCache_(std::move(fresh));
            succeed_();
            return true;
        }
    }

    // The rows are not what the cache says: another process changed the file. Nothing was
    // written; the cache is read again so the caller sees the database as it is.
    rereadCache_();
    return fail_(juce::String("Unable to ") + what + ": another program changed the preset database", false);
}

void PresetManager::closeDamaged_()
{
    // Kept across the closing: the damage is what the problem report acts on.
    const auto error = lastError;
    const auto code = lastErrorCode;
    close(true);
    lastError = error;
    lastErrorCode = code;
}

PresetManager::Writes PresetManager::claimSlotRow_(const Slot& slot)
{
    // The whole row the cache saw: ids are never reused, and the content id, name and flag tell
    // a row another process overwrote, renamed or flagged since.
    ScopedStatement statement(
        *connection, "SELECT bankid, presetindex, contentid, name, flag FROM presets WHERE presetid = ?1");
    if (!statement.bindInt64(1, slot.presetId))
        return Writes::failed;

    if (!statement.step())
        return statement.failed() ? Writes::failed : Writes::conflict;

    const auto contentId = statement.isNull(2) ? 0 : juce::jmax((juce::int64)0, statement.getInt64(2));
    const bool same = statement.getInt64(0) == slot.bankId && statement.getInt64(1) == slot.index &&
                      contentId == slot.record->contentId &&
                      (contentId == 0 || (statement.getText(3) == slot.record->name &&
                                          statement.getInt(4) == slot.record->flag));
    return same ? Writes::done : Writes::conflict;
}

PresetManager::Writes PresetManager::claimBankRow_(juce::int64 bankId, int position, bool withAllSlots)
{
    const auto found = cache.bankRecords.find(bankId);
    if (found == cache.bankRecords.end())
        return Writes::failed;
    const auto& record = found->second;

    ScopedStatement statement(*connection,
                              "SELECT bankindex, name, created_with_version_code, allow_condition, "
                              "(SELECT COUNT(1) FROM presets WHERE bankid = ?1) FROM banks "
                              "WHERE bankid = ?1");
    if (!statement.bindInt64(1, bankId))
        return Writes::failed;

    if (!statement.step())
        return statement.failed() ? Writes::failed : Writes::conflict;

    // With all slots, the bank must also hold no row the cache has not seen (one another process
    // added), since the change positions or removes them all.
    const bool same = statement.getInt64(0) == position && statement.getText(1) == record.name &&
                      statement.getInt(2) == record.createdWithVersionCode &&
                      statement.getText(3) == record.allowCondition &&
                      (!withAllSlots || statement.getInt64(4) == (juce::int64)record.presetIds.size());
    return same ? Writes::done : Writes::conflict;
}

bool PresetManager::fail_(const juce::String& what, bool reportedBySqlite)
{
    lastErrorCode = SQLITE_OK;
    lastError = what;

    if (reportedBySqlite && connection != nullptr)
    {
        lastErrorCode = sqlite3_errcode(*connection) & 0xff;
        if (lastErrorCode != SQLITE_OK)
            lastError << " (" << sqlite3_errmsg(*connection) << ")";
    }
    return false;
}

bool PresetManager::fail_(const juce::String& what, const ScopedTransaction& transaction)
{
    if (transaction.getFailureCode() == SQLITE_OK)
        return fail_(what);

    lastErrorCode = transaction.getFailureCode() & 0xff;
    lastError = what + " (" + juce::String::fromUTF8(transaction.getFailureMessage().c_str()) + ")";
    return false;
}

void PresetManager::succeed_()
{
    lastError.clear();
    lastErrorCode = SQLITE_OK;
}

void PresetManager::noteReadResult_(int resultCode) const
{
    if (isDamage(resultCode))
        damageFoundByRead = true;
}

juce::String PresetManager::getLastError() const
{
    const juce::ScopedReadLock sl(lock);
    if (damageFoundByRead && !isDamage(lastErrorCode))
        return "A preset could not be read: the preset database is damaged";
    return lastError;
}

bool PresetManager::isDatabaseDamaged() const
{
    const juce::ScopedReadLock sl(lock);
    return isDamage(lastErrorCode) || damageFoundByRead;
}

bool PresetManager::isDatabaseLocked() const
{
    const juce::ScopedReadLock sl(lock);
    return isLock(lastErrorCode);
}

bool PresetManager::isDatabaseReadOnly() const
{
    const juce::ScopedReadLock sl(lock);
    return (connection != nullptr && !writable) || lastErrorCode == SQLITE_READONLY;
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
    if (connection == nullptr)
        return -1;

    ScopedStatement statement(*connection, "PRAGMA user_version;");

    int version = -1;
    bool read = false;
    while (statement.step())
    {
        version = statement.getInt(0);
        read = true;
    }
    if (!read || statement.failed())
        return -1;

    // No version of the product writes a negative number: such a file is read as older than any
    // version, so the factory merge brings it up to date instead of it failing forever.
    return juce::jmax(0, version);
}

bool PresetManager::setUserVersion(int version)
{
    const juce::ScopedWriteLock sl(lock);
    if (connection == nullptr)
        return false;

    // A pragma takes no bound parameter; the text is made from an integer only.
    const auto sql = "PRAGMA user_version = " + juce::String(version);
    return executeFixed(*connection, sql.toRawUTF8());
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
        if (auto* backup = sqlite3_backup_init(destination, "main", *connection, "main"))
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
