/*
 * Decides by the user file's size and mark whether to keep it, replace it or build it anew. A
 * non-empty file is kept unless it is a marked fallback without banks; a missing or empty one gets
 * the factory copy, or a fallback when copying fails. Connections opened here are closed before
 * their function returns, after the queries have finalized their statements, which sqlite3_close
 * needs.
 */
#include "vj/presets/UserDatabaseRestore.h"

#include "vj/presets/PresetManager.h"
#include "vj/presets/ScopedStatement.h"

#include "vj/core/base/Folders.h"

#include <sqlite3.h>

namespace vj
{

namespace
{
constexpr int kCopyAttempts = 5;

// The database header's application id of a fallback database ("VJFB"); every other database of
// the product keeps SQLite's default of 0.
constexpr int kFallbackApplicationId = 0x564a4642;

// Room a database needs beyond its own size, for its journal and the copy's temporary file.
constexpr juce::int64 kReserveBytes = 64 * 1024;

bool execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

juce::int64 queryInteger(sqlite3* db, const char* sql)
{
    ScopedStatement statement(db, sql);
    // A failed query or one without a row gives -1, which equals neither the fallback id nor a
    // bank count of 0, so an unreadable database is not taken for an untouched fallback.
    return statement.step() ? statement.getInt64(0) : -1;
}

bool isMarkedAndHoldsNoBank(sqlite3* db)
{
    return queryInteger(db, "PRAGMA application_id") == kFallbackApplicationId &&
           queryInteger(db, "SELECT COUNT(1) FROM banks") == 0;
}

void deleteJournals(const juce::File& database)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        database.getSiblingFile(database.getFileName() + suffix).deleteFile();
}

bool copyFactory(const juce::File& factoryFile, const juce::File& userFile)
{
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt)
        if (copyFileAtomically(factoryFile, userFile, PresetManager::isIntactDatabase))
            return true;
    return false;
}

bool createFallback(const juce::File& userFile)
{
    // Marked before it takes the user file's place, so no unmarked empty database is left behind.
    juce::TemporaryFile temporary(userFile);
    const auto& file = temporary.getFile();
    if (!PresetManager::createDatabase(file))
        return false;

    sqlite3* db = nullptr;
    const auto mark = "PRAGMA application_id = " + juce::String(kFallbackApplicationId);
    bool marked = sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                      SQLITE_OK &&
                  execute(db, mark.toRawUTF8());
    // The connection is closed before the file is moved into place; a failed open can leave a
    // handle to close too.
    sqlite3_close(db);
    return marked && temporary.overwriteTargetFileWithTemporary();
}

bool replaceUntouchedFallback(const juce::File& factoryFile, const juce::File& userFile)
{
    sqlite3* db = nullptr;
    bool replaced = false;
    if (sqlite3_open_v2(userFile.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK &&
        execute(db, "BEGIN IMMEDIATE"))
    {
        // Asked again under the write lock: another program may have added a bank since the first,
        // unlocked look.
        replaced = isMarkedAndHoldsNoBank(db) && copyFactory(factoryFile, userFile);
        execute(db, "ROLLBACK");
    }
    sqlite3_close(db);
    return replaced;
}
} // namespace

UserDatabaseRestore::Result UserDatabaseRestore::restore(const juce::File& factoryFile,
                                                         const juce::File& userFile)
{
    if (userFile.existsAsFile() && userFile.getSize() > 0)
        return isUntouchedFallback(userFile) && replaceUntouchedFallback(factoryFile, userFile)
                   ? Result::restored
                   : Result::kept;

    // Journals are deleted in this case alone; beside a non-empty database they may hold what
    // SQLite needs to recover it.
    deleteJournals(userFile);
    if (copyFactory(factoryFile, userFile))
        return Result::restored;
    return createFallback(userFile) ? Result::fallback : Result::failed;
}

bool UserDatabaseRestore::isUntouchedFallback(const juce::File& userFile)
{
    sqlite3* db = nullptr;
    const bool untouched = sqlite3_open_v2(userFile.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY,
                                           nullptr) == SQLITE_OK &&
                           isMarkedAndHoldsNoBank(db);
    sqlite3_close(db);
    return untouched;
}

bool UserDatabaseRestore::lacksRoomFor(const juce::File& folder, juce::int64 bytes)
{
    // For 1,000,000 bytes the volume must have 1,065,536 free; exactly that much is enough.
    return folder.getBytesFreeOnVolume() < bytes + kReserveBytes;
}

} // namespace vj
