/*
 * Checks how registrations (a relative path, a size and a digest) map to files below the box
 * folder and when such a file counts as valid. The folder and the validity cache last for the
 * whole process, so the tests share one folder and keep to separate paths unless caching itself is
 * being tested. A Registered object writes its file first; the validity check then reads it once
 * and remembers the answer by full path.
 */
#include "BoxTestHelpers.h"

#include "vj/gui/box/BoxRegistration.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

using namespace vj::testing;
using vj::BoxResourceRegistration;

namespace
{
/** The box folder is set once per process; every test here shares this one. */
juce::File sharedBoxFolder()
{
    // The static initialiser runs once, so the folder is created and set on first use, whichever
    // test comes first.
    static const juce::File folder = []
    {
        auto f = freshFolder("assets_box");
        vj::box::setBoxFolder(f);
        return f;
    }();
    return folder;
}

/** A registration (path, size, digest) of content written below the shared folder. */
struct Registered
{
    Registered(const juce::String& relativePath, const juce::MemoryBlock& content)
        : path(relativePath), md5(juce::MD5(content).toHexString())
    {
        writeFile(sharedBoxFolder().getChildFile(relativePath), content);
        // The record keeps raw pointers into the path and md5 members, so this object must outlive
        // its record and every copy of it.
        record = {path.toRawUTF8(), (juce::int32)content.getSize(), 0, md5.toRawUTF8()};
    }

    juce::String path, md5;
    BoxResourceRegistration record{};
};

// Switches digest checking for one scope. The destructor turns it on rather than restoring the
// earlier value, so nested uses would not unwind correctly.
struct DigestFlag
{
    explicit DigestFlag(bool enabled) { vj::box::setDigestCheckingEnabled(enabled); }
    ~DigestFlag() { vj::box::setDigestCheckingEnabled(true); }
};
} // namespace

TEST(BoxRegistration, TheFolderIsSetOnce)
{
    // Another test may already have set the folder in this process, so the unset state is only
    // checked if it still exists. Setting an empty file does not use up the one chance to set the
    // folder.
    if (vj::box::getBoxFolder() == juce::File())
    {
        vj::box::setBoxFolder({});
        EXPECT_EQ(vj::box::getBoxFolder(), juce::File());
    }
    const auto folder = sharedBoxFolder();
    vj::box::setBoxFolder(folder.getSiblingFile("elsewhere"));
    vj::box::setBoxFolder(folder);
    EXPECT_EQ(vj::box::getBoxFolder(), folder);
}

TEST(BoxRegistration, PathsMapToFilesBelowTheFolder)
{
    const auto folder = sharedBoxFolder();
    const BoxResourceRegistration nested{"master_button_001_splitted/vu/0123.box", 1, 0, "0123"};
    const BoxResourceRegistration top{"4567.box", 1, 0, "4567"};
    EXPECT_EQ(vj::box::getBoxFile(&nested),
              folder.getChildFile("master_button_001_splitted").getChildFile("vu").getChildFile("0123.box"));
    EXPECT_EQ(vj::box::getBoxFile(&top), folder.getChildFile("4567.box"));
    EXPECT_EQ(vj::box::getBoxFile(nullptr), juce::File());
}

TEST(BoxRegistration, AFileIsValidOnlyWithItsSizeAndExactDigest)
{
    const Registered good("good/box.box", textData("asset box content"));
    EXPECT_TRUE(vj::box::isBoxFileValid(good.record));

    const auto upper = good.md5.toUpperCase();
    // The same content goes to a new path, because the result for the first path is already cached
    // and would hide the effect of the upper-case digest.
    const Registered uppercase("upper/box.box", textData("asset box content"));
    auto uppercaseRecord = uppercase.record;
    uppercaseRecord.md5 = upper.toRawUTF8();
    EXPECT_FALSE(vj::box::isBoxFileValid(uppercaseRecord));

    Registered resized("resized/box.box", textData("asset box content"));
    resized.record.size += 1;
    EXPECT_FALSE(vj::box::isBoxFileValid(resized.record));

    const BoxResourceRegistration missing{"missing/box.box", 4, 0, "00000000000000000000000000000000"};
    EXPECT_FALSE(vj::box::isBoxFileValid(missing));

    // A directory at the registered path is refused, even though the registration asks for size 0.
    sharedBoxFolder().getChildFile("directory/box.box").createDirectory();
    const BoxResourceRegistration directory{"directory/box.box", 0, 0, "d41d8cd98f00b204e9800998ecf8427e"};
    EXPECT_FALSE(vj::box::isBoxFileValid(directory));
}

TEST(BoxRegistration, OneChangedByteFailsWhileTheDigestIsChecked)
{
    Registered changed("changed/box.box", textData("asset box content"));
    // The replacement has the same length, so the size check passes and only the digest can reveal
    // the difference.
    writeFile(vj::box::getBoxFile(&changed.record), textData("asset box cOntent"));
    EXPECT_FALSE(vj::box::isBoxFileValid(changed.record));

    Registered unchecked("unchecked/box.box", textData("asset box content"));
    writeFile(vj::box::getBoxFile(&unchecked.record), textData("asset box cOntent"));
    {
        const DigestFlag off(false);
        EXPECT_TRUE(vj::box::isBoxFileValid(unchecked.record));
    }
    EXPECT_TRUE(vj::box::isBoxFileValid(unchecked.record))
        << "the cached result stays after the flag changes";
}

TEST(BoxRegistration, ResultsAreCachedPerFullPath)
{
    const Registered first("shared/box.box", textData("one"));
    auto second = first.record;
    // The wrong digest would fail a fresh check, so the true result below can only come from the
    // cache. The order matters: the correct record has to be checked first.
    second.md5 = "ffffffffffffffffffffffffffffffff";
    EXPECT_TRUE(vj::box::isBoxFileValid(first.record));
    EXPECT_TRUE(vj::box::isBoxFileValid(second)) << "the same path shares the first result";

    const BoxResourceRegistration late{"late/box.box", 3, 0, "f97c5d29941bfb1b2fdab0874906ab82"};
    const auto key = vj::box::getBoxFile(&late).getFullPathName();
    EXPECT_FALSE(vj::box::hasCachedBoxFileValidity(key));
    // The failure for the missing file is cached too, so writing three bytes of the registered
    // size afterwards changes nothing. Files must be in place before their first check.
    EXPECT_FALSE(vj::box::isBoxFileValid(late));
    writeFile(vj::box::getBoxFile(&late), textData("one"));
    EXPECT_FALSE(vj::box::isBoxFileValid(late)) << "a file repaired later stays invalid";
    EXPECT_TRUE(vj::box::hasCachedBoxFileValidity(key));
    EXPECT_FALSE(vj::box::getCachedBoxFileValidity(key));
    EXPECT_TRUE(vj::box::getCachedBoxFileValidity(vj::box::getBoxFile(&first.record).getFullPathName()));
}
