/*
 * Packs small zip archives in memory, writes them to disk and opens them as boxes, to pin down how
 * keys, frames, decoding and unloading behave. Most tests hand boxFile a list of entries, while
 * those that need broken input patch the archive bytes before writing them. Pictures are told
 * apart by pixel width, so a wrong width means that the wrong entry was picked. A preload decodes
 * on a thread of its own, which is why tests that depend on its progress poll isDecoded through
 * waitUntil. The order of entries in a list is significant, since it decides which of several
 * equal keys wins.
 */
#include "BoxTestHelpers.h"

#include "vj/gui/box/Box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace vj::testing;
using vj::box::Box;

namespace
{
// Serialises a typeface with one square glyph, in the form that a CustomTypeface reads back from a
// stream. The ascent of 0.8 matters to the font height test: a point height of 8 becomes a font
// height of 8 / 0.8 = 10.
juce::MemoryBlock typefaceData(const juce::String& name)
{
    juce::CustomTypeface typeface;
    juce::Path square;
    square.addRectangle(0.1f, -0.7f, 0.5f, 0.7f);
    typeface.addGlyph('A', square, 0.6f);
    typeface.setCharacteristics(name, 0.8f, false, false, 'A');
    juce::MemoryOutputStream out;
    typeface.writeToStream(out);
    return out.getMemoryBlock();
}

juce::File boxFile(const std::vector<ZipEntry>& entries)
{
    return writeFile(freshFolder("box").getChildFile("test.box"), zipData(entries));
}

// Bitwise CRC-32 as PNG chunks use it: it starts from all ones, consumes each byte from the low
// bit up and is inverted at the end. It lets a test change a PNG header and still give it a valid
// checksum.
juce::uint32 crc32(const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        // The unsigned negation turns the low bit into a mask, all ones for 1 and zero for 0, so
        // the polynomial is applied only when the bit shifted out was set.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the most significant byte first, as PNG stores its integers: 100000 becomes 00 01 86 a0.
// The caller must provide four writable bytes at p.
void putBigEndian(juce::uint8* p, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (juce::uint8)(value >> (24 - 8 * i));
}

// Polls on the calling thread until the condition holds, or returns false after about 20 seconds,
// so work that never finishes fails an expectation instead of hanging the run.
bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        // The clock is read only after the condition has failed, so a condition that already holds
        // returns true without sleeping.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One naming scenario: the entries in archive order and the width expected at each frame position.
// Equal widths within a case would hide a mix-up.
struct FrameCase
{
    const char* description;
    std::vector<std::pair<const char*, int>> entries; // name and pixel width, which identifies it
    std::vector<int> frameWidths;
};

class BoxFrames : public ::testing::TestWithParam<FrameCase>
{
};
} // namespace

// A frame position is an index into the sorted list, not the number in the name: files 2, 9 and 10
// are found at positions 0, 1 and 2.
TEST_P(BoxFrames, AreTheDigitOnlyKeysInNumericOrderAndTheLastEntryOfANumberWins)
{
    std::vector<ZipEntry> entries;
    for (const auto& [name, width] : GetParam().entries)
        entries.push_back({name, pngData(width, 4)});
    Box box(boxFile(entries));

    // A wrong count ends the test here, because widths compared by position would then only add
    // follow-on failures.
    ASSERT_EQ(box.getNumFrames(), (int)GetParam().frameWidths.size());
    for (size_t i = 0; i < GetParam().frameWidths.size(); ++i)
        EXPECT_EQ(box.getFrame((int)i).getImage().getWidth(), GetParam().frameWidths[i]) << "frame " << i;
}

// In the first case "0001", "1" and "0001@2x" all stand for number 1, so they make a single frame,
// and the last of them supplies its width of 7. In the second, sorting by text would put 10 before
// 2.
INSTANTIATE_TEST_SUITE_P(
    Naming, BoxFrames,
    ::testing::Values(
        FrameCase{"padded, plain and scaled names", {{"0001.png", 3}, {"1.png", 5}, {"0001@2x.png", 7}}, {7}},
        FrameCase{"numeric, not archive order", {{"10.png", 10}, {"9.png", 9}, {"2@2x.png", 2}}, {2, 9, 10}},
        FrameCase{"an empty key is frame 0", {{".png", 6}}, {6}},
        FrameCase{"named images are no frames", {{"knob.png", 4}, {"_hit_test.png", 4}}, {}}));

// Only the last extension is removed, so "a.b.png" keeps its inner dot. The extension matches in
// either case, yet the key keeps its own: "Normal.PNG" is found as "Normal" and not as "normal".
TEST(Box, KeysDropTheSuffixAndScaleAndCompareExactly)
{
    // The order is part of the test: "knob@2x" has to follow "knob" to win, "font.ttf" has to
    // precede "font.typeface" to stay, and the enciphered entry has to be at index 4 for the entry
    // name check.
    Box box(boxFile({{"knob.png", pngData(10, 4)},
                     {"knob@2x.png", pngData(20, 8)},
                     {"a.b.png", pngData(3, 3)},
                     {"Normal.PNG", pngData(2, 2)},
                     {"bg@2x.png.rc4", enciphered(pngData(8, 6))},
                     {"notes.txt", textData("ignored")},
                     {"font.ttf", juce::MemoryBlock(16)},
                     {"font.typeface", typefaceData("Later")},
                     {"face.typeface", typefaceData("Face")}}));

    EXPECT_EQ(box.getImage("knob").getImage().getWidth(), 20) << "the later entry of a key wins";
    EXPECT_EQ(box.getImage("knob").getScale(), 2);
    // Bounds are in logical units: 20 x 8 pixels at scale 2 measure 10 x 4.
    EXPECT_EQ(box.getImage("knob").getBounds(), juce::Rectangle<int>(0, 0, 10, 4));
    EXPECT_TRUE(box.hasImage("a.b"));
    EXPECT_TRUE(box.hasImage("Normal"));
    EXPECT_FALSE(box.hasImage("normal"));
    EXPECT_FALSE(box.hasImage("notes"));

    const auto& deciphered = box.getImage("bg");
    EXPECT_EQ(deciphered.getImage().getWidth(), 8) << "an enciphered entry decodes after deciphering";
    EXPECT_EQ(deciphered.getScale(), 2);
    // The entry name loses its cipher suffix but keeps the scale mark, which only the key drops.
    EXPECT_EQ(box.getEntryName(4), "bg@2x.png");

    // The presence check looks at the key alone, so it is true even for an entry that cannot be
    // turned into a typeface.
    EXPECT_TRUE(box.hasTypeface("font"));
    EXPECT_EQ(box.getTypeface("font"), nullptr) << "the first font entry of a key stays, and it is no font";
    ASSERT_NE(box.getTypeface("face"), nullptr);
    EXPECT_EQ(box.getTypeface("face")->getName(), "Face");
    EXPECT_FLOAT_EQ(box.getFontWithPointHeight("face", 8.0f).getHeight(), 10.0f);
    EXPECT_EQ(box.getTypeface("missing"), nullptr);
}

// Addresses are compared rather than contents, because the promise is one shared empty object for
// every miss. Position 2 is the first one past the end.
TEST(Box, FramePositionsOutsideTheListReturnTheSharedEmptyImage)
{
    Box box(boxFile({{"0.png", pngData(2, 2)}, {"1.png", pngData(2, 2)}}));
    for (int position : {-1, 2, 1000})
        EXPECT_EQ(&box.getFrame(position), &vj::ScaledImage::getEmpty()) << position;
    EXPECT_EQ(&box.getImage("absent"), &vj::ScaledImage::getEmpty());
}

// Covers a file without a path, a path that does not exist, a folder and a file of plain text.
// Each has to construct normally and answer every query with its empty result.
TEST(Box, MissingEmptyOrNonArchiveFilesGiveABoxWithoutEntries)
{
    const auto folder = freshFolder("nobox");
    const auto garbage = writeFile(folder.getChildFile("garbage.box"), textData("this is not a zip archive"));
    for (const auto& file : {juce::File(), folder.getChildFile("missing.box"), folder, garbage})
    {
        Box box(file);
        EXPECT_EQ(box.getNumFrames(), 0);
        EXPECT_TRUE(box.getImage("_hit_test").isNull());
        EXPECT_FALSE(box.getHitTestBounds().has_value());
        EXPECT_EQ(box.getDrawable("x"), nullptr);
        // With no frames there is nothing to decode or drop, but both calls still have to return,
        // and the box is destroyed right after them.
        box.preloadFrames(Box::PreloadFrames::immediately);
        box.scheduleUnload(0);
    }
}

// The white block covers pixels 10 to 29 across and 6 to 19 down, which at scale 2 is the logical
// rectangle (5, 3, 10, 7).
TEST(Box, HitTestBoundsAreTheOpaqueAreaInLogicalUnits)
{
    juce::Image mask(juce::Image::ARGB, 40, 30, true);
    mask.clear({10, 6, 20, 14}, juce::Colours::white);
    // An alpha of 254 must not count as opaque. If it did, this strip would stretch the bounds to
    // the full width and up to the top, giving (0, 0, 20, 10).
    mask.clear({0, 0, 40, 2}, juce::Colours::white.withAlpha((juce::uint8)254));
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(mask, png);

    Box box(boxFile({{"_hit_test@2x.png", png.getMemoryBlock()}}));
    ASSERT_TRUE(box.getHitTestBounds().has_value());
    EXPECT_EQ(*box.getHitTestBounds(), juce::Rectangle<int>(5, 3, 10, 7));
    EXPECT_EQ(box.getHitTestImage().getBounds(), juce::Rectangle<int>(0, 0, 20, 15));
}

// A key whose SVG is broken differs from an absent key: the first gives a drawable with empty
// bounds, the second gives null.
TEST(Box, AnSvgThatDoesNotParseBecomesAnEmptyDrawable)
{
    Box box(boxFile({{"good.svg", textData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)"
                                           R"(<rect width="4" height="4"/></svg>)")},
                     {"bad.svg", textData("<svg <<<")}}));
    ASSERT_NE(box.getDrawable("good"), nullptr);
    EXPECT_FALSE(box.getDrawable("good")->getDrawableBounds().isEmpty());
    auto* bad = box.getDrawable("bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad, box.getDrawable("bad")) << "the empty drawable is kept";
    EXPECT_TRUE(bad->getDrawableBounds().isEmpty());
}

