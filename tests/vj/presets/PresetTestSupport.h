#pragma once

// Fixtures shared by the preset manager tests: real database files in a temporary folder, raw SQL
// to craft damaged databases, and recorders for listener calls and action messages.

#include "vj/presets/PresetManager.h"
#include "vj/presets/PresetStateBlob.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <string>
#include <vector>

namespace vj::test
{

constexpr const char* kProduct = "Tavi Vantor";

/** A fresh folder under the system's temporary folder, removed with its content. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("vj_presets_test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};

/** A tmpfs of a few hundred kilobytes mounted on a temporary folder, to run out of disk space for
    real. Mounting needs privileges: where it fails, `isMounted` is false and the test skips. */
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes) : disk(folder.file("disk"))
    {
        disk.createDirectory();
        const auto options = "size=" + std::to_string(kilobytes) + "k";
        mounted = ::mount("tmpfs", disk.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(disk.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool isMounted() const { return mounted; }
    juce::File file(const juce::String& name) const { return disk.getChildFile(name); }
    const juce::File& get() const { return disk; }

    /** Writes a file that leaves about the given number of bytes free on the disk. */
    void fillLeaving(juce::int64 bytes)
    {
        const auto size = disk.getBytesFreeOnVolume() - bytes;
        juce::FileOutputStream out(filler());
        const juce::HeapBlock<char> zeros(4096, true);
        for (juce::int64 written = 0; written < size; written += 4096)
            out.write(zeros, (size_t)juce::jmin((juce::int64)4096, size - written));
    }

    /** Gives the room taken by `fillLeaving` back. */
    void makeRoom() { filler().deleteFile(); }

private:
    juce::File filler() const { return disk.getChildFile("filler"); }

    TemporaryFolder folder;
    juce::File disk;
    bool mounted = false;
};

/** Runs SQL directly on a database file, outside any manager; fails the test on an error. */
inline void runSql(const juce::File& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(result, SQLITE_OK) << (error != nullptr ? error : "") << " in: " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

/** Another program's connection to a database file, in the middle of a transaction from its
    construction until release() or its end, so that a failed assertion never leaves the lock held. */
class TransactionInAnotherProgram
{
public:
    /** begin opens the transaction: "BEGIN IMMEDIATE" or "BEGIN EXCLUSIVE", with any statements. */
    TransactionInAnotherProgram(const juce::File& file, const char* begin)
    {
        if (sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK)
            open = sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~TransactionInAnotherProgram() { release("ROLLBACK"); }

    /** True when the connection opened and the transaction began. */
    bool isOpen() const { return open; }

    /** Ends the transaction with end ("COMMIT" or "ROLLBACK") and closes the connection; true when
        the transaction ended as asked. */
    bool release(const char* end)
    {
        const bool ended = open && sqlite3_exec(db, end, nullptr, nullptr, nullptr) == SQLITE_OK;
        open = false;
        sqlite3_close(db);
        db = nullptr;
        return ended;
    }

private:
    sqlite3* db = nullptr;
    bool open = false;
};

/** The integers of the first column of a query, read directly from the file. */
inline std::vector<juce::int64> queryInts(const juce::File& file, const std::string& sql)
{
    std::vector<juce::int64> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                values.push_back(sqlite3_column_int64(statement, 0));
        else
            ADD_FAILURE() << sqlite3_errmsg(db) << " in: " << sql;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

/** The first column of the first row as text; empty when there is none. */
inline std::string queryText(const juce::File& file, const std::string& sql)
{
    std::string text;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}

inline juce::int64 queryInt(const juce::File& file, const std::string& sql)
{
    const auto values = queryInts(file, sql);
    return values.empty() ? -12345 : values.front();
}

/** A state blob as the core writes it, holding <state value="..."/>. */
inline juce::MemoryBlock stateBlob(const juce::String& value)
{
    juce::XmlElement state("state");
    state.setAttribute("value", value);
    return PresetStateBlob::fromXml(state);
}

inline juce::MemoryBlock bytes(const char* text)
{
    return juce::MemoryBlock(text, std::strlen(text));
}

/** The bytes as a string, for comparing blobs that may be empty (JUCE's own comparison then hands
    null to memcmp). */
inline std::string asString(const juce::MemoryBlock& block)
{
    return block.isEmpty() ? std::string()
                           : std::string(static_cast<const char*>(block.getData()), block.getSize());
}

inline std::unique_ptr<juce::XmlElement> xml(const juce::String& text)
{
    return juce::parseXML(text);
}

/** Every listener call as text, in order: "bankMoved 0 2". */
class RecordingListener : public PresetManager::Listener
{
public:
    std::vector<std::string> calls;

    void databaseOpened() override { add("databaseOpened"); }
    void databaseClosed() override { add("databaseClosed"); }
    void bankInserted(int b) override { add("bankInserted", {b}); }
    void bankDeleted(int b) override { add("bankDeleted", {b}); }
    void bankCleared(int b) override { add("bankCleared", {b}); }
    void bankChanged(int b) override { add("bankChanged", {b}); }
    void bankMoved(int from, int to) override { add("bankMoved", {from, to}); }
    void presetInserted(int b, int p) override { add("presetInserted", {b, p}); }
    void presetDeleted(int b, int p) override { add("presetDeleted", {b, p}); }
    void presetChanged(int b, int p) override { add("presetChanged", {b, p}); }
    void presetMoved(int b, int from, int to) override { add("presetMoved", {b, from, to}); }
    void banksAvailabilityChanged() override { add("banksAvailabilityChanged"); }

private:
    void add(const char* name, std::initializer_list<int> arguments = {})
    {
        std::string text(name);
        for (const int a : arguments)
            text += " " + std::to_string(a);
        calls.push_back(text);
    }
};

/** The action messages that reach the message thread. */
class MessageRecorder : public juce::ActionListener
{
public:
    explicit MessageRecorder(juce::ActionBroadcaster& source) : broadcaster(source)
    {
        broadcaster.addActionListener(this);
    }
    ~MessageRecorder() override { broadcaster.removeActionListener(this); }

    /** Delivers the messages posted so far and returns every message received. */
    std::vector<std::string> deliver()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return messages;
    }

    void actionListenerCallback(const juce::String& message) override
    {
        messages.push_back(message.toStdString());
    }

private:
    juce::ActionBroadcaster& broadcaster;
    std::vector<std::string> messages;
};

/** Appends banks named by the list, each with `presets` slots filled "<bank>/<slot>". */
inline void addBanks(PresetManager& manager, std::initializer_list<const char*> names, int presets = 0)
{
    for (const char* name : names)
    {
        ASSERT_TRUE(manager.insertBank(-1, name, {}));
        const int bank = manager.getNumBanks() - 1;
        for (int slot = 0; slot < presets; ++slot)
        {
            PresetManager::PresetData data;
            data.name = juce::String(name) + "/" + juce::String(slot);
            data.content = stateBlob(data.name);
            ASSERT_TRUE(manager.storePresetData(!manager.hasFixedBankSize(), bank, slot, data));
        }
    }
}

inline std::vector<std::string> bankNames(const PresetManager& manager)
{
    std::vector<std::string> names;
    for (int b = 0; b < manager.getNumBanks(); ++b)
        names.push_back(manager.getBankName(b).toStdString());
    return names;
}

inline std::vector<std::string> presetNames(const PresetManager& manager, int bank)
{
    std::vector<std::string> names;
    for (int p = 0; p < manager.getNumPresets(bank); ++p)
        names.push_back(manager.getPresetName(bank, p).toStdString());
    return names;
}

/** A database file created with the schema, and helpers to fill it through a manager. */
class DatabaseTest : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    juce::File file = folder.file("presets.db");

    std::unique_ptr<PresetManager> makeManager(int presetsPerBank, bool writable = true)
    {
        auto manager = std::make_unique<PresetManager>(kProduct, presetsPerBank, file);
        EXPECT_TRUE(manager->open(writable)) << manager->getLastError();
        return manager;
    }

    void createDatabase() { ASSERT_TRUE(PresetManager::createDatabase(file)); }
};

} // namespace vj::test
