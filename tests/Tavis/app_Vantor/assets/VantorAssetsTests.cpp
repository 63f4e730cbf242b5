/*
 * Checks the built asset files against the registry compiled into the program: order, names,
 * digests and contents, how damaged and cut files are handled, and whether the generator
 * reproduces its output. Real files are read either straight from builtAssets or, for the digest
 * check of the boxes, from a copy that boxFolder() installs under the testing data root. Damaged,
 * truncated and regenerated files are written under that same root, so the build output is read
 * but not changed. The registry and registeredFolders have to agree index by index, because the
 * first test pairs them by position.
 */
#include "VantorAssets.h"

#include "vj/core/base/Folders.h"
#include "vj/gui/box/Box.h"
#include "vj/gui/box/BoxRegistration.h"
#include "vj/gui/box/StuffRepository.h"

#include <gtest/gtest.h>

#include <juce_cryptography/juce_cryptography.h>

namespace
{
const juce::File builtAssets(VANTOR_TEST_ASSET_DIR);

/** The folders of the registered boxes, in registration order ("" for the top level). */
const char* const registeredFolders[] = {"master_button_002",
                                         "fonts",
                                         "",
                                         "vu_meter_001",
                                         "vu_below_led",
                                         "vu_above_led",
                                         "a_led_002",
                                         "a_meter_001",
                                         "a_meter_002",
                                         "a_led_004",
                                         "a_led_005",
                                         "a_led_001",
                                         "a_led_003",
                                         "scribble",
                                         "master_knob_001",
                                         "master_knob_002",
                                         "master_knob_003",
                                         "master_knob_004",
                                         "master_knob_005",
                                         "vu_button_001",
                                         "vu_button_002",
                                         "vu_button_003",
                                         "master_button_001_splitted/vu",
                                         "master_button_001_splitted/xt",
                                         "master_button_001_splitted/a",
                                         "a_button_001",
                                         "a_button_002",
                                         "vu_knob_001",
                                         "vu_knob_002",
                                         "vu_knob_003",
                                         "a_knob_001",
                                         "a_knob_002",
                                         "a_knob_003",
                                         "xt_button_001",
                                         "xt_button_002",
                                         "solo"};

/** A copy of the built box folder, set once as the process's box folder, with room for
    damaged copies beside the real files. */
juce::File boxFolder()
{
    // The lambda runs on the first call, so the copy and setBoxFolder() happen once however many
    // tests ask for the folder. Tests that open files directly from builtAssets do not need this
    // call.
    static const juce::File folder = []
    {
        auto f = vj::getDataRootForTesting().getChildFile("installed/assets_box");
        f.getParentDirectory().createDirectory();
        builtAssets.getChildFile("assets_box").copyDirectoryTo(f);
        vj::box::setBoxFolder(f);
        return f;
    }();
    return folder;
}

// "a/b/x.box" gives "a/b", and "x.box" gives "", the form registeredFolders uses for the top
// level. The slash test is needed because upToLastOccurrenceOf returns the whole string when it
// finds nothing, which would turn a top-level file name into a folder.
juce::String folderOf(const vj::BoxResourceRegistration& r)
{
    const juce::String path(r.path);
    return path.containsChar('/') ? path.upToLastOccurrenceOf("/", false, false) : juce::String();
}

// Returns the file's bytes with the lowest bit of one byte inverted; the file itself stays as it
// is. The position wraps at the size, so 1005 in a file of 1000 bytes changes byte 5. The file
// must not be empty, since its size is the divisor, and the position must not be negative.
juce::MemoryBlock flipped(const juce::File& file, juce::int64 position)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    // Exclusive-or changes the byte whatever it holds, for example 0x41 to 0x40, so the result
    // differs from the file while its length stays the same.
    static_cast<juce::uint8*>(data.getData())[position % (juce::int64)data.getSize()] ^= 0x01;
    return data;
}

// Stops at the first pixel that is neither fully transparent nor fully opaque; an alpha of 128 on
// a softened edge is enough to return false. The caller rules out null images first.
bool maskIsBinary(const vj::ScaledImage& mask)
{
    const juce::Image::BitmapData data(mask.getImage(), juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (const auto a = data.getPixelColour(x, y).getAlpha(); a != 0 && a != 255)
                return false;
    return true;
}
} // namespace

