#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vj
{

class PresetDatabaseConnection;
class ScopedTransaction;

/** One preset database: banks of numbered slots, each slot empty or holding a named preset with a
    flag word and a state blob.

    The banks, slots, names and flags live in an in-memory cache that every query answers from; the
    blobs are read from the database when asked for. Every change runs as one SQL transaction, reads
    the cache anew before the transaction ends and swaps it in only after the commit, so a change
    that fails anywhere returns false and leaves both the database and the cache as they were.

    Changes are announced twice: an action message whose text starts with "pm_" (delivered later on
    the message thread) and a call of the `Listener` operation, made at once on the changing thread
    while the write lock is held.

    Thread safety: queries take the read lock, changes and openings the write lock (re-entrant, so a
    listener may query or change the manager). Positions out of range are answered as for a closed
    database and refused by changes, so a bank deleted by another thread never leads out of bounds.
*/
class PresetManager : public juce::ActionBroadcaster
{
public:
    /** The version code of banks created by this product (1.0.1), and the merge marker. */
    static constexpr int kVersionCode = 0x10001;

    /** The longest preset name a user can give: name prompts offer and accept at most this many
        characters, and a product's name rule holds incoming names to it. */
    static constexpr int kMaxPresetNameLength = 63;

    /** The name a preset or bank whose stored name is blank under the name rule is shown by. */
    static constexpr const char* kUntitledName = "Untitled";

    /** In variable size, bank files may ask for slot indices below this bound only. */
    static constexpr int kMaxSlotsPerVariableBank = 16384;

    struct CompareOptions
    {
        bool compareFlag = true;
    };

    struct PresetData
    {
        juce::String name;
        int flag = 0;
        juce::MemoryBlock content;
        juce::String productName;

        /** A "preset" element; with inlineContent and a valid state blob the state's XML is its
            child, otherwise the content is Base64 text in the "content" attribute. */
        std::unique_ptr<juce::XmlElement> toXml(bool inlineContent) const;

        bool isSameAsStoredPreset(PresetManager& manager, int bank, int preset,
                                  const CompareOptions& options) const;
    };

    struct BankData
    {
        juce::String name;
        juce::String allowCondition;
        int createdWithVersionCode = kVersionCode;
        juce::String productName;
        std::map<int, PresetData> presets; // slot index to preset; only non-empty slots

        bool isSameAsStoredBank(PresetManager& manager, int bank, const CompareOptions& options) const;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void databaseOpened() {}
        virtual void databaseClosed() {}
        virtual void bankInserted(int /*bank*/) {}
        virtual void bankDeleted(int /*bank*/) {}
        virtual void bankCleared(int /*bank*/) {}
        virtual void bankChanged(int /*bank*/) {}
        virtual void bankMoved(int /*from*/, int /*to*/) {}
        virtual void presetInserted(int /*bank*/, int /*preset*/) {}
        virtual void presetDeleted(int /*bank*/, int /*preset*/) {}
        virtual void presetChanged(int /*bank*/, int /*preset*/) {}
        virtual void presetMoved(int /*bank*/, int /*from*/, int /*to*/) {}
        virtual void banksAvailabilityChanged() {}
    };

    class BankConditionEvaluator
    {
    public:
        virtual ~BankConditionEvaluator() = default;
        virtual bool isAllowed(const juce::String& allowCondition) = 0;
    };

    class LegacyFormatConverter
    {
    public:
        virtual ~LegacyFormatConverter() = default;
        virtual std::unique_ptr<juce::XmlElement>
        convertPreset(const juce::XmlElement& legacyPreset, const juce::String& nameHint, int reserved) = 0;
        virtual juce::String getLegacyPresetFilePattern() = 0;
        virtual std::unique_ptr<juce::XmlElement> convertBank(const juce::XmlElement& legacyBank,
                                                              const juce::String& nameHint) = 0;
        virtual juce::String getLegacyBankFilePattern() = 0;
        virtual bool handlesPresets() = 0;
        virtual bool handlesBanks() = 0;
    };

    class PresetContentConverter
    {
    public:
        virtual ~PresetContentConverter() = default;
        virtual std::optional<juce::MemoryBlock> convertContent(const juce::MemoryBlock& foreignContent) = 0;
    };

    struct BankRecord
    {
        juce::String name;
        int createdWithVersionCode = 0;
        juce::String allowCondition;
        bool available = true;
        std::vector<juce::int64> presetIds; // element i is the slot with index i
    };

    struct PresetRecord
    {
        juce::String name;
        juce::int64 contentId = 0; // 0 for an empty slot
        int flag = 0;
    };

    PresetManager(const juce::String& productName, int presetsPerBank, const juce::File& databaseFile);
    ~PresetManager() override;

    //==============================================================================
    // Database

    /** Creates a new database file with the schema; true when every step succeeded. A file this call
        created is removed again when a step fails; an existing file is never removed. */
    static bool createDatabase(const juce::File& file);

    /** True when the file opens as a database and SQLite's integrity check finds nothing wrong. */
    static bool isIntactDatabase(const juce::File& file);

    /** How long a change waits for another program's lock on the file before it fails. */
    static constexpr int kLockWaitMs = 2000;

    /** Opens the database read-only or writable, upgrades and repairs it and fills the cache,
        waiting at most lockWaitMs for another program's lock. On failure the manager stays
        closed; `getLastError` says why. */
    bool open(bool writable, int lockWaitMs = kLockWaitMs);

    void close(bool notify);

    /** Rebuilds the cache from the database; on failure the cache stays as it was. */
    bool reloadCache();

    /** Rebuilds the cache when another connection (another process) has changed the file since
        the cache was read, and opens the file anew when the one at the database's path is no
        longer the file that was opened (deleted, replaced or moved aside); true when it did. */
    bool reloadIfChangedElsewhere();

    int getUserVersion();
    int readUserVersion();
    bool setUserVersion(int version);

    const juce::String& getProductName() const { return productName; }
    const juce::File& getDatabaseFile() const { return databaseFile; }

    /** Why the last opening or change failed in the database (refusals of a closed or read-only
        manager and of positions out of range give no reason); empty after a success. */
    juce::String getLastError() const;

    /** True when SQLite found the file damaged or not a database (SQLITE_CORRUPT or SQLITE_NOTADB)
        when opening it or in a later read or change, as opposed to a locked, unwritable, missing
        or inconsistent one. Only such a file may be moved aside. A change that finds the damage
        closes the manager (with notification); a read that finds it makes the next change do so. */
    bool isDatabaseDamaged() const;

    /** True when the last opening or change failed because another program held the file locked. */
    bool isDatabaseLocked() const;

    /** True while the manager is open read-only, or when its last writable opening failed because
        the file cannot be written (permissions, read-only media). */
    bool isDatabaseReadOnly() const;

    //==============================================================================
    // Listeners and hooks

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    bool setBankConditionEvaluator(std::unique_ptr<BankConditionEvaluator> evaluator);
    void setLegacyFormatConverter(std::unique_ptr<LegacyFormatConverter> converter);
    LegacyFormatConverter* getLegacyFormatConverter() const { return legacyFormatConverter.get(); }
    void addPresetContentConverter(const juce::String& productName,
                                   std::unique_ptr<PresetContentConverter> converter);

    /** Re-evaluates every bank's availability; true (and `banksAvailabilityChanged`) when one changed. */
    bool updateBanksAvailability();

    //==============================================================================
    // Queries

    bool isOpen() const;
    int getPresetsPerBank() const { return presetsPerBank; }
    bool hasFixedBankSize() const { return presetsPerBank > 0; }

    int getNumBanks() const;
    int getNumPresets(int bank) const;
    /** As `getPresetName`, for banks. */
    juce::String getBankName(int bank) const;
    juce::String getBankAllowCondition(int bank) const;
    int getBankCreatedWithVersionCode(int bank) const;
    bool isBankAvailable(int bank) const;
    bool isBankEmpty(int bank) const;

    juce::int64 getPresetId(int bank, int preset) const;
    /** The stored name under the name rule (`PresetNames`); blank ones read as kUntitledName. */
    juce::String getPresetName(int bank, int preset) const;
    int getPresetFlag(int bank, int preset) const;
    bool isPresetEmpty(int bank, int preset) const;

    bool findPresetById(juce::int64 presetId, int& bank, int& preset) const;
    std::optional<std::pair<int, int>> findPresetById(juce::int64 presetId) const;
    /** The non-empty preset with that id, only when it has that name (as `getPresetName` gives it)
        and, unless bankName is empty, lies in a bank of that name: a reference from elsewhere (a
        state made with another database) names a preset here only when all of it agrees. */
    std::optional<std::pair<int, int>> findPresetByIdAndName(juce::int64 presetId, const juce::String& name,
                                                             const juce::String& bankName) const;

    /** Replaces the block with the slot's stored blob. False, with the block unchanged, for an
        empty slot, a slot whose content row is missing, or when the blob cannot be read. */
    bool getPresetContent(int bank, int preset, juce::MemoryBlock& block) const;
    bool getPresetContentById(juce::int64 presetId, juce::MemoryBlock& block) const;

    //==============================================================================
    // Changes: each returns false, changing nothing, on a closed or read-only manager, for a
    // position out of range, or when a statement fails. An insertion position below 0 appends. A
    // change that finds the file at the database's path replaced fails and opens that file anew;
    // one that finds it gone fails and closes the manager.

    bool insertBank(int position, const juce::String& name, const juce::String& allowCondition);
    bool renameBank(int bank, const juce::String& name);
    bool setBankAllowCondition(int bank, const juce::String& condition, bool notify);
    bool moveBank(int from, int to);
    bool clearBank(int bank, bool notify);
    bool deleteBank(int bank);
    bool insertBankData(int position, const BankData& data);

    bool storePresetData(bool insert, int bank, int index, const PresetData& data);
    bool insertEmptyPreset(int bank, int index);
    bool deletePreset(int bank, int preset);
    bool setPresetFlag(int bank, int preset, int flag);
    bool setPresetContent(int bank, int preset, const juce::MemoryBlock& blob);
    bool renamePreset(int bank, int preset, const juce::String& name);
    bool clearPreset(int bank, int preset);
    bool movePreset(int bank, int from, int to);

    //==============================================================================
    // Preset and bank elements

    std::unique_ptr<juce::XmlElement> presetToXml(int bank, int preset, bool inlineContent) const;
    std::unique_ptr<juce::XmlElement> presetToXmlById(juce::int64 presetId, bool inlineContent) const;
    std::unique_ptr<juce::XmlElement> bankToXml(int bank, bool inlineContent) const;
    std::unique_ptr<juce::XmlElement> bankToXmlById(juce::int64 bankId, bool inlineContent) const;

    std::unique_ptr<juce::XmlElement> upgradePresetXml(std::unique_ptr<juce::XmlElement> element,
                                                       const juce::String& nameHint);
    std::unique_ptr<juce::XmlElement> upgradeBankXml(std::unique_ptr<juce::XmlElement> element,
                                                     const juce::String& nameHint);
    std::optional<PresetData> parsePresetXml(std::unique_ptr<juce::XmlElement> element,
                                             const juce::String& nameHint);
    std::optional<BankData> parseBankXml(std::unique_ptr<juce::XmlElement> element,
                                         const juce::String& nameHint);

    /** The name an incoming preset is stored under, for a product that reserves names; none keeps it. */
    using PresetNameRule = std::function<juce::String(const juce::String&)>;

    bool importPresetXml(bool insert, int bank, int index, std::unique_ptr<juce::XmlElement> element,
                         const juce::String& nameHint, const PresetNameRule& admissibleName = {});
    bool importBankXml(int position, std::unique_ptr<juce::XmlElement> element, const juce::String& nameHint,
                       const PresetNameRule& admissibleName = {});

    /** Takes the first "preset" child off the bank element, deleting the children before it. */
    static std::unique_ptr<juce::XmlElement> takeNextPresetChild(juce::XmlElement& bankElement);

    //==============================================================================
    // Factory merge and copy

    /** Appends the factory banks created by a newer product than this database's user version, all
        in one transaction that first reads the user version again, so banks another process merged
        meanwhile are not added twice. Returns how many were found (rejected elements included), 0
        when already merged, -1 when the merge cannot run or fails (then nothing is changed). */
    int mergeNewFactoryBanks(PresetManager& factory);

    /** Copies the whole database into the file with SQLite's online backup (the file is created when
        missing); refuses the manager's own file. */
    bool copyDatabaseTo(const juce::File& file);

private:
    struct Cache
    {
        std::map<juce::int64, BankRecord> bankRecords;
        std::map<juce::int64, PresetRecord> presetRecords;
        std::vector<juce::int64> bankIdByIndex; // element i is the id of the bank at position i
        juce::int64 dataVersion = -1;           // the file's data version the cache was read at
    };

    struct Slot
    {
        juce::int64 bankId = 0;
        juce::int64 presetId = 0;
        int index = -1;
        const PresetRecord* record = nullptr;
    };

    // Cache access; the caller holds a lock. Out of range or closed gives none.
    const BankRecord* bankAt_(int bank, juce::int64* bankId = nullptr) const;
    std::optional<Slot> slotAt_(int bank, int preset) const;
    std::optional<std::pair<int, int>> findPresetById_(juce::int64 presetId) const;

    /** The device and inode of a file, which tell the file that was opened from one put in its
        place since. */
    struct FileIdentity
    {
        juce::uint64 device = 0;
        juce::uint64 inode = 0;
        bool operator==(const FileIdentity& other) const
        {
            return device == other.device && inode == other.inode;
        }
    };
    static std::optional<FileIdentity> identityOf_(const juce::File& file);
    bool isFileReplaced_() const;
    bool reopenReplacedFile_(const juce::String& what);

    bool openSteps_(bool shouldBeWritable, int lockWaitMs);
    bool upgradeSchema_();
    bool hasLastingIds_();
    bool upgradeToLastingIds_();
    bool repairFixedSizeBanks_();
    bool readCache_(Cache& fresh);
    void installCache_(Cache&& fresh);

    /** Reads the cache anew and installs it; on failure the cache stays as it was. */
    bool rereadCache_();
    juce::int64 readDataVersion_() const;

    /** What the row writes of a change came to. */
    enum class Writes
    {
        done,
        conflict, ///< a row is not what the cache says: another process changed the file
        failed    ///< a statement failed
    };

    static Writes writtenIf_(bool ok) { return ok ? Writes::done : Writes::failed; }

    /** The claim's outcome when it does not hold, otherwise that of the writes after it. */
    template <typename WriteRows> static Writes afterClaim_(Writes claim, WriteRows&& writeRows)
    {
        return claim != Writes::done ? claim : writtenIf_(writeRows());
    }

    // Row claims, run first in a change (whose transaction holds the file's write lock): the row the
    // cache names must still be exactly what the cache says. When another process has changed or
    // deleted it, the claim gives a conflict and the change fails and reloads.
    Writes claimSlotRow_(const Slot& slot);
    Writes claimBankRow_(juce::int64 bankId, int position, bool withAllSlots = false);
    bool fail_(const juce::String& what, bool reportedBySqlite = true);
    bool fail_(const juce::String& what, const ScopedTransaction& transaction);
    void succeed_();
    void noteReadResult_(int resultCode) const;
    void closeDamaged_();
    bool canChange_() const;

    /** Runs the writes in a transaction, reads the cache anew and commits; installs the new cache
        only after the commit. The caller holds the write lock. */
    bool change_(const char* what, const std::function<Writes()>& writeRows);
    bool changeSteps_(const char* what, const std::function<Writes()>& writeRows);

    /** Sends the action message: the action name followed by its arguments as TokenList tokens. */
    void announce_(const juce::String& action, std::initializer_list<int> arguments = {});

    // Row statements: run inside a change; each reports whether it succeeded.
    bool shiftBankIndices(bool increment, int from, bool fromInclusive, int to, bool toInclusive);
    bool shiftPresetIndices(bool increment, juce::int64 bankId, int from, bool fromInclusive, int to,
                            bool toInclusive);
    juce::int64 insertBankRow(int position, const juce::String& name, int versionCode,
                              const juce::String& allowCondition);
    bool setBankNameRow(juce::int64 bankId, const juce::String& name);
    bool setBankAllowConditionRow(juce::int64 bankId, const juce::String& condition);
    bool setBankIndexRow(juce::int64 bankId, int position);
    bool deleteBankRow(juce::int64 bankId);
    juce::int64 insertPresetRow(juce::int64 bankId, int index, const juce::String& name, int flag,
                                juce::int64 contentId);
    bool setPresetNameRow(juce::int64 presetId, const juce::String& name);
    bool setPresetFlagRow(juce::int64 presetId, int flag);
    bool setPresetIndexRow(juce::int64 presetId, int index);
    bool setPresetContentIdRow(juce::int64 presetId, juce::int64 contentId);
    bool clearPresetRow(juce::int64 presetId);
    bool deletePresetRow(juce::int64 presetId);
    juce::int64 insertContentRow(const juce::MemoryBlock& blob);
    bool deleteContentRow(juce::int64 contentId);
    bool runRowStatement_(const char* sql, std::initializer_list<juce::int64> values);

    // Slot changes shared by the public ones (whole changes), and the row writes they share (run
    // inside a change's transaction).
    bool insertPreset(int bank, int index, const juce::String& name, int flag, const juce::MemoryBlock* blob);
    bool replacePreset(int bank, int preset, const juce::String& name, int flag,
                       const juce::MemoryBlock* blob);
    Writes writeReplacePreset_(const Slot& slot, const juce::String& name, int flag,
                               const juce::MemoryBlock* blob);
    Writes writeDeletePreset_(const Slot& slot, int index);
    bool writeBankData_(int position, const BankData& data);

    std::unique_ptr<juce::XmlElement> bankToXml_(juce::int64 bankId, bool inlineContent) const;
    bool readContent_(const Slot& slot, juce::MemoryBlock& block) const;
    std::unique_ptr<juce::XmlElement> upgradeXml_(std::unique_ptr<juce::XmlElement> element,
                                                  const juce::String& nameHint, bool isBank);
    bool convertForeignPreset_(juce::XmlElement& preset, PresetContentConverter& converter);

    const juce::String productName;
    const int presetsPerBank;
    const juce::File databaseFile;
    std::unique_ptr<PresetDatabaseConnection> connection; ///< null while closed
    bool writable = false;
    std::optional<FileIdentity> openedIdentity;
    std::atomic<int> cachedUserVersion{-1};
    Cache cache;

    mutable juce::ReadWriteLock lock;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    std::unique_ptr<LegacyFormatConverter> legacyFormatConverter;
    std::map<juce::String, std::unique_ptr<PresetContentConverter>> contentConverters;
    std::unique_ptr<BankConditionEvaluator> bankConditionEvaluator;

    juce::String lastError;
    int lastErrorCode = 0;
    mutable std::atomic<bool> damageFoundByRead{false};

    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};

} // namespace vj