TEST(Box, PreloadWaitsForTheFirstFrameRequestAndIgnoresASecondStart)
{
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 8; ++i)
        entries.push_back({juce::String(i) + ".png", pngData(4, 4)});
    Box box(boxFile(entries));

    // The first call fixes the mode. If the second one took effect, all frames would be decoded
    // without a request.
    box.preloadFrames(Box::PreloadFrames::onFirstFrameRequest);
    box.preloadFrames(Box::PreloadFrames::immediately);
    EXPECT_FALSE(box.isDecoded("7")) << "still waiting for a frame request";

    // This request releases the waiting preload. The test never asks for frame 7 itself, so only
    // the preload can have decoded it.
    box.getFrame(0);
    EXPECT_TRUE(waitUntil([&] { return box.isDecoded("7"); }));
}

TEST(Box, ImmediatePreloadDecodesEveryFrame)
{
    Box box(boxFile({{"0.png", pngData(4, 4)}, {"1.png", pngData(4, 4)}, {"label.png", pngData(4, 4)}}));
    box.preloadFrames(Box::PreloadFrames::immediately);
    EXPECT_TRUE(waitUntil([&] { return box.isDecoded("0") && box.isDecoded("1"); }));
    EXPECT_FALSE(box.isDecoded("label")) << "only frames are preloaded";
}

