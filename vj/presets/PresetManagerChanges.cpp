// Changes of banks and slots: each one transaction, a fresh cache and an announcement.

#include "vj/presets/PresetDatabaseConnection.h"
#include "vj/presets/PresetManager.h"
#include "vj/presets/ScopedStatement.h"

#include "vj/core/base/Identifiers.h"

#include <sqlite3.h>

namespace vj
{

// Gate of the public changes, which ask it under the write lock before they look up a bank or
// slot. A manager opened read-only has a connection too, so both halves are needed: queries still
// work there while changes are refused.
bool PresetManager::canChange_() const
{
    return connection != nullptr && writable;
}

//==============================================================================
// Row statements

bool PresetManager::runRowStatement_(const char* sql, std::initializer_list<juce::int64> values)
{
    // The values are bound by parameter number, the first to ?1, the second to ?2, whatever the
    // order in the SQL text. The preset shifts rely on this: their bank id comes last in the list
    // and is ?3, though ?3 stands first in the text. The caller must hold an open connection,
    // since it is dereferenced unchecked.
    ScopedStatement statement(*connection, sql);
    int parameter = 1;
    for (const auto value : values)
        if (!statement.bindInt64(parameter++, value))
            return false;
    return statement.execute();
}

// Moves a range of bank positions by one up or down in a single statement. A negative `from` or
// `to` leaves that end open. To move bank 4 to position 1, the call (true, 1, true, 4, false)
// binds 0 and 4, so banks 1, 2 and 3 become 2, 3 and 4 and bank 4 itself is not touched.
bool PresetManager::shiftBankIndices(bool increment, int from, bool fromInclusive, int to, bool toInclusive)
{
    // Every bound is present in the text and switched off by a bound flag, so the text stays fixed.
    static const char* const sql[2][2] = {
        {"UPDATE banks SET bankindex = bankindex - 1 "
         "WHERE (?1 < 0 OR bankindex > ?1) AND (?2 < 0 OR bankindex < ?2)",
         "UPDATE banks SET bankindex = bankindex - 1 "
         "WHERE (?1 < 0 OR bankindex > ?1) AND (?2 < 0 OR bankindex <= ?2)"},
        {"UPDATE banks SET bankindex = bankindex + 1 "
         "WHERE (?1 < 0 OR bankindex > ?1) AND (?2 < 0 OR bankindex < ?2)",
         "UPDATE banks SET bankindex = bankindex + 1 "
         "WHERE (?1 < 0 OR bankindex > ?1) AND (?2 < 0 OR bankindex <= ?2)"},
    };
    // The text knows only an exclusive lower bound, so an inclusive one is lowered by one. An
    // inclusive 0 becomes -1, which switches the bound off; that still selects the same rows,
    // because positions start at 0.
    const juce::int64 lower = from < 0 ? -1 : (fromInclusive ? from - 1 : from);
    return runRowStatement_(sql[increment ? 1 : 0][toInclusive ? 1 : 0], {lower, to});
}

// The same scheme as for banks, limited to the slots of one bank. Without the bank id in the
// condition, a shift would renumber the slots of every bank in the database.
bool PresetManager::shiftPresetIndices(bool increment, juce::int64 bankId, int from, bool fromInclusive,
                                       int to, bool toInclusive)
{
    static const char* const sql[2][2] = {
        {"UPDATE presets SET presetindex = presetindex - 1 WHERE bankid = ?3 "
         "AND (?1 < 0 OR presetindex > ?1) AND (?2 < 0 OR presetindex < ?2)",
         "UPDATE presets SET presetindex = presetindex - 1 WHERE bankid = ?3 "
         "AND (?1 < 0 OR presetindex > ?1) AND (?2 < 0 OR presetindex <= ?2)"},
        {"UPDATE presets SET presetindex = presetindex + 1 WHERE bankid = ?3 "
         "AND (?1 < 0 OR presetindex > ?1) AND (?2 < 0 OR presetindex < ?2)",
         "UPDATE presets SET presetindex = presetindex + 1 WHERE bankid = ?3 "
         "AND (?1 < 0 OR presetindex > ?1) AND (?2 < 0 OR presetindex <= ?2)"},
    };
    const juce::int64 lower = from < 0 ? -1 : (fromInclusive ? from - 1 : from);
    return runRowStatement_(sql[increment ? 1 : 0][toInclusive ? 1 : 0], {lower, to, bankId});
}

// Returns the new bank's id, or 0 when a bind or the insertion fails. The row is written at the
// given position as it is, so the caller must have shifted the banks from there on first.
juce::int64 PresetManager::insertBankRow(int position, const juce::String& name, int versionCode,
                                         const juce::String& allowCondition)
{
    ScopedStatement statement(*connection, "INSERT INTO banks (bankindex, name, created_with_version_code, "
                                           "allow_condition) VALUES (?1, ?2, ?3, ?4)");
    const bool ok = statement.bindInt64(1, position) && statement.bindText(2, name) &&
                    statement.bindInt64(3, versionCode) && statement.bindText(4, allowCondition) &&
                    statement.execute();
    // Only the id of this very insertion is taken, never one left by an earlier statement.
    return ok ? sqlite3_last_insert_rowid(*connection) : 0;
}

bool PresetManager::setBankNameRow(juce::int64 bankId, const juce::String& name)
{
    ScopedStatement statement(*connection, "UPDATE banks SET name = ?1 WHERE bankid = ?2");
    return statement.bindText(1, name) && statement.bindInt64(2, bankId) && statement.execute();
}

bool PresetManager::setBankAllowConditionRow(juce::int64 bankId, const juce::String& condition)
{
    ScopedStatement statement(*connection, "UPDATE banks SET allow_condition = ?1 WHERE bankid = ?2");
    return statement.bindText(1, condition) && statement.bindInt64(2, bankId) && statement.execute();
}

bool PresetManager::setBankIndexRow(juce::int64 bankId, int position)
{
    return runRowStatement_("UPDATE banks SET bankindex = ?1 WHERE bankid = ?2", {position, bankId});
}

bool PresetManager::deleteBankRow(juce::int64 bankId)
{
    return runRowStatement_("DELETE FROM banks WHERE bankid = ?1", {bankId});
}

juce::int64 PresetManager::insertPresetRow(juce::int64 bankId, int index, const juce::String& name, int flag,
                                           juce::int64 contentId)
{
    ScopedStatement statement(*connection, "INSERT INTO presets (bankid, presetindex, name, flag, contentid) "
                                           "VALUES (?1, ?2, ?3, ?4, ?5)");
    // An empty slot is stored with a NULL content id, never with 0, while callers and the cache
    // write "empty" as 0. This is where the 0 is translated for new rows.
    const bool ok = statement.bindInt64(1, bankId) && statement.bindInt64(2, index) &&
                    statement.bindText(3, name) && statement.bindInt64(4, flag) &&
                    (contentId > 0 ? statement.bindInt64(5, contentId) : statement.bindNull(5)) &&
                    statement.execute();
    return ok ? sqlite3_last_insert_rowid(*connection) : 0;
}

bool PresetManager::setPresetNameRow(juce::int64 presetId, const juce::String& name)
{
    ScopedStatement statement(*connection, "UPDATE presets SET name = ?1 WHERE presetid = ?2");
    return statement.bindText(1, name) && statement.bindInt64(2, presetId) && statement.execute();
}

bool PresetManager::setPresetFlagRow(juce::int64 presetId, int flag)
{
    return runRowStatement_("UPDATE presets SET flag = ?1 WHERE presetid = ?2", {flag, presetId});
}

bool PresetManager::setPresetIndexRow(juce::int64 presetId, int index)
{
    return runRowStatement_("UPDATE presets SET presetindex = ?1 WHERE presetid = ?2", {index, presetId});
}

// Here -1, not 0, is the value that stands for "no content" and is stored as NULL. Passing the
// cache's 0 for an empty slot would write a literal 0 instead.
bool PresetManager::setPresetContentIdRow(juce::int64 presetId, juce::int64 contentId)
{
    if (contentId == -1)
        return runRowStatement_("UPDATE presets SET contentid = NULL WHERE presetid = ?1", {presetId});
    return runRowStatement_("UPDATE presets SET contentid = ?1 WHERE presetid = ?2", {contentId, presetId});
}

// Empties a slot but keeps its row, so its id and index stay and no other slot moves. The content
// row is not deleted here; the caller has to do that, or the blob would stay behind with nothing
// pointing to it.
bool PresetManager::clearPresetRow(juce::int64 presetId)
{
    return setPresetNameRow(presetId, {}) && setPresetFlagRow(presetId, 0) &&
           setPresetContentIdRow(presetId, -1);
}

// Removes the row only. The slots above keep their indices, so a caller that leaves the bank in
// place must close the gap, as `writeDeletePreset_` does.
bool PresetManager::deletePresetRow(juce::int64 presetId)
{
    return runRowStatement_("DELETE FROM presets WHERE presetid = ?1", {presetId});
}

juce::int64 PresetManager::insertContentRow(const juce::MemoryBlock& blob)
{
    ScopedStatement statement(*connection, "INSERT INTO presetcontents (content) VALUES (?1)");
    const bool ok = statement.bindBlob(1, blob) && statement.execute();
    return ok ? sqlite3_last_insert_rowid(*connection) : 0;
}

bool PresetManager::deleteContentRow(juce::int64 contentId)
{
    return runRowStatement_("DELETE FROM presetcontents WHERE contentid = ?1", {contentId});
}

//==============================================================================
// Banks

bool PresetManager::insertBank(int position, const juce::String& name, const juce::String& allowCondition)
{
    // A bank without presets goes through the same path as a full one, so a bank of fixed size
    // still gets its empty slot rows. The lock and the checks are left to `insertBankData`.
    BankData data;
    data.name = name;
    data.allowCondition = allowCondition;
    data.createdWithVersionCode = kVersionCode;
    return insertBankData(position, data);
}

bool PresetManager::insertBankData(int position, const BankData& data)
{
    const juce::ScopedWriteLock sl(lock);
    if (!canChange_())
        return false;

    const int numBanks = (int)cache.bankIdByIndex.size();
    // The position is settled before the writes and the announcements, which both use it. With 5
    // banks, -1 and 9 both become 5, which appends, and 2 stays 2.
    position = position < 0 ? numBanks : juce::jmin(position, numBanks);

    if (!change_("insert the bank", [&] { return writtenIf_(writeBankData_(position, data)); }))
        return false;

    // The new cache is installed by now and the write lock is still held, so a listener that
    // queries the manager finds the new bank at this position.
    announce_(PresetActions::bankInserted, {position});
    listeners.call([position](Listener& l) { l.bankInserted(position); });
    return true;
}

// Writes the bank row and one row for each slot, so that slot indices run from 0 without gaps. In
// a bank of 8 with presets at 2 and 5, it writes empty rows 0 and 1, preset 2, empty rows 3 and 4,
// preset 5, then empty rows 6 and 7. In variable size the same data ends after slot 5. A failure
// midway returns false and leaves the undoing to the surrounding transaction.
bool PresetManager::writeBankData_(int position, const BankData& data)
{
    if (!shiftBankIndices(true, position, true, -1, false))
        return false;

    const auto bankId = insertBankRow(position, data.name, data.createdWithVersionCode, data.allowCondition);
    if (bankId == 0)
        return false;

    // The lowest slot index that has no row yet.
    int next = 0;
    for (const auto& [index, preset] : data.presets)
    {
        // The limit also bounds the filling below: in variable size, a single preset with a huge
        // index would otherwise make the loop write an empty row for every index before it.
        // Presets outside the range are skipped without failing the insertion. As the map is
        // sorted and its keys are unique, `index < next` can only hold for a negative index.
        const int limit = presetsPerBank > 0 ? presetsPerBank : kMaxSlotsPerVariableBank;
        if (index < next || index >= limit)
            continue;

        for (; next < index; ++next)
            if (insertPresetRow(bankId, next, {}, 0, 0) == 0)
                return false;

        const auto contentId = insertContentRow(preset.content);
        if (contentId == 0 || insertPresetRow(bankId, index, preset.name, preset.flag, contentId) == 0)
            return false;
        next = index + 1;
    }

    // Only fixed-size banks are filled up to their end. In variable size `presetsPerBank` is not
    // above 0, so the loop does not run.
    for (; next < presetsPerBank; ++next)
        if (insertPresetRow(bankId, next, {}, 0, 0) == 0)
            return false;

    return true;
}

bool PresetManager::renameBank(int bank, const juce::String& name)
{
    const juce::ScopedWriteLock sl(lock);
    juce::int64 bankId = 0;
    const auto* record = canChange_() ? bankAt_(bank, &bankId) : nullptr;
    if (record == nullptr)
        return false;

    // An unchanged name counts as a success but starts no transaction and announces nothing, so a
    // caller must not wait for a message after each true.
    if (record->name == name)
        return true;

    if (!change_("rename the bank",
                 [&] {
                     // The claim comes before the write, in the same transaction, so a bank that
                     // another process renamed or moved gives a conflict instead of being
                     // overwritten.
                     return afterClaim_(claimBankRow_(bankId, bank),
                                        [&] { return setBankNameRow(bankId, name); });
                 }))
        return false;

    announce_(PresetActions::bankChanged, {bank});
    listeners.call([bank](Listener& l) { l.bankChanged(bank); });
    return true;
}

bool PresetManager::setBankAllowCondition(int bank, const juce::String& condition, bool notify)
{
    const juce::ScopedWriteLock sl(lock);
    juce::int64 bankId = 0;
    const auto* record = canChange_() ? bankAt_(bank, &bankId) : nullptr;
    if (record == nullptr)
        return false;

    if (record->allowCondition == condition)
        return true;

    if (!change_("change the bank's condition",
                 [&]
                 {
                     return afterClaim_(claimBankRow_(bankId, bank),
                                        [&] { return setBankAllowConditionRow(bankId, condition); });
                 }))
        return false;

    // Without `notify` the condition is stored all the same; both the action message and the
    // listener call are left out, and telling others is up to the caller.
    if (notify)
    {
        announce_(PresetActions::bankChanged, {bank});
        listeners.call([bank](Listener& l) { l.bankChanged(bank); });
    }
    return true;
}

// Moves a bank by shifting those between the two positions and then giving it the freed one. Both
// positions must exist, so a negative `to` does not append here, and equal positions return false
// rather than count as done.
bool PresetManager::moveBank(int from, int to)
{
    const juce::ScopedWriteLock sl(lock);
    juce::int64 bankId = 0, otherBankId = 0;
    if (!canChange_() || from == to || bankAt_(from, &bankId) == nullptr ||
        bankAt_(to, &otherBankId) == nullptr)
        return false;

    const bool moved =
        change_("move the bank",
                [&]
                {
                    auto claim = claimBankRow_(bankId, from);
                    // The shift selects its range by position alone, so the bank at the far end is
                    // claimed as well as the one that moves.
                    if (claim == Writes::done)
                        claim = claimBankRow_(otherBankId, to);
                    return afterClaim_(claim,
                                       [&]
                                       {
                                           // Moving 4 to 1 turns 1, 2 and 3 into 2, 3 and 4;
                                           // moving 1 to 4 turns 2, 3 and 4 into 1, 2 and 3. The
                                           // moving bank is left out of the range, so for a moment
                                           // it shares its old position with a neighbour. The next
                                           // statement finds it by id, which keeps the two apart.
                                           const bool shifted =
                                               from > to ? shiftBankIndices(true, to, true, from, false)
                                                         : shiftBankIndices(false, from, false, to, true);
                                           return shifted && setBankIndexRow(bankId, to);
                                       });
                });
    if (!moved)
        return false;

    announce_(PresetActions::bankMoved, {from, to});
    listeners.call([from, to](Listener& l) { l.bankMoved(from, to); });
    return true;
}

// What clearing means depends on the bank size. In fixed size the filled slots are emptied and all
// rows stay; in variable size every slot is deleted, the empty ones too, and the bank ends with
// none. A bank with nothing to clear returns false, unlike `clearPreset`, which answers true for
// an empty slot.
bool PresetManager::clearBank(int bank, bool notify)
{
    const juce::ScopedWriteLock sl(lock);
    juce::int64 bankId = 0;
    const auto* record = canChange_() ? bankAt_(bank, &bankId) : nullptr;
    if (record == nullptr)
        return false;

    std::vector<std::pair<int, Slot>> slots; // from the last slot to the first
    // The order matters in variable size, where each deletion moves the slots above it down. Going
    // from the end, the slots still to be deleted keep their cached indices. Deleting slot 0 of
    // three first would move the others from 1 and 2 to 0 and 1, away from what the cache says of
    // them.
    for (int index = (int)record->presetIds.size() - 1; index >= 0; --index)
    {
        const auto slot = slotAt_(bank, index);
        if (slot && (presetsPerBank <= 0 || slot->record->contentId != 0))
            slots.emplace_back(index, *slot);
    }

    if (slots.empty())
        return false;

    // One transaction for the whole bank, so a failure leaves every slot as it was; a bank that
    // holds a slot the cache has not seen is not what the caller saw, and fails the change.
    const bool cleared =
        change_("clear the bank",
                [&]
                {
                    if (const auto claim = claimBankRow_(bankId, bank, true); claim != Writes::done)
                        return claim;
                    for (const auto& [index, slot] : slots)
                    {
                        const auto writes = presetsPerBank > 0 ? writeReplacePreset_(slot, {}, 0, nullptr)
                                                               : writeDeletePreset_(slot, index);
                        if (writes != Writes::done)
                            return writes;
                    }
                    return Writes::done;
                });
    if (!cleared)
        return false;

    if (notify)
    {
        announce_(PresetActions::bankCleared, {bank});
        listeners.call([bank](Listener& l) { l.bankCleared(bank); });
    }
    return true;
}

bool PresetManager::deleteBank(int bank)
{
    const juce::ScopedWriteLock sl(lock);
    juce::int64 bankId = 0;
    const auto* record = canChange_() ? bankAt_(bank, &bankId) : nullptr;
    if (record == nullptr)
        return false;

    // The slots are collected before the change starts. Their `record` pointers lead into the
    // cache, which stays in place until after the commit, so the writes can still read the content
    // ids through them.
    std::vector<Slot> slots;
    for (int index = 0; index < (int)record->presetIds.size(); ++index)
        if (const auto slot = slotAt_(bank, index))
            slots.push_back(*slot);

    // Only the rows the cache shows are deleted, each with its content, and only when the bank
    // holds no other: a preset another process added meanwhile fails the change instead of going.
    const bool deleted = change_(
        "delete the bank",
        [&]
        {
            if (const auto claim = claimBankRow_(bankId, bank, true); claim != Writes::done)
                return claim;
            for (const auto& slot : slots)
            {
                if (const auto claim = claimSlotRow_(slot); claim != Writes::done)
                    return claim;
                if ((slot.record->contentId != 0 && !deleteContentRow(slot.record->contentId)) ||
                    !deletePresetRow(slot.presetId))
                    return Writes::failed;
            }
            // The slots need no shifting, as they all go, but the banks above do: after deleting
            // bank 2 of five, 3 and 4 become 2 and 3. The lower bound is exclusive because
            // position 2 is already free.
            return writtenIf_(deleteBankRow(bankId) && shiftBankIndices(false, bank, false, -1, false));
        });
    if (!deleted)
        return false;

    announce_(PresetActions::bankDeleted, {bank});
    listeners.call([bank](Listener& l) { l.bankDeleted(bank); });
    return true;
}

//==============================================================================
// Slots

PresetManager::Writes PresetManager::writeReplacePreset_(const Slot& slot, const juce::String& name, int flag,
                                                         const juce::MemoryBlock* blob)
{
    // Gives an existing slot new content, or empties it when `blob` is null; then `name` and
    // `flag` are ignored. The preset row is updated, not replaced, so the preset id survives and
    // only the content id changes. The old content row is deleted first, which is harmless if a
    // later step fails, because the whole change is rolled back.
    return afterClaim_(claimSlotRow_(slot),
                       [&]
                       {
                           if (slot.record->contentId != 0 && !deleteContentRow(slot.record->contentId))
                               return false;

                           if (blob == nullptr)
                               return clearPresetRow(slot.presetId);

                           const auto contentId = insertContentRow(*blob);
                           return contentId != 0 && setPresetContentIdRow(slot.presetId, contentId) &&
                                  setPresetNameRow(slot.presetId, name) &&
                                  setPresetFlagRow(slot.presetId, flag);
                       });
}

// Deletes a slot with its content and closes the gap: without slot 2 of six, 3, 4 and 5 become 2,
// 3 and 4. `index` must be the slot's index at this moment in the transaction, so a caller
// deleting several has to go from the last to the first.
PresetManager::Writes PresetManager::writeDeletePreset_(const Slot& slot, int index)
{
    return afterClaim_(claimSlotRow_(slot),
                       [&]
                       {
                           if (slot.record->contentId > 0 && !deleteContentRow(slot.record->contentId))
                               return false;
                           return deletePresetRow(slot.presetId) &&
                                  shiftPresetIndices(false, slot.bankId, index, false, -1, false);
                       });
}

// The caller holds the write lock and has checked `canChange_` and that banks are of variable
// size; nothing here does, and in fixed size the bank would grow past its size. A null `blob`
// inserts an empty slot.
bool PresetManager::insertPreset(int bank, int index, const juce::String& name, int flag,
                                 const juce::MemoryBlock* blob)
{
    juce::int64 bankId = 0;
    const auto* record = bankAt_(bank, &bankId);
    if (record == nullptr)
        return false;

    const int count = (int)record->presetIds.size();
    // With 3 slots, -1 and 7 both become 3, behind the last one, and the shift then finds no row
    // to move.
    index = index < 0 ? count : juce::jmin(index, count);

    const bool inserted =
        change_("insert the preset",
                [&]
                {
                    // The index counts the slots the cache shows: when another
                    // process added or removed one, the bank is not what the
                    // caller saw and the row would land elsewhere.
                    return afterClaim_(claimBankRow_(bankId, bank, true),
                                       [&]
                                       {
                                           if (!shiftPresetIndices(true, bankId, index, true, -1, false))
                                               return false;

                                           // 0 means two things here: without a blob it is the
                                           // valid mark of an empty slot, while from
                                           // `insertContentRow` it is a failure. Hence it is
                                           // tested only when there is a blob to insert.
                                           juce::int64 contentId = 0;
                                           if (blob != nullptr && (contentId = insertContentRow(*blob)) == 0)
                                               return false;

                                           return insertPresetRow(bankId, index, name, flag, contentId) != 0;
                                       });
                });
    if (!inserted)
        return false;

    announce_(PresetActions::presetInserted, {bank, index});
    listeners.call([bank, index](Listener& l) { l.presetInserted(bank, index); });
    return true;
}

// The caller holds the write lock and has checked `canChange_`. The slot must exist: a negative or
// too large index is refused, not clamped as in an insertion.
bool PresetManager::replacePreset(int bank, int preset, const juce::String& name, int flag,
                                  const juce::MemoryBlock* blob)
{
    const auto slot = slotAt_(bank, preset);
    if (!slot || !change_("replace the preset", [&] { return writeReplacePreset_(*slot, name, flag, blob); }))
        return false;

    announce_(PresetActions::presetChanged, {bank, preset});
    listeners.call([bank, preset](Listener& l) { l.presetChanged(bank, preset); });
    return true;
}

bool PresetManager::storePresetData(bool insert, int bank, int index, const PresetData& data)
{
    const juce::ScopedWriteLock sl(lock);
    if (!canChange_())
        return false;

    // Inserting would change the number of slots, so banks of fixed size refuse it and take new
    // presets by replacement only. The content pointer is never null on either path, so storing
    // never turns into clearing.
    if (insert)
        return presetsPerBank <= 0 && insertPreset(bank, index, data.name, data.flag, &data.content);

    return replacePreset(bank, index, data.name, data.flag, &data.content);
}

bool PresetManager::insertEmptyPreset(int bank, int index)
{
    const juce::ScopedWriteLock sl(lock);
    return canChange_() && presetsPerBank <= 0 && insertPreset(bank, index, {}, 0, nullptr);
}

bool PresetManager::deletePreset(int bank, int preset)
{
    const juce::ScopedWriteLock sl(lock);
    // Also refused in fixed size, where `clearPreset` empties a slot without removing it. The
    // lookup runs only after both checks have passed.
    const auto slot = canChange_() && presetsPerBank <= 0 ? slotAt_(bank, preset) : std::nullopt;
    if (!slot || !change_("delete the preset", [&] { return writeDeletePreset_(*slot, preset); }))
        return false;

    announce_(PresetActions::presetDeleted, {bank, preset});
    listeners.call([bank, preset](Listener& l) { l.presetDeleted(bank, preset); });
    return true;
}

bool PresetManager::setPresetFlag(int bank, int preset, int flag)
{
    const juce::ScopedWriteLock sl(lock);
    const auto slot = canChange_() ? slotAt_(bank, preset) : std::nullopt;
    // An empty slot has no preset to flag. Letting it through would leave a flag on a slot that is
    // meant to be blank.
    if (!slot || slot->record->contentId == 0)
        return false;

    if (slot->record->flag == flag)
        return true;

    if (!change_("flag the preset",
                 [&] {
                     return afterClaim_(claimSlotRow_(*slot),
                                        [&] { return setPresetFlagRow(slot->presetId, flag); });
                 }))
        return false;

    announce_(PresetActions::presetChanged, {bank, preset});
    listeners.call([bank, preset](Listener& l) { l.presetChanged(bank, preset); });
    return true;
}

// Replaces only the blob, keeping name and flag. Unlike flagging and renaming, it accepts an empty
// slot, which thereby becomes a preset under whatever name its row holds. There is no shortcut for
// equal content, so each successful call writes and announces.
bool PresetManager::setPresetContent(int bank, int preset, const juce::MemoryBlock& blob)
{
    const juce::ScopedWriteLock sl(lock);
    const auto slot = canChange_() ? slotAt_(bank, preset) : std::nullopt;
    if (!slot)
        return false;

    const auto oldContentId = slot->record->contentId;
    const bool stored =
        change_("store the preset",
                [&]
                {
                    return afterClaim_(claimSlotRow_(*slot),
                                       [&]
                                       {
                                           // The blob gets a row of its own and the slot is
                                           // pointed to it before the old row goes, so within the
                                           // transaction the slot never refers to a deleted row.
                                           // An empty slot has the old id 0 and nothing to delete.
                                           const auto contentId = insertContentRow(blob);
                                           return contentId != 0 &&
                                                  setPresetContentIdRow(slot->presetId, contentId) &&
                                                  (oldContentId <= 0 || deleteContentRow(oldContentId));
                                       });
                });
    if (!stored)
        return false;

    announce_(PresetActions::presetChanged, {bank, preset});
    listeners.call([bank, preset](Listener& l) { l.presetChanged(bank, preset); });
    return true;
}

bool PresetManager::renamePreset(int bank, int preset, const juce::String& name)
{
    const juce::ScopedWriteLock sl(lock);
    const auto slot = canChange_() ? slotAt_(bank, preset) : std::nullopt;
    if (!slot || slot->record->contentId == 0)
        return false;

    if (slot->record->name == name)
        return true;

    if (!change_("rename the preset",
                 [&] {
                     return afterClaim_(claimSlotRow_(*slot),
                                        [&] { return setPresetNameRow(slot->presetId, name); });
                 }))
        return false;

    announce_(PresetActions::presetChanged, {bank, preset});
    listeners.call([bank, preset](Listener& l) { l.presetChanged(bank, preset); });
    return true;
}

bool PresetManager::clearPreset(int bank, int preset)
{
    const juce::ScopedWriteLock sl(lock);
    const auto slot = canChange_() ? slotAt_(bank, preset) : std::nullopt;
    if (!slot)
        return false;

    // The slot is already as wanted, so this is a success without a transaction or a message.
    if (slot->record->contentId == 0)
        return true;

    if (!change_("clear the preset", [&] { return writeReplacePreset_(*slot, {}, 0, nullptr); }))
        return false;

    announce_(PresetActions::presetChanged, {bank, preset});
    listeners.call([bank, preset](Listener& l) { l.presetChanged(bank, preset); });
    return true;
}

// Moves a slot within its bank, in fixed size too, as the number of slots stays the same. Empty
// slots can be moved like filled ones. Both indices must exist and differ, otherwise the answer is
// false.
bool PresetManager::movePreset(int bank, int from, int to)
{
    const juce::ScopedWriteLock sl(lock);
    const auto slot = canChange_() && from != to ? slotAt_(bank, from) : std::nullopt;
    const auto target = slot ? slotAt_(bank, to) : std::nullopt;
    if (!target)
        return false;

    const bool moved = change_(
        "move the preset",
        [&]
        {
            auto claim = claimSlotRow_(*slot);
            if (claim == Writes::done)
                claim = claimSlotRow_(*target);
            return afterClaim_(claim,
                               [&]
                               {
                                   // Moving 0 to 2 turns 1 and 2 into 0 and 1, and the moved row,
                                   // found by its id, then takes 2. Moving 2 to 0 turns 0 and 1
                                   // into 1 and 2 first.
                                   const bool shifted =
                                       from > to
                                           ? shiftPresetIndices(true, slot->bankId, to, true, from, false)
                                           : shiftPresetIndices(false, slot->bankId, from, false, to, true);
                                   return shifted && setPresetIndexRow(slot->presetId, to);
                               });
        });
    if (!moved)
        return false;

    announce_(PresetActions::presetMoved, {bank, from, to});
    listeners.call([bank, from, to](Listener& l) { l.presetMoved(bank, from, to); });
    return true;
}

} // namespace vj
