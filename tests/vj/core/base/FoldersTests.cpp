/*
 * Checks the creation of folders, the moving and copying of files, the user language code and the
 * recording of a plugin's folder in a registry. Most tests use a fixture that gives them a fresh
 * temporary directory and removes it afterwards. Where the code would ask the user a question, a
 * lambda gives the answer and keeps the title and message for comparison. The data roots are
 * redirected for the test run, which the first test confirms.
 */
#include "vj/core/base/Folders.h"
#include "vj/core/base/Registry.h"

#include <gtest/gtest.h>

namespace
{

class FoldersTest : public ::testing::Test
{
protected:
    juce::File dir() const { return temp.getFile(); }

    void SetUp() override { ASSERT_TRUE(dir().createDirectory()); }
    // The directory is no longer empty after most tests, so it has to be removed with its
    // contents.
    void TearDown() override { dir().deleteRecursively(); }

    // Supplies just a unique path; SetUp turns it into a directory.
    juce::TemporaryFile temp;
};

TEST(DataRoots, TestRunRedirectsEveryRootAwayFromTheRealFolders)
{
    const auto root = vj::getDataRootForTesting();
    // Stops here if no test root is set, as the checks below would then compare against an empty
    // path.
    ASSERT_NE(root, juce::File());
    for (const auto& folder :
         {vj::getUserApplicationDataRoot(), vj::getCommonApplicationDataRoot(), vj::getCommonDocumentsRoot()})
    {
        EXPECT_TRUE(folder.isAChildOf(root)) << folder.getFullPathName();
        EXPECT_NE(folder, juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory));
        EXPECT_NE(folder, juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory));
    }
}

TEST_F(FoldersTest, CreateFolderOnExistingWritableFolderAsksNothing)
{
    bool asked = false;
    // The answer would be yes, so the call succeeds either way and only the flag shows whether the
    // question was asked.
    EXPECT_TRUE(vj::createFolderOrFail(dir(), "P", [&](auto&, auto&) { return asked = true; }));
    EXPECT_FALSE(asked);
}

TEST_F(FoldersTest, CreateFolderMakesTheWholeMissingChain)
{
    const auto deep = dir().getChildFile("a/b/c");
    EXPECT_TRUE(vj::createFolderOrFail(deep, "P", nullptr));
    EXPECT_TRUE(deep.isDirectory());
}

TEST_F(FoldersTest, FileInPlaceOfTheFolderIsReplacedOnlyWhenTheUserAgrees)
{
    const auto path = dir().getChildFile("data");
    // Refusal comes first, then consent, both on the same path. Each pass puts a new file there
    // and removes whatever is left at its end.
    for (const bool agree : {false, true})
    {
        SCOPED_TRACE(agree);
        ASSERT_TRUE(path.replaceWithText("keep me"));
        juce::String title, message;
        const bool result = vj::createFolderOrFail(path, "Tavi Vantor",
                                                   [&](auto& t, auto& m)
                                                   {
                                                       title = t;
                                                       message = m;
                                                       return agree;
                                                   });
        EXPECT_EQ(result, agree);
        EXPECT_EQ(path.isDirectory(), agree);
        EXPECT_EQ(title, "Tavi Vantor alert!");
        EXPECT_EQ(message, "The following path must be a folder, but it appears to be a file instead:\n" +
                               path.getFullPathName() +
                               "\nDelete the file and create the folder in its place?");
        if (!agree)
        {
            // A refusal must keep the file's content as well as the file.
            EXPECT_EQ(path.loadFileAsString(), "keep me");
        }
        path.deleteRecursively();
    }
}

TEST_F(FoldersTest, QuestionTitleWithoutProductName)
{
    const auto path = dir().getChildFile("data");
    path.replaceWithText("x");
    juce::String title;
    // With an empty product name the title is a plain "Warning!" instead of the name followed by
    // "alert!".
    vj::createFolderOrFail(path, {},
                           [&](auto& t, auto&)
                           {
                               title = t;
                               return false;
                           });
    EXPECT_EQ(title, "Warning!");
}

TEST_F(FoldersTest, MigrateAndCopyOnlyIntoFreeTargets)
{
    const auto src = dir().getChildFile("src");
    const auto dst = dir().getChildFile("dst");

    src.replaceWithText("s");
    dst.replaceWithText("d");
    // The target is taken, so nothing moves. The last argument decides what happens to the source:
    // false keeps it, true deletes it. The result is false both times and the target keeps its
    // "d".
    EXPECT_FALSE(vj::migrateFile(src, dst, false));
    EXPECT_TRUE(src.existsAsFile());
    EXPECT_FALSE(vj::migrateFile(src, dst, true));
    EXPECT_FALSE(src.exists());
    EXPECT_EQ(dst.loadFileAsString(), "d");

    dst.deleteFile();
    src.replaceWithText("s");
    EXPECT_TRUE(vj::migrateFile(src, dst, false));
    EXPECT_FALSE(src.exists());
    EXPECT_EQ(dst.loadFileAsString(), "s");
    // The source was moved away above, so there is nothing left to migrate even though this target
    // is free.
    EXPECT_FALSE(vj::migrateFile(src, dst.getSiblingFile("other"), false));

    // A file copied onto itself counts as a taken target. The next call fails because its source
    // is missing, and the last one succeeds because src is free again.
    EXPECT_FALSE(vj::copyFileIfAbsent(dst, dst));
    EXPECT_FALSE(vj::copyFileIfAbsent(src, dir().getChildFile("x")));
    EXPECT_TRUE(vj::copyFileIfAbsent(dst, src));
    EXPECT_EQ(src.loadFileAsString(), "s");
}