TEST(Box, UnloadingDropsOnlyPicturesThatNothingElseHolds)
{
    Box box(boxFile({{"held.png", pngData(4, 4)}, {"loose.png", pngData(4, 4)}, {"0.png", pngData(4, 4)}}));
    // This has to be a copy. It shares the reference-counted pixels and so keeps them in use,
    // whereas a reference to the box's own record would add no holder and the picture would be
    // dropped.
    const vj::ScaledImage held = box.getImage("held");
    box.getImage("loose");
    box.getFrame(0);

    // With a delay of 0 the unused pictures are gone by the time the call returns, as the checks
    // follow at once.
    box.scheduleUnload(0);
    EXPECT_TRUE(box.isDecoded("held"));
    EXPECT_FALSE(box.isDecoded("loose"));
    EXPECT_FALSE(box.isDecoded("0"));
    EXPECT_EQ(box.getImage("loose").getImage().getWidth(), 4) << "a dropped image decodes again";
}

TEST(Box, ImagesDeclaringHugeSizesOrHugeEntriesStayEmpty)
{
    // A well-formed PNG header (valid checksum) that claims 100000 x 100000 pixels.
    juce::MemoryBlock bomb = pngData(2, 2);
    // In a PNG the header chunk's type starts at byte 12, its width at 16, its height at 20 and
    // its checksum at 29. The checksum covers type and data, 4 + 13 = 17 bytes, so it must be
    // computed after both sizes are written.
    auto* bytes = static_cast<juce::uint8*>(bomb.getData());
    putBigEndian(bytes + 16, 100000);
    putBigEndian(bytes + 20, 100000);
    putBigEndian(bytes + 29, crc32(bytes + 12, 17));

    auto archive = zipData({{"bomb.png", bomb}, {"big.png", pngData(3, 3)}});
    // Let the central directory claim an uncompressed size of almost 4 GB for the second entry.
    auto* data = static_cast<juce::uint8*>(archive.getData());
    int found = 0;
    // Finds the central directory records by their signature. The counter comes last in the
    // condition, so it rises only on a full match, and the size field at offset 24 is overwritten
    // in the second record alone. The loop bound keeps the last byte written, i + 27, inside the
    // archive.
    for (size_t i = 0; i + 28 < archive.getSize(); ++i)
        if (data[i] == 'P' && data[i + 1] == 'K' && data[i + 2] == 1 && data[i + 3] == 2 && ++found == 2)
            for (int b = 0; b < 4; ++b)
                data[i + 24 + (size_t)b] = 0xff;
    // Exactly two matches show that the signature did not also turn up by chance in compressed
    // data, which would have put the patch in the wrong place.
    ASSERT_EQ(found, 2);

    Box box(writeFile(freshFolder("bomb").getChildFile("bomb.box"), archive));
    // The key comes from the entry name, so it exists although decoding then yields a null image.
    EXPECT_TRUE(box.hasImage("bomb"));
    EXPECT_TRUE(box.getImage("bomb").isNull());
    EXPECT_TRUE(box.getImage("big").isNull());
}