TEST(VantorAssets, ThirtySixBoxesAreRegisteredInTableOrderUnderTheirDigests)
{
    const auto& registry = vj::boxResourceRegistry();
    // This has to be an ASSERT: the loop uses the registry's index on registeredFolders, and a
    // longer registry would read past the end of the array.
    ASSERT_EQ(registry.size(), std::size(registeredFolders));
    for (size_t i = 0; i < registry.size(); ++i)
    {
        const auto& r = *registry[i];
        const juce::String path(r.path), md5(r.md5);
        EXPECT_EQ(folderOf(r), registeredFolders[i]) << i;
        EXPECT_TRUE(path.endsWith(".box")) << path;
        // The file name is the digest plus ".box". For a top-level path without a slash,
        // fromLastOccurrenceOf returns the whole string, so the same comparison covers that case.
        EXPECT_EQ(path.fromLastOccurrenceOf("/", false, false), md5 + ".box") << path;
        EXPECT_EQ(md5.length(), 32);
        EXPECT_TRUE(md5.containsOnly("0123456789abcdef")) << md5;
        EXPECT_EQ(r.reserved, 0);
    }
    // Addresses are compared here, so the generated accessor must hand out the very object in the
    // registry and not an equal copy.
    EXPECT_EQ(&VantorAssets::master_button_002::getRegistration(), registry.front());
    EXPECT_EQ(&VantorAssets::solo::getRegistration(), registry.back());
    // Index 2 is the top-level "" entry and index 24 is "master_button_001_splitted/a", counted
    // from zero in registeredFolders. Inserting a box before them shifts both numbers.
    EXPECT_STREQ(VantorAssets::backgrounds::getPath(), registry[2]->path);
    EXPECT_EQ(VantorAssets::backgrounds::getSize(), registry[2]->size);
    EXPECT_STREQ(VantorAssets::master_button_001_splitted_a::getMd5(), registry[24]->md5);
    EXPECT_EQ(vj::getMainArchiveDigest(), VantorAssets::getMainArchiveDigest());
}

TEST(VantorAssets, EveryBuiltBoxPassesTheCheckAndAnyChangedByteFailsIt)
{
    // Besides returning the folder, this call makes the copy the process's box folder. The checks
    // below pass relative paths, so it has to come before them.
    const auto folder = boxFolder();
    // A fixed seed gives the same byte positions on each run, so a failure can be repeated.
    juce::Random random(36);
    for (const auto* registration : vj::boxResourceRegistry())
    {
        EXPECT_TRUE(vj::box::isBoxFileValid(*registration)) << registration->path;

        const auto original = vj::box::getBoxFile(registration);
        // The damaged copy goes into a subfolder of the box folder, where a relative path can
        // reach it and the intact file is not overwritten.
        const juce::String damagedPath = juce::String("damaged/") + registration->path;
        const auto damaged = folder.getChildFile(damagedPath);
        damaged.getParentDirectory().createDirectory();
        // nextInt64() can be negative; the mask keeps the position between 0 and 2147483647, as
        // flipped() requires.
        const auto data = flipped(original, random.nextInt64() & 0x7fffffff);
        ASSERT_TRUE(damaged.replaceWithData(data.getData(), data.getSize()));
        // Size and digest are taken over from the real registration, so the changed byte is the
        // one thing that can make the check fail. The path is a raw pointer into damagedPath,
        // which must stay alive and unchanged while copy is in use.
        const vj::BoxResourceRegistration copy{damagedPath.toRawUTF8(), registration->size, 0,
                                               registration->md5};
        EXPECT_FALSE(vj::box::isBoxFileValid(copy)) << damagedPath;
    }
}

