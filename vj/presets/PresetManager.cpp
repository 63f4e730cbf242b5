// Construction, hooks, announcements and the queries answered from the cache.

#include "vj/presets/PresetManager.h"
#include "vj/presets/PresetDatabaseConnection.h"
#include "vj/presets/PresetNames.h"
#include "vj/presets/ScopedStatement.h"

#include "vj/core/base/TokenList.h"

namespace vj
{

// Only stores the settings; nothing is opened here. A negative bank size becomes 0, for which
// isBankEmpty judges a bank by its list of presets alone.
PresetManager::PresetManager(const juce::String& productNameToUse, int presetsPerBankToUse,
                             const juce::File& databaseFileToUse)
    : productName(productNameToUse), presetsPerBank(juce::jmax(0, presetsPerBankToUse)),
      databaseFile(databaseFileToUse)
{
}

PresetManager::~PresetManager()
{
    // The order matters to close: it runs while the condition evaluator and the legacy converter
    // still exist, but after the content converters are gone.
    contentConverters.clear();
    close(true);
    bankConditionEvaluator.reset();
    legacyFormatConverter.reset();
}

//==============================================================================
void PresetManager::addListener(Listener* listener)
{
    listeners.add(listener);
}

void PresetManager::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

bool PresetManager::setBankConditionEvaluator(std::unique_ptr<BankConditionEvaluator> evaluator)
{
    // The lock spans the swap and the update, so no reader sees the new evaluator with flags from
    // the old one. updateBanksAvailability locks again, which juce::ReadWriteLock allows on the
    // thread that already writes.
    const juce::ScopedWriteLock sl(lock);
    bankConditionEvaluator = std::move(evaluator);
    return updateBanksAvailability();
}

void PresetManager::setLegacyFormatConverter(std::unique_ptr<LegacyFormatConverter> converter)
{
    legacyFormatConverter = std::move(converter);
}

void PresetManager::addPresetContentConverter(const juce::String& foreignProductName,
                                              std::unique_ptr<PresetContentConverter> converter)
{
    // A second converter for the same product name replaces and destroys the first.
    contentConverters[foreignProductName] = std::move(converter);
}

bool PresetManager::updateBanksAvailability()
{
    const juce::ScopedWriteLock sl(lock);
    bool changed = false;

    for (auto& [bankId, record] : cache.bankRecords)
    {
        // Without an evaluator every bank is available, so setting a null one lifts all
        // conditions.
        const bool available =
            bankConditionEvaluator == nullptr || bankConditionEvaluator->isAllowed(record.allowCondition);
        // Collects over the whole loop, so one changed bank is enough and later unchanged ones do
        // not reset it.
        changed = changed || available != record.available;
        record.available = available;
    }

    // Listeners run with the write lock held. They may call the getters on this thread, but must
    // not wait for another thread that needs this lock.
    if (changed)
        listeners.call([](Listener& l) { l.banksAvailabilityChanged(); });
    return changed;
}

void PresetManager::announce_(const juce::String& action, std::initializer_list<int> arguments)
{
    // The action comes first and the arguments follow in the order given, so receivers tell them
    // apart by position.
    TokenList message;
    message.add(action);
    for (const int argument : arguments)
        message.add(argument);
    sendActionMessage(message.toString());
}

//==============================================================================
const PresetManager::BankRecord* PresetManager::bankAt_(int bank, juce::int64* bankId) const
{
    // Takes no lock itself. The returned pointer leads into the cache, so the caller must hold the
    // lock for as long as it uses the record.
    if (connection == nullptr || bank < 0 || (size_t)bank >= cache.bankIdByIndex.size())
        return nullptr;

    const auto id = cache.bankIdByIndex[(size_t)bank];
    const auto found = cache.bankRecords.find(id);
    if (found == cache.bankRecords.end())
        return nullptr;

    // Written only on success; a failed lookup leaves the caller's value alone.
    if (bankId != nullptr)
        *bankId = id;
    return &found->second;
}

// Resolves a position in steps: bank index to bank record, preset index to preset id, id to preset
// record. A gap at any step gives no slot. The slot keeps a pointer into the cache, so it is valid
// only under the caller's lock.
std::optional<PresetManager::Slot> PresetManager::slotAt_(int bank, int preset) const
{
    Slot slot;
    const auto* record = bankAt_(bank, &slot.bankId);
    if (record == nullptr || preset < 0 || (size_t)preset >= record->presetIds.size())
        return std::nullopt;

    slot.presetId = record->presetIds[(size_t)preset];
    slot.index = preset;
    const auto found = cache.presetRecords.find(slot.presetId);
    if (found == cache.presetRecords.end())
        return std::nullopt;

    slot.record = &found->second;
    return slot;
}

std::optional<std::pair<int, int>> PresetManager::findPresetById_(juce::int64 presetId) const
{
    if (connection == nullptr)
        return std::nullopt;

    // Searches bank by bank in display order, so the cost grows with the number of presets. The
    // result is a pair of indices, which holds only until banks or presets are reordered; the id
    // is what to keep for longer.
    for (size_t bank = 0; bank < cache.bankIdByIndex.size(); ++bank)
    {
        const auto found = cache.bankRecords.find(cache.bankIdByIndex[bank]);
        // A bank id without a record is skipped but still counts as an index, so the positions
        // agree with those bankAt_ takes.
        if (found == cache.bankRecords.end())
            continue;

        const auto& ids = found->second.presetIds;
        for (size_t preset = 0; preset < ids.size(); ++preset)
            if (ids[preset] == presetId)
                return std::make_pair((int)bank, (int)preset);
    }
    return std::nullopt;
}

//==============================================================================
bool PresetManager::isOpen() const
{
    const juce::ScopedReadLock sl(lock);
    return connection != nullptr;
}

int PresetManager::getNumBanks() const
{
    const juce::ScopedReadLock sl(lock);
    // A closed manager has no banks, whatever the cache still holds.
    return connection == nullptr ? 0 : (int)cache.bankIdByIndex.size();
}

int PresetManager::getNumPresets(int bank) const
{
    const juce::ScopedReadLock sl(lock);
    const auto* record = bankAt_(bank);
    return record == nullptr ? 0 : (int)record->presetIds.size();
}

juce::String PresetManager::getBankName(int bank) const
{
    const juce::ScopedReadLock sl(lock);
    const auto* record = bankAt_(bank);
    return record == nullptr ? juce::String() : PresetNames::cleanOr(record->name, kUntitledName);
}

juce::String PresetManager::getBankAllowCondition(int bank) const
{
    const juce::ScopedReadLock sl(lock);
    const auto* record = bankAt_(bank);
    return record == nullptr ? juce::String() : record->allowCondition;
}

int PresetManager::getBankCreatedWithVersionCode(int bank) const
{
    const juce::ScopedReadLock sl(lock);
    const auto* record = bankAt_(bank);
    // -1 means that there is no such bank.
    return record == nullptr ? -1 : record->createdWithVersionCode;
}

bool PresetManager::isBankAvailable(int bank) const
{
    const juce::ScopedReadLock sl(lock);
    const auto* record = bankAt_(bank);
    return record != nullptr && record->available;
}

bool PresetManager::isBankEmpty(int bank) const
{
    const juce::ScopedReadLock sl(lock);
    const auto* record = bankAt_(bank);
    // A bank that does not exist counts as empty, so true does not prove that the index is valid.
    if (record == nullptr)
        return true;

    // With no fixed bank size, any listed preset makes the bank non-empty, even one without
    // content. With a fixed size the slots are inspected instead: a bank of 10 slots whose
    // contentId is 0 throughout is empty, and one other value makes it non-empty.
    if (presetsPerBank <= 0)
        return record->presetIds.empty();

    for (const auto presetId : record->presetIds)
    {
        const auto found = cache.presetRecords.find(presetId);
        if (found != cache.presetRecords.end() && found->second.contentId != 0)
            return false;
    }
    return true;
}

juce::int64 PresetManager::getPresetId(int bank, int preset) const
{
    const juce::ScopedReadLock sl(lock);
    const auto slot = slotAt_(bank, preset);
    return slot ? slot->presetId : -1;
}

juce::String PresetManager::getPresetName(int bank, int preset) const
{
    const juce::ScopedReadLock sl(lock);
    const auto slot = slotAt_(bank, preset);
    if (!slot)
        return {};
    // A preset with content has kUntitledName as its alternative name; the name of an empty slot
    // is cleaned without one.
    return slot->record->contentId != 0 ? PresetNames::cleanOr(slot->record->name, kUntitledName)
                                        : PresetNames::clean(slot->record->name, kMaxPresetNameLength);
}

int PresetManager::getPresetFlag(int bank, int preset) const
{
    const juce::ScopedReadLock sl(lock);
    const auto slot = slotAt_(bank, preset);
    // 0 is also the answer for a slot that does not exist.
    return slot ? slot->record->flag : 0;
}

bool PresetManager::isPresetEmpty(int bank, int preset) const
{
    const juce::ScopedReadLock sl(lock);
    const auto slot = slotAt_(bank, preset);
    return !slot || slot->record->contentId == 0;
}

bool PresetManager::findPresetById(juce::int64 presetId, int& bank, int& preset) const
{
    const auto found = findPresetById(presetId);
    if (!found)
        return false;

    // The outputs are set only here, so they keep their values when the preset is not found.
    bank = found->first;
    preset = found->second;
    return true;
}

std::optional<std::pair<int, int>> PresetManager::findPresetById(juce::int64 presetId) const
{
    const juce::ScopedReadLock sl(lock);
    return findPresetById_(presetId);
}

std::optional<std::pair<int, int>> PresetManager::findPresetByIdAndName(juce::int64 presetId,
                                                                        const juce::String& name,
                                                                        const juce::String& bankName) const
{
    // Held across all the checks, so the position found cannot shift between them. The getters
    // below take the read lock again, which juce::ReadWriteLock permits on the same thread.
    const juce::ScopedReadLock sl(lock);
    const auto position = findPresetById_(presetId);
    // The comparison uses the names as the getters return them, after cleaning, so a raw stored
    // name may fail to match. An empty bankName leaves the bank unchecked.
    if (!position || isPresetEmpty(position->first, position->second) ||
        getPresetName(position->first, position->second) != name ||
        (bankName.isNotEmpty() && getBankName(position->first) != bankName))
        return std::nullopt;
    return position;
}

bool PresetManager::getPresetContent(int bank, int preset, juce::MemoryBlock& block) const
{
    // The slot points into the cache, so the lock must cover the database read as well as the
    // lookup.
    const juce::ScopedReadLock sl(lock);
    const auto slot = slotAt_(bank, preset);
    return slot && readContent_(*slot, block);
}

bool PresetManager::getPresetContentById(juce::int64 presetId, juce::MemoryBlock& block) const
{
    const juce::ScopedReadLock sl(lock);
    if (connection == nullptr)
        return false;

    // The id is resolved through the cached banks rather than queried directly, so a preset that
    // no cached bank lists is not read even if its row exists.
    const auto position = findPresetById_(presetId);
    const auto slot = position ? slotAt_(position->first, position->second) : std::nullopt;
    return slot && readContent_(*slot, block);
}

bool PresetManager::readContent_(const Slot& slot, juce::MemoryBlock& block) const
{
    // A contentId of 0 marks an empty slot, for which there is nothing to query.
    if (slot.record->contentId == 0 || connection == nullptr)
        return false;

    // Only while the slot's row still is what the cache says: another process may have deleted,
    // overwritten or cleared the preset since. A slot row whose content row is missing is not read.
    ScopedStatement statement(*connection,
                              "SELECT c.content, c.contentid IS NULL FROM presets p LEFT JOIN "
                              "presetcontents c ON c.contentid = p.contentid WHERE p.presetid = ?1 "
                              "AND p.bankid = ?2 AND p.contentid = ?3");
    // All three ids come from the cache and must match one row. If the cache says content 7 but
    // the row now points to content 9, no row comes back and the read fails instead of returning
    // another preset's content.
    statement.bindInt64(1, slot.presetId);
    statement.bindInt64(2, slot.bankId);
    statement.bindInt64(3, slot.record->contentId);

    if (!statement.step())
    {
        // No row can mean a changed slot or a failed read, so the result code is passed on before
        // the statement goes.
        noteReadResult_(statement.getResultCode());
        return false;
    }

    // The left join still yields a row when the content row is gone, with this column set to 1.
    // That keeps the case apart from a slot that no longer matches, which yields no row.
    if (statement.getInt(1) != 0)
        return false;

    // The block is written only at this point, so a failed read leaves the caller's data as it
    // was.
    statement.getBlob(block);
    return true;
}

} // namespace vj