// Feeds the reader archives cut off at every fifth byte, starting with an empty one, and archives
// with a few altered bytes. Almost nothing is asserted about the results; the point is that every
// call returns.
TEST(Box, DamagedArchivesNeverCrashTheReader)
{
    const auto intact =
        zipData({{"0@2x.png", pngData(6, 6)},
                 {"1.png.rc4", enciphered(pngData(5, 5))},
                 {"_hit_test.png", pngData(6, 6, juce::Colours::white)},
                 {"font.typeface", typefaceData("Face")},
                 {"icon.svg", textData("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>")}},
                6);
    const auto folder = freshFolder("damaged");
    // The fixed seed makes the same damage occur on each run, so a failing round can be repeated.
    juce::Random random(1234);

    auto exercise = [&](const juce::MemoryBlock& damaged, int variant)
    {
        Box box(writeFile(folder.getChildFile(juce::String(variant) + ".box"), damaged));
        // Runs from one position before the first frame to one past the last, so both ends of the
        // range check are covered for whatever number of frames survived.
        for (int f = -1; f <= box.getNumFrames(); ++f)
            box.getFrame(f).getBounds();
        for (auto key : {"0", "1", "_hit_test"})
            box.getImage(key).getBounds();
        box.getHitTestBounds();
        // Damage may make the typeface disappear, but one that does load must still carry its own
        // name.
        if (auto typeface = box.getTypeface("font"))
        {
            EXPECT_EQ(typeface->getName(), "Face");
        }
        box.getDrawable("icon");
        box.scheduleUnload(0);
    };

    // The running number also names the written file, so each damaged archive gets a file of its
    // own.
    int variant = 0;
    for (size_t length = 0; length < intact.getSize(); length += 5)
        exercise(juce::MemoryBlock(intact.getData(), length), variant++);
    // Rounds cycle through one to four changes. The value combined with a byte lies between 1 and
    // 255, never 0, so every single change alters its byte.
    for (int round = 0; round < 300; ++round)
    {
        auto damaged = intact;
        for (int flips = 0; flips < 1 + round % 4; ++flips)
            static_cast<juce::uint8*>(damaged.getData())[random.nextInt((int)damaged.getSize())] ^=
                (juce::uint8)(1 + random.nextInt(255));
        exercise(damaged, variant++);
    }
}

