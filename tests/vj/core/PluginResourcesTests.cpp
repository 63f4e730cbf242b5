/*
 * Checks the start-up of the resources object shared by all plugin cores, against real folders and
 * database files. A test arranges the installation and user folders, hands a fresh object to
 * PluginResources::install(), and receives either an initialised object it must own or null with
 * the reason in getInitialisationError(). Instance and error are static, so an object has to be
 * destroyed before the next is installed, which is why many tests use inner scopes. The later
 * tests cover the user's preset database: restoring it from the factory copy, waiting for a lock,
 * and opening it read-only.
 */
#include "vj/core/PluginResources.h"

#include "vj/core/PreferencesSet.h"
#include "vj/core/base/ComponentUtilities.h"
#include "vj/core/base/Folders.h"
#include "vj/core/base/RegularFileReader.h"
#include "vj/presets/PresetManager.h"

#include "NamedPipe.h"
#include "WithoutDisplay.h"

#include "vj/presets/PresetTestSupport.h"
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace
{

using vj::PluginResources;

/** Resources whose installation and user folders live below the test data root,
    fresh for every test. */
class PluginResourcesTest : public ::testing::Test
{
protected:
    // Requires that no instance is left from an earlier test, then removes files an aborted run
    // may have left. The installation folder and its version file are created, but not the user
    // folder, since creating that is part of what initialisation does. Version 1.0.1 is the one
    // the code under test takes itself to be.
    void SetUp() override
    {
        ASSERT_EQ(PluginResources::getInstance(), nullptr);
        installFolder().deleteRecursively();
        userFolder().deleteRecursively();
        ASSERT_TRUE(installFolder().createDirectory());
        writeInstalledVersion("1.0.1");
        PluginResources::setInitialisationError({});
    }

    void TearDown() override
    {
        installFolder().deleteRecursively();
        userFolder().deleteRecursively();
    }

    // Same relative path as userFolder(), but below the root for data common to all users.
    static juce::File installFolder()
    {
        return vj::getCommonApplicationDataRoot().getChildFile("Vireon").getChildFile("Tavi Vantor");
    }
    static juce::File userFolder()
    {
        return vj::getUserApplicationDataRoot().getChildFile("Vireon").getChildFile("Tavi Vantor");
    }

    // Writes the small XML file from which initialisation learns the installed version. It returns
    // void because ASSERT_TRUE can only be used in such functions.
    static void writeInstalledVersion(const juce::String& version)
    {
        juce::XmlElement info("installation");
        info.setAttribute("installedVersion", version);
        ASSERT_TRUE(info.writeTo(installFolder().getChildFile("installation-info.xml")));
    }

    // Only constructs the object; no initialisation happens until it is passed to install().
    static std::unique_ptr<PluginResources> make(PluginResources::Settings settings = {})
    {
        return std::make_unique<PluginResources>(settings);
    }
};

TEST_F(PluginResourcesTest, InitialisationCreatesFoldersPreferencesAndDatabases)
{
    auto* resources = PluginResources::install(make());
    ASSERT_NE(resources, nullptr);
    // install() answers a raw pointer whose owner is the caller. Destroying it is also what makes
    // getInstance() null again, as the end of the test checks.
    std::unique_ptr<PluginResources> owner(resources);

    EXPECT_TRUE(PluginResources::isReady());
    EXPECT_EQ(resources->getUserDataFolder(), userFolder());
    EXPECT_EQ(resources->getInstallationFolder(), installFolder());
    EXPECT_TRUE(userFolder().isDirectory());
    ASSERT_NE(resources->getPreferences(), nullptr);
    EXPECT_TRUE(
        static_cast<bool>(resources->getPreferences()->getValue(vj::PreferencesSet::kConfirmLosingChanges)));
    EXPECT_TRUE(userFolder().getChildFile("preferences.xml").existsAsFile());

    // A missing factory database leaves its manager closed; the user database is created.
    EXPECT_FALSE(resources->getFactoryPresetManager()->isOpen());
    EXPECT_TRUE(resources->getPresetManager()->isOpen());
    EXPECT_TRUE(userFolder().getChildFile("presets.db").existsAsFile());
    EXPECT_NE(resources->getStuffRepository(), nullptr);
    EXPECT_NE(resources->getTooltipWindow(), nullptr);

    owner.reset();
    EXPECT_EQ(PluginResources::getInstance(), nullptr);
}

// One installed version, tried against the running 1.0.1, with the version of the installer the
// error message has to recommend.
struct VersionCase
{
    const char* installed;
    const char* installerNamed; // empty: initialisation succeeds
};

class InstalledVersionTest : public PluginResourcesTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(InstalledVersionTest, RunningVersionMustMatchTheInstalledOne)
{
    writeInstalledVersion(GetParam().installed);
    std::unique_ptr<PluginResources> resources(PluginResources::install(make()));

    // An empty name marks the case in which the versions match, so there is no message to compare.
    const juce::String named(GetParam().installerNamed);
    if (named.isEmpty())
    {
        EXPECT_NE(resources, nullptr);
        return;
    }
    EXPECT_EQ(resources, nullptr);
    EXPECT_EQ(PluginResources::getInstance(), nullptr);
    // The message quotes the installed version and separately names the installer to run, which
    // differ when the installed version is the older one: with 1.0.0 installed it recommends
    // 1.0.1.
    EXPECT_EQ(
        PluginResources::getInitialisationError(),
        juce::String("Tavi Vantor cannot be loaded because this is version 1.0.1, while the latest version "
                     "installed on your system is ") +
            GetParam().installed + ".\n\nRun the Tavi Vantor " + named + " installer to fix the problem.");
}

INSTANTIATE_TEST_SUITE_P(Versions, InstalledVersionTest,
                         ::testing::Values(VersionCase{"1.0.1", ""}, VersionCase{"1.0.2", "1.0.2"},
                                           VersionCase{"1.0.0", "1.0.1"}, VersionCase{"1.0.1.0", "1.0.1.0"}));

TEST_F(PluginResourcesTest, MissingOrUnreadableInstallationInfoFails)
{
    const auto info = installFolder().getChildFile("installation-info.xml");
    // The empty string stands for a missing file and the other for one that cannot be parsed; both
    // must give the same error. Nothing has to be destroyed between the passes because install()
    // returns null.
    for (const auto* content : {"", "<<< not xml"})
    {
        if (*content == 0)
            info.deleteFile();
        else
            info.replaceWithText(content);
        EXPECT_EQ(PluginResources::install(make()), nullptr);
        EXPECT_EQ(PluginResources::getInitialisationError(),
                  "Installation seems to be corrupted.\nRe-run the installer to fix the problem.");
    }
}

TEST_F(PluginResourcesTest, MissingInstallationFolderFails)
{
    // SetUp() has created the folder, so it is removed again here. The error differs from that for
    // a folder without its version file.
    installFolder().deleteRecursively();
    EXPECT_EQ(PluginResources::install(make()), nullptr);
    EXPECT_EQ(PluginResources::getInitialisationError(), "Unable to access this folder:\n" +
                                                             installFolder().getFullPathName() +
                                                             "\nRepeat installation to fix the problem");
}

/** Resources that refuse to replace a stray file with the user folder. */
struct RefusingResources : PluginResources
{
    RefusingResources() : PluginResources(Settings()) {}
    // Answers "no" in place of a question to the user, so the test can run unattended.
    bool askToReplaceFileWithFolder(const juce::String&, const juce::String&) override { return false; }
};

TEST_F(PluginResourcesTest, UserFolderBlockedByAFileFailsAndKeepsTheFile)
{
    // SetUp() deleted the user folder and possibly left no parent, so the parent is made first.
    // Then a plain file takes the folder's own name, and its text must survive the refused start.
    ASSERT_TRUE(userFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE(userFolder().replaceWithText("user data"));
    EXPECT_EQ(PluginResources::install(std::make_unique<RefusingResources>()), nullptr);
    EXPECT_EQ(PluginResources::getInitialisationError(),
              "Unable to create or access this folder:\n" + userFolder().getFullPathName());
    EXPECT_EQ(userFolder().loadFileAsString(), "user data");
}

TEST_F(PluginResourcesTest, WithoutADisplayAFileInPlaceOfTheUserFolderFailsWithoutAsking)
{
    // True means that this run has nothing left to do. The remaining lines are for a process
    // without a display, which the next assertion confirms.
    if (vj::test::rerunWithoutDisplay())
        return;

    ASSERT_FALSE(vj::hasDisplay());
    ASSERT_TRUE(userFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE(userFolder().replaceWithText("user data"));
    // Uses the ordinary resources, not RefusingResources: with nobody to ask, the start must fail
    // as if the user had declined, and keep the file.
    EXPECT_EQ(PluginResources::install(make()), nullptr);
    EXPECT_EQ(PluginResources::getInitialisationError(),
              "Unable to create or access this folder:\n" + userFolder().getFullPathName());
    EXPECT_EQ(userFolder().loadFileAsString(), "user data");
}

TEST_F(PluginResourcesTest, PreferencesFileThatIsANamedPipeIsKeptAsideAndDefaultsApply)
{
    const auto preferences = userFolder().getChildFile("preferences.xml");
    // Opening a named pipe for reading blocks until something opens it for writing, so a start
    // that simply read the preferences would hang. Hence the 20 second limit around install().
    const vj::test::NamedPipe pipe(preferences);
    ASSERT_TRUE(pipe.wasCreated());

    std::unique_ptr<PluginResources> resources;
    EXPECT_TRUE(pipe.returnsWithin(20000, [&] { resources.reset(PluginResources::install(make())); }));
    ASSERT_NE(resources, nullptr);
    EXPECT_TRUE(
        static_cast<bool>(resources->getPreferences()->getValue(vj::PreferencesSet::kConfirmLosingChanges)));
    // A regular file has taken the pipe's place, while the pipe itself was renamed with the suffix
    // .refused instead of being deleted.
    EXPECT_TRUE(vj::RegularFileReader::isRegularFile(preferences));
    EXPECT_TRUE(preferences.getSiblingFile("preferences.xml.refused").exists());
}

TEST_F(PluginResourcesTest, EmptyUserDatabaseIsRestoredFromTheFactoryDatabase)
{
    const auto factory = installFolder().getChildFile("factory-presets.db");
    ASSERT_TRUE(vj::PresetManager::createDatabase(factory));
    ASSERT_TRUE(userFolder().createDirectory());
    const auto user = userFolder().getChildFile("presets.db");
    // A user database of zero bytes holds nothing worth keeping, so it may be replaced by the
    // factory copy.
    ASSERT_TRUE(user.create());
    ASSERT_EQ(user.getSize(), 0);
    // SQLite looks for a rollback journal under exactly this name. One left beside the restored
    // file would belong to other contents, so it has to go when the database is replaced.
    const auto staleJournal = user.getSiblingFile("presets.db-journal");
    ASSERT_TRUE(staleJournal.replaceWithText("left by a crashed process"));

    std::unique_ptr<PluginResources> resources(PluginResources::install(
        make(PluginResources::Settings().setRestoreUserDatabase(true).setPresetsPerBank(0))));
    ASSERT_NE(resources, nullptr);
    // Equal sizes show that the factory file was copied; a database merely created anew is not
    // what is wanted here.
    EXPECT_EQ(user.getSize(), factory.getSize());
    EXPECT_FALSE(staleJournal.existsAsFile());
    EXPECT_TRUE(resources->getPresetManager()->isOpen());
    EXPECT_TRUE(resources->getFactoryPresetManager()->isOpen());
}

TEST_F(PluginResourcesTest, ExistingUserDataIsNeverReplaced)
{
    ASSERT_TRUE(vj::PresetManager::createDatabase(installFolder().getChildFile("factory-presets.db")));
    ASSERT_TRUE(userFolder().createDirectory());
    const auto user = userFolder().getChildFile("presets.db");
    // A valid database without banks, made directly by createDatabase(). It counts as user data
    // even with restoring switched on, in contrast to the zero-byte file of the test above.
    ASSERT_TRUE(vj::PresetManager::createDatabase(user));
    const auto before = user.getLastModificationTime();
    const auto size = user.getSize();

    std::unique_ptr<PluginResources> resources(
        PluginResources::install(make(PluginResources::Settings().setRestoreUserDatabase(true))));
    ASSERT_NE(resources, nullptr);
    // Size and modification time together show that the file was neither replaced nor written to
    // during the start.
    EXPECT_EQ(user.getSize(), size);
    EXPECT_EQ(user.getLastModificationTime(), before);
}

/** Records the order of the initialisation hooks. */
struct HookResources : PluginResources
{
    explicit HookResources(bool assetsOk) : PluginResources(Settings()), assetsOk(assetsOk) {}
    bool loadAssets(vj::StuffRepository&) override
    {
        calls.add("loadAssets");
        if (!assetsOk)
            setInitialisationError("unable to load: box_main.bin");
        return assetsOk;
    }
    void assetsLoaded(vj::StuffRepository&) override { calls.add("assetsLoaded"); }
    void afterAssetsLoaded(vj::StuffRepository&) override { calls.add("afterAssetsLoaded"); }
    void registerPreferences(vj::PreferencesSet& prefs) override
    {
        calls.add("registerPreferences");
        // Adds preference 1 with the default -14, which the tests look up by its number and, in
        // the file, by its name.
        prefs.registerPreference(1, "meterCalibration", -14, false);
    }
    bool finishInitialisation() override
    {
        calls.add("finishInitialisation");
        return true;
    }
    bool assetsOk;
    juce::StringArray calls;
};

TEST_F(PluginResourcesTest, HooksRunInOrderAndAFailedAssetLoadStopsInitialisation)
{
    {
        auto resources = std::make_unique<HookResources>(true);
        // install() takes over the unique_ptr, so a plain pointer is kept to read `calls`
        // afterwards. It stays valid as long as `owner`, which holds the same object.
        auto* raw = resources.get();
        std::unique_ptr<PluginResources> owner(PluginResources::install(std::move(resources)));
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(raw->calls.joinIntoString(","),
                  "loadAssets,assetsLoaded,afterAssetsLoaded,registerPreferences,finishInitialisation");
        EXPECT_EQ(static_cast<int>(owner->getPreferences()->getValue(1)), -14);
        EXPECT_FALSE(owner->initialise()); // only once
    }
    // The scope above has destroyed the first object, so a new one can be installed. The text set
    // inside loadAssets() must come through unchanged.
    EXPECT_EQ(PluginResources::install(std::make_unique<HookResources>(false)), nullptr);
    EXPECT_EQ(PluginResources::getInitialisationError(), "unable to load: box_main.bin");
}

TEST_F(PluginResourcesTest, StoredPreferencesSurviveAndNewOnesAreAdded)
{
    {
        std::unique_ptr<PluginResources> first(PluginResources::install(make()));
        ASSERT_NE(first, nullptr);
        // The default is true, so only a value read back from disk can make the second start
        // answer false.
        first->getPreferences()->setValue(vj::PreferencesSet::kConfirmLosingChanges, false, true, false);
    }
    // HookResources registers a preference the stored file does not know yet. The new one must be
    // added to the file without resetting the old one.
    std::unique_ptr<PluginResources> second(PluginResources::install(std::make_unique<HookResources>(true)));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(
        static_cast<bool>(second->getPreferences()->getValue(vj::PreferencesSet::kConfirmLosingChanges)));
    EXPECT_TRUE(userFolder().getChildFile("preferences.xml").loadFileAsString().contains("meterCalibration"));
}

} // namespace

TEST_F(PluginResourcesTest, AFactoryCopyThatIsNotAnIntactDatabaseNeverReplacesTheUserDatabase)
{
    // A cut-off copy reads as a file of the wrong size or a damaged database: the copy of a factory
    // file that is itself cut off is refused like one cut off on its way.
    const auto factory = installFolder().getChildFile("factory-presets.db");
    ASSERT_TRUE(vj::PresetManager::createDatabase(factory));
    {
        vj::PresetManager writer("Tavi Vantor", 0, factory);
        ASSERT_TRUE(writer.open(true));
        // Each name has 4 * 60 = 240 characters plus a number, so 40 banks add over 9600
        // characters. The file then spans enough data that cutting it in half removes real
        // content.
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(
                writer.insertBank(-1, juce::String::repeatedString("bank", 60) + juce::String(i), {}));
    }
    juce::MemoryBlock whole;
    ASSERT_TRUE(factory.loadFileAsData(whole));
    // The scope has closed the writer, so the file is complete when read. It is then replaced by
    // its own first half.
    ASSERT_TRUE(factory.replaceWithData(whole.getData(), whole.getSize() / 2));
    ASSERT_TRUE(userFolder().createDirectory());
    const auto user = userFolder().getChildFile("presets.db");

    std::unique_ptr<PluginResources> resources(PluginResources::install(
        make(PluginResources::Settings().setRestoreUserDatabase(true).setPresetsPerBank(0))));
    ASSERT_NE(resources, nullptr);
    EXPECT_TRUE(resources->getPresetManager()->isOpen()) << resources->getPresetManager()->getLastError();
    // The damaged copy is dropped and a new database is made in its place, hence open but without
    // any of the 40 banks.
    EXPECT_EQ(resources->getPresetManager()->getNumBanks(), 0) << "a new, empty user database";
    EXPECT_NE(user.getSize(), factory.getSize());
    // No temporary copy may stay behind in the user folder after the refusal.
    EXPECT_EQ(userFolder().findChildFiles(juce::File::findFiles, false, "*.tmp").size(), 0);
}

TEST_F(PluginResourcesTest, AUserDatabaseLockedByAnotherProcessIsOpenedOnceTheLockIsGone)
{
    ASSERT_TRUE(userFolder().createDirectory());
    const auto user = userFolder().getChildFile("presets.db");
    ASSERT_TRUE(vj::PresetManager::createDatabase(user));

    // Holds an exclusive SQLite transaction from a separate program, so that even reading the user
    // database is refused until release() is called.
    vj::test::TransactionInAnotherProgram other(user, "BEGIN EXCLUSIVE");
    ASSERT_TRUE(other.isOpen());

    // Neither the opening nor its retries wait for the lock on the message thread.
    const auto started = juce::Time::getMillisecondCounter();
    std::unique_ptr<PluginResources> resources(PluginResources::install(make()));
    // Start-up has to take less than half the lock wait, which proves it did not sit out that
    // wait. The resources are still installed, only with the preset manager closed.
    EXPECT_LT(juce::Time::getMillisecondCounter() - started,
              (juce::uint32)vj::PresetManager::kLockWaitMs / 2);
    ASSERT_NE(resources, nullptr);
    auto* presets = resources->getPresetManager();
    ASSERT_FALSE(presets->isOpen());
    // Locked must be told apart from damaged: the file is intact and merely in use, so it calls
    // for another attempt and not for a replacement.
    EXPECT_FALSE(presets->isDatabaseDamaged());
    EXPECT_TRUE(presets->isDatabaseLocked());

    // Runs the message loop in slices of 10 ms for 3.5 seconds and keeps the longest pass. A retry
    // that waited for the lock on this thread would show up as one long pass.
    juce::uint32 longestStall = 0;
    for (auto last = juce::Time::getMillisecondCounter(), end = last + 3500; last < end;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        const auto now = juce::Time::getMillisecondCounter();
        longestStall = juce::jmax(longestStall, now - last);
        last = now;
    }
    EXPECT_LT(longestStall, (juce::uint32)vj::PresetManager::kLockWaitMs / 2);
    EXPECT_FALSE(presets->isOpen());

    ASSERT_TRUE(other.release("COMMIT"));
    // Gives the retries up to ten seconds in steps of 100 ms and stops as soon as the database is
    // open. No call from the test triggers the opening.
    for (int waited = 0; waited < 10000 && !presets->isOpen(); waited += 100)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_TRUE(presets->isOpen()) << presets->getLastError();
}

TEST_F(PluginResourcesTest, AUserDatabaseMadeWhileTheFactoryCopyFailedGetsTheFactoryPresetsAtALaterStart)
{
    // The first start finds no factory database to copy.
    const auto settings = PluginResources::Settings().setRestoreUserDatabase(true).setPresetsPerBank(0);
    {
        std::unique_ptr<PluginResources> resources(PluginResources::install(make(settings)));
        ASSERT_NE(resources, nullptr);
        // The start succeeds anyway: without a factory file the user gets a new database with no
        // banks. Leaving the scope closes it before the second start.
        ASSERT_TRUE(resources->getPresetManager()->isOpen());
        EXPECT_EQ(resources->getPresetManager()->getNumBanks(), 0);
    }

    const auto factory = installFolder().getChildFile("factory-presets.db");
    ASSERT_TRUE(vj::PresetManager::createDatabase(factory));
    {
        // The scope closes the writer, so its bank is in the file before the next start copies it.
        vj::PresetManager writer("Tavi Vantor", 0, factory);
        ASSERT_TRUE(writer.open(true));
        ASSERT_TRUE(writer.insertBank(-1, "Factory", {}));
    }

    std::unique_ptr<PluginResources> resources(PluginResources::install(make(settings)));
    ASSERT_NE(resources, nullptr);
    auto* presets = resources->getPresetManager();
    ASSERT_TRUE(presets->isOpen()) << presets->getLastError();
    // The empty database made by the first start did not count as user data and was filled from
    // the factory file. ExistingUserDataIsNeverReplaced shows the opposite outcome for a database
    // made in another way.
    ASSERT_EQ(presets->getNumBanks(), 1);
    EXPECT_EQ(presets->getBankName(0), "Factory");
}

namespace
{
/** Makes a file unwritable for as long as it lives: by its permissions, or, for a user whom
    permissions do not stop, by a read-only bind mount of the file onto itself. */
class UnwritableFile
{
public:
    explicit UnwritableFile(const juce::File& fileToProtect) : file(fileToProtect)
    {
        // The pointer refers to the path string kept inside `file`, so it stays valid for the
        // mount calls below.
        const auto path = file.getFullPathName().toRawUTF8();
        file.setReadOnly(true);
        // Permissions are enough for an ordinary user. Root can still write at this point and
        // needs the mount.
        if (!file.hasWriteAccess())
            return;
        // Linux ignores the read-only flag when a bind mount is first made, so it takes a second
        // call that remounts it read-only. If that fails, everything is undone and isUnwritable()
        // answers false.
        mounted = ::mount(path, path, nullptr, MS_BIND, nullptr) == 0;
        if (mounted && ::mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            release();
    }
    ~UnwritableFile() { release(); }

    bool isUnwritable() const { return mounted || !file.hasWriteAccess(); }

private:
    // Unmounts first, because permissions cannot be changed through a read-only mount. MNT_DETACH
    // lets the unmount succeed even while the file is open. A second call does no harm, which
    // matters when the constructor has already released.
    void release()
    {
        if (mounted)
            ::umount2(file.getFullPathName().toRawUTF8(), MNT_DETACH);
        mounted = false;
        file.setReadOnly(false);
    }

    juce::File file;
    bool mounted = false;
};
} // namespace

TEST_F(PluginResourcesTest, AUserDatabaseThatCannotBeWrittenIsOpenedReadOnly)
{
    ASSERT_TRUE(userFolder().createDirectory());
    const auto user = userFolder().getChildFile("presets.db");
    ASSERT_TRUE(vj::PresetManager::createDatabase(user));
    {
        vj::PresetManager writer("Tavi Vantor", 0, user);
        ASSERT_TRUE(writer.open(true));
        ASSERT_TRUE(writer.insertBank(-1, "Mine", {}));
    }
    // Declared before `resources`, so it is destroyed after them: the database is closed first,
    // then the file becomes writable again, and only then does TearDown() delete it.
    UnwritableFile unwritable(user);
    if (!unwritable.isUnwritable())
        GTEST_SKIP() << "no way to make a file unwritable for this user";

    std::unique_ptr<PluginResources> resources(
        PluginResources::install(make(PluginResources::Settings().setPresetsPerBank(0))));
    ASSERT_NE(resources, nullptr);
    auto* presets = resources->getPresetManager();
    ASSERT_TRUE(presets->isOpen()) << presets->getLastError();
    EXPECT_TRUE(presets->isDatabaseReadOnly());
    EXPECT_EQ(presets->getBankName(0), "Mine");
    // Reading works, but a change must be refused by the return value.
    EXPECT_FALSE(presets->renameBank(0, "Other"));
}