TEST(VantorAssets, TheMainArchiveLoadsOnlyWithItsDigest)
{
    const auto file = builtAssets.getChildFile(VantorAssets::mainArchiveFileName);
    vj::StuffRepository repository;
    ASSERT_TRUE(repository.loadArchiveFile(file));
    EXPECT_NE(repository.getTypeface("Myriad Pro Regular"), nullptr);
    EXPECT_NE(repository.getTypeface("Myriad Pro Semibold"), nullptr);
    EXPECT_NE(repository.getDrawable("/vector/trash"), nullptr);

    // First, middle and last byte: a digest that covered just part of the archive would let one of
    // these through.
    for (const juce::int64 position : {(juce::int64)0, file.getSize() / 2, file.getSize() - 1})
    {
        const auto damaged = vj::getDataRootForTesting().getChildFile("box_main_damaged.bin");
        const auto data = flipped(file, position);
        damaged.replaceWithData(data.getData(), data.getSize());
        // A new repository for each position keeps the typefaces of the good archive out of the
        // result. The empty name list then shows that a refused archive leaves nothing half
        // loaded.
        vj::StuffRepository other;
        EXPECT_FALSE(other.loadArchiveFile(damaged)) << position;
        EXPECT_TRUE(other.getTypefaceNames().isEmpty());
    }
}

TEST(VantorAssets, EachBoxHoldsWhatTheEditorReads)
{
    // One row of expectations. The frame count must match exactly, while the names are a minimum:
    // further images or typefaces in the box do not fail the test.
    struct Content
    {
        const char* folder;
        int frames;
        std::vector<const char*> images;
        std::vector<const char*> typefaces;
    };
    const std::vector<const char*> switchImages{"on", "off", "on_over", "off_over", "mid", "_hit_test"};
    const std::vector<const char*> knob{"_hit_test"};
    // A selection of the registered boxes. A frame count of 0 marks boxes that are read through
    // named images or typefaces instead of numbered frames.
    const std::vector<Content> contents = {
        {"master_button_002", 0, {"up", "down", "up_over", "down_over", "mid", "_hit_test"}, {}},
        {"fonts", 0, {}, {"Myriad Pro Regular", "Myriad Pro Bold"}},
        {"", 0, {"bg_vu", "bg_a", "bg_xt", "bg_master"}, {}},
        {"vu_meter_001", 257, {"_hit_test"}, {}},
        {"vu_below_led", 2, {"_hit_test"}, {}},
        {"a_meter_001", 257, {"_hit_test"}, {}},
        {"a_meter_002", 157, {"_hit_test"}, {}},
        {"scribble", 0, {"tape_start", "tape_mid", "tape_end"}, {"Marker Felt Thin"}},
        {"master_knob_004", 101, knob, {}},
        {"vu_knob_002", 101, knob, {}},
        {"a_knob_003", 101, knob, {}},
        {"vu_button_003", 0, switchImages, {}},
        {"master_button_001_splitted/xt", 0, switchImages, {}},
        {"xt_button_001", 0, switchImages, {}},
        {"solo", 0, switchImages, {}},
    };
    for (const auto& c : contents)
    {
        const vj::BoxResourceRegistration* registration = nullptr;
        // The search does not stop at a match, so the last one would win; the folders in
        // registeredFolders are distinct, which leaves one candidate.
        for (const auto* r : vj::boxResourceRegistry())
            if (folderOf(*r) == c.folder)
                registration = r;
        ASSERT_NE(registration, nullptr) << c.folder;

        vj::box::Box box(builtAssets.getChildFile("assets_box").getChildFile(registration->path));
        EXPECT_EQ(box.getNumFrames(), c.frames) << c.folder;
        for (const auto* name : c.images)
        {
            EXPECT_FALSE(box.getImage(name).isNull()) << c.folder << " " << name;
            EXPECT_EQ(box.getImage(name).getScale(), 2) << c.folder << " " << name;
        }
        for (const auto* name : c.typefaces)
        {
            ASSERT_NE(box.getTypeface(name), nullptr) << c.folder << " " << name;
            // Measuring a word shows that the typeface yields usable glyph widths, which a
            // non-null pointer alone would not.
            EXPECT_GT(box.getFont(name, 17.0f).getStringWidthFloat("Threshold"), 20.0f);
        }
        // Without this test a box with no frames would be asked for frame -1. Equal bounds mean
        // that a point in the mask is the same point in the frame.
        if (c.frames > 0)
        {
            EXPECT_EQ(box.getFrame(c.frames - 1).getBounds(), box.getHitTestImage().getBounds()) << c.folder;
        }
        // Boxes without a mask, such as one that holds just fonts, skip these two checks.
        if (!box.getHitTestImage().isNull())
        {
            EXPECT_TRUE(maskIsBinary(box.getHitTestImage())) << c.folder;
            EXPECT_TRUE(box.getHitTestBounds().has_value()) << c.folder;
        }
    }
}