TEST(Box, PreloadAndPaintingDecodeEachFrameOnce)
{
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 64; ++i)
        entries.push_back({juce::String(i) + "@2x.png", pngData(8 + i, 8)});
    Box box(boxFile(entries));

    std::vector<const vj::ScaledImage*> seen((size_t)box.getNumFrames(), nullptr);
    box.preloadFrames(Box::PreloadFrames::immediately);
    // Requests every frame while the preload is running, so both threads may want the same frame
    // at the same moment. The addresses are kept to show later that neither thread replaced a
    // record.
    for (int i = box.getNumFrames() - 1; i >= 0; --i)
        seen[(size_t)i] = &box.getFrame(i);

    // Every frame is decoded now, so the preload thread has nothing left to decode.
    for (int i = 0; i < box.getNumFrames(); ++i)
        EXPECT_TRUE(box.isDecoded(juce::String(i))) << i;
    for (int i = 0; i < box.getNumFrames(); ++i)
    {
        EXPECT_EQ(&box.getFrame(i), seen[(size_t)i]) << "one record per frame";
        EXPECT_EQ(box.getFrame(i).getImage().getWidth(), 8 + i);
    }
    juce::Thread::sleep(50); // the preload's pass over the decoded frames
    // Read last, once both sides are done: 64 frames must mean 64 decodes, and a frame decoded by
    // both threads would push the count higher.
    EXPECT_EQ(box.getNumDecodes(), box.getNumFrames());
}

TEST(Box, AWaitingPreloadEndsWhenTheBoxIsDestroyed)
{
    auto box = std::make_unique<Box>(boxFile({{"0.png", pngData(4, 4)}, {"1.png", pngData(4, 4)}}));
    box->preloadFrames(Box::PreloadFrames::onFirstFrameRequest);
    juce::Thread::sleep(50);
    EXPECT_EQ(box->getNumDecodes(), 0) << "the preload waits for the first frame request";

    // Destroyed on a thread of its own, so that a preload that never ends fails the test instead
    // of hanging it.
    auto destroyed = std::make_shared<std::promise<void>>();
    // The promise is shared because the detached thread may outlive this test when the wait times
    // out, and it must then still have something valid to fulfil.
    auto done = destroyed->get_future();
    std::thread(
        [box = std::move(box), destroyed]() mutable
        {
            // The promise is fulfilled only after the destructor has returned, so a ready future
            // proves that destruction finished.
            box.reset();
            destroyed->set_value();
        })
        .detach();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// The placeholder letters become the bytes c0 80, which are not valid UTF-8. That entry is left
// out, so the other picture moves to position 0.
TEST(Box, EntriesWithMalformedNamesAreSkipped)
{
    auto archive = zipData({{"1QQ.png", pngData(3, 3)}, {"2.png", pngData(5, 5)}});
    auto* data = static_cast<char*>(archive.getData());
    // Replacing two bytes by two keeps all recorded lengths and offsets right. A zip stores each
    // name in the local header and again in the central directory, so the scan goes on after the
    // first match.
    for (size_t i = 0; i + 2 < archive.getSize(); ++i)
        if (data[i] == 'Q' && data[i + 1] == 'Q')
        {
            data[i] = (char)0xc0;
            data[i + 1] = (char)0x80;
        }

    Box box(writeFile(freshFolder("names").getChildFile("names.box"), archive));
    ASSERT_EQ(box.getNumFrames(), 1);
    EXPECT_EQ(box.getFrame(0).getImage().getWidth(), 5);
}