TEST_F(FoldersTest, AtomicCopyReplacesTheTargetAndLeavesNoTemporaryFile)
{
    const auto src = dir().getChildFile("src");
    const auto dst = dir().getChildFile("dst");
    src.replaceWithText("new");
    dst.replaceWithText("old content");

    EXPECT_TRUE(vj::copyFileAtomically(src, dst));
    EXPECT_EQ(dst.loadFileAsString(), "new");
    // A missing source must not cost the existing target its content.
    EXPECT_FALSE(vj::copyFileAtomically(dir().getChildFile("missing"), dst));
    EXPECT_EQ(dst.loadFileAsString(), "new");
    // Just src and dst remain, so neither the successful copy nor the failed one left a temporary
    // file behind.
    EXPECT_EQ(dir().getNumberOfChildFiles(juce::File::findFiles), 2);
}

TEST_F(FoldersTest, AtomicCopyTheCallerRefusesLeavesTheTargetAsItWas)
{
    const auto src = dir().getChildFile("src");
    const auto dst = dir().getChildFile("dst");
    src.replaceWithText("new");
    dst.replaceWithText("old content");

    juce::String seen;
    EXPECT_FALSE(vj::copyFileAtomically(src, dst,
                                        [&](const juce::File& copy)
                                        {
                                            // The callback gets the finished copy before it
                                            // replaces the target, so it can read the new content
                                            // and still refuse it.
                                            seen = copy.loadFileAsString();
                                            return false;
                                        }));
    EXPECT_EQ(seen, "new");
    EXPECT_EQ(dst.loadFileAsString(), "old content");
    // The refused copy has to be deleted too, which again leaves two files.
    EXPECT_EQ(dir().getNumberOfChildFiles(juce::File::findFiles), 2);

    EXPECT_TRUE(vj::copyFileAtomically(src, dst, [](const juce::File&) { return true; }));
    EXPECT_EQ(dst.loadFileAsString(), "new");
}

TEST(UserLanguage, IsATwoOrThreeLetterCode)
{
    const auto language = vj::getUserLanguage();
    EXPECT_GE(language.length(), 2);
    // Lower-case letters only, so a code with a region such as "en-US" would fail.
    EXPECT_TRUE(language.containsOnly("abcdefghijklmnopqrstuvwxyz")) << language;
}

struct RecordCase
{
    const char* pluginPath;
    bool recorded;
};

// FoldersTest is a plain fixture, so the parameter comes in through WithParamInterface instead of
// TestWithParam.
class RecordPluginPathTest : public FoldersTest, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(RecordPluginPathTest, RecordsThePluginFolderUnderBothKeys)
{
    const auto ext = vj::getPluginLibraryExtension();
    // "EXT" in the table is replaced by the library extension of the platform, so the same cases
    // work on each of them.
    const auto plugin = dir().getChildFile(juce::String(GetParam().pluginPath).replace("EXT", ext));
    // Kept inside the temporary directory, so the values written do not outlive the test.
    vj::FileRegistry registry(dir().getChildFile("reg/registry.xml"));

    vj::recordPluginPath(plugin, "Vireon", "Tavi Vantor", registry);

    // A path that is not recorded leaves both values missing, and a missing value reads as an
    // empty string.
    const juce::String expected = GetParam().recorded ? plugin.getParentDirectory().getFullPathName() : "";
    EXPECT_EQ(registry.getValue("HKEY_CURRENT_USER\\SOFTWARE\\Vireon\\VSTRunPath64"), expected);
    EXPECT_EQ(registry.getValue("HKEY_CURRENT_USER\\SOFTWARE\\Vireon\\Tavi Vantor\\VSTRunPath64"), expected);
}

// The case of the file name makes no difference. A library in the shared utilities folder is
// skipped, and so are files with another extension or none.
INSTANTIATE_TEST_SUITE_P(Paths, RecordPluginPathTest,
                         ::testing::Values(RecordCase{"VST2/x.EXT", true}, RecordCase{"VST2/X.EXT", true},
                                           RecordCase{"cakewalk/shared utilities/internal/x.EXT", false},
                                           RecordCase{"VST2/x.vst3", false}, RecordCase{"VST2/x", false}));

#if !JUCE_WINDOWS
TEST_F(FoldersTest, PlatformRegistryLivesInTheRedirectedUserDataFolder)
{
    auto registry = vj::createPlatformRegistry("Vireon", "Tavi Vantor");
    // Outside Windows the registry is kept in a file, and the cast gives access to its path.
    auto* fileRegistry = dynamic_cast<vj::FileRegistry*>(registry.get());
    ASSERT_NE(fileRegistry, nullptr);
    EXPECT_TRUE(fileRegistry->getFile().isAChildOf(vj::getUserApplicationDataRoot()));
}
#endif

} // namespace