TEST(VantorAssets, PanelsShareTheEditorWidth)
{
    vj::box::Box box(
        builtAssets.getChildFile("assets_box").getChildFile(VantorAssets::backgrounds::getPath()));
    const int width = box.getImage("bg_master").getWidth();
    // Guards the comparison below: if the images were missing, widths of zero would all be equal
    // and the loop would pass.
    EXPECT_GT(width, 800);
    for (const auto* name : {"bg_vu", "bg_xt", "bg_a"})
        EXPECT_EQ(box.getImage(name).getWidth(), width) << name;
}

TEST(VantorAssets, TruncatedBuiltBoxesNeverCrashTheReader)
{
    const auto folder = vj::getDataRootForTesting().getChildFile("truncated");
    folder.createDirectory();
    ASSERT_EQ(vj::boxResourceRegistry().size(), std::size(registeredFolders));
    for (const auto* registration : vj::boxResourceRegistry())
    {
        const auto built = builtAssets.getChildFile("assets_box").getChildFile(registration->path);
        juce::MemoryBlock data;
        ASSERT_TRUE(built.loadFileAsData(data)) << built.getFullPathName();
        // Cutting an empty file would give an empty file again and prove nothing.
        ASSERT_GT(data.getSize(), 0u) << built.getFullPathName();
        // A box of 1000 bytes is cut to about 100, 500 and 970 bytes, so the data ends early,
        // halfway and just before its end.
        for (const double fraction : {0.1, 0.5, 0.97})
        {
            const auto file = folder.getChildFile("cut.box");
            file.replaceWithData(data.getData(), (size_t)((double)data.getSize() * fraction));
            vj::box::Box box(file);
            // The results are ignored, because getting through the calls is what is tested. A step
            // of 7 samples the frames: if all 257 are still reported, 37 are read, from 0 to 252.
            for (int i = 0; i < box.getNumFrames(); i += 7)
                box.getFrame(i);
            box.getImage("_hit_test");
            box.getTypeface("Myriad Pro Regular");
        }
    }
}

TEST(VantorAssets, GeneratingAgainGivesIdenticalFiles)
{
    const auto output = vj::getDataRootForTesting().getChildFile("regenerated");
    juce::StringArray command{VANTOR_TEST_ASSETGEN, output.getChildFile("assets").getFullPathName(),
                              output.getChildFile("generated").getFullPathName()};
    // The font files follow the two output folders as further arguments. Splitting at "|" with no
    // quote characters keeps paths with spaces whole: "a b.ttf|c.ttf" becomes two arguments.
    command.addTokens(VANTOR_TEST_FONT_FILES, "|", "");

    juce::ChildProcess generator;
    ASSERT_TRUE(generator.start(command));
    // Waits up to four minutes. The exit code is read after this because it has a meaning only
    // once the process has ended.
    ASSERT_TRUE(generator.waitForProcessToFinish(240000));
    ASSERT_EQ(generator.getExitCode(), 0u);

    const juce::File builtGenerated(VANTOR_TEST_GENERATED_DIR);
    // Both files must load before they are compared, so a file that was not regenerated counts as
    // different and not as an equal empty block.
    auto same = [](const juce::File& a, const juce::File& b)
    {
        juce::MemoryBlock x, y;
        return a.loadFileAsData(x) && b.loadFileAsData(y) && x == y;
    };
    int compared = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(builtAssets, true, "*", juce::File::findFiles))
    {
        const auto relative = entry.getFile().getRelativePathFrom(builtAssets);
        EXPECT_TRUE(same(entry.getFile(), output.getChildFile("assets").getChildFile(relative))) << relative;
        ++compared;
    }
    // The 36 boxes and the main archive make 37. Without a lower bound, an empty asset folder
    // would pass with nothing compared.
    EXPECT_GE(compared, 37);
    for (const auto* name : {"VantorAssets.cpp", "VantorAssets.h"})
        EXPECT_TRUE(
            same(builtGenerated.getChildFile(name), output.getChildFile("generated").getChildFile(name)))
            << name;
}
