/*
 * Builds a two-glyph typeface in memory and sends it through copying, restyling, serialising and
 * loading, comparing names, styles, ascents and glyph bounds at the far end. The helpers pack and
 * unpack the gzip layer around a serialised typeface, so a test can change chosen bytes of the
 * body and wrap it again. The malformed cases rest on that path: serialise, decompress, edit,
 * compress, then offer the result to both the validator and the loader.
 */
#include "BoxTestHelpers.h"

#include "vj/gui/box/AssetData.h"
#include "vj/gui/box/TypefaceFiles.h"

#include <gtest/gtest.h>

namespace
{
/** A small source typeface with outlines for 'A' and 'B'. */
juce::Typeface::Ptr sourceTypeface()
{
    // The raw pointer gets its owner when it is converted to the reference-counted return type.
    auto typeface = new juce::CustomTypeface();
    juce::Path a, b;
    a.addTriangle(0.0f, 0.0f, 0.3f, -0.7f, 0.6f, 0.0f);
    b.addRectangle(0.1f, -0.7f, 0.4f, 0.7f);
    typeface->addGlyph('A', a, 0.65f);
    typeface->addGlyph('B', b, 0.6f);
    typeface->setCharacteristics("Source", 0.75f, false, false, 0);
    return typeface;
}

juce::MemoryBlock serialised(juce::CustomTypeface& typeface)
{
    juce::MemoryOutputStream out;
    typeface.writeToStream(out);
    return out.getMemoryBlock();
}

juce::MemoryBlock compressed(const juce::MemoryBlock& body)
{
    juce::MemoryOutputStream out;
    {
        // The inner scope destroys the compressor before the block is read, because its destructor
        // writes out the last compressed bytes.
        juce::GZIPCompressorOutputStream gzip(out);
        gzip.write(body.getData(), body.getSize());
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock decompressed(const juce::MemoryBlock& data)
{
    // The stream reads the caller's block in place (false means no copy), so the block has to
    // outlive it.
    juce::MemoryInputStream in(data, false);
    juce::GZIPDecompressorInputStream gzip(in);
    juce::MemoryBlock body;
    gzip.readIntoMemoryBlock(body);
    return body;
}
} // namespace

TEST(TypefaceFiles, CopiedGlyphsDrawTheSameOutlinesAndNothingElse)
{
    auto source = sourceTypeface();
    // 'B' directly follows 'A', so a range that ran one character too far would be caught below.
    const vj::GlyphRange ranges[] = {{'A', 1}, {0, 0}};
    auto copy = vj::copyGlyphs(*source, "Copy", vj::typefaceBold, ranges);

    const auto file = vj::testing::freshFolder("tf").getChildFile("Copy.bin");
    ASSERT_TRUE(vj::writeTypefaceFile(*copy, file));
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    auto loaded = vj::loadCustomTypeface(data.getData(), data.getSize());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getName(), "Copy");
    EXPECT_EQ(loaded->getStyle(), "Bold");
    EXPECT_FLOAT_EQ(loaded->getAscent(), 0.75f);

    juce::Path expected, actual, sourceB, copiedB;
    source->getOutlineForGlyph('A', expected);
    loaded->getOutlineForGlyph('A', actual);
    EXPECT_EQ(actual.getBounds(), expected.getBounds());
    // A character that was not kept is not the source's (JUCE draws it with its fallback font).
    source->getOutlineForGlyph('B', sourceB);
    loaded->getOutlineForGlyph('B', copiedB);
    EXPECT_NE(copiedB.getBounds(), sourceB.getBounds());
}

TEST(TypefaceFiles, AnEmptyRangeListKeepsNameAndAscent)
{
    auto source = sourceTypeface();
    // A range of length zero selects nothing, although it starts at a character the source has.
    const vj::GlyphRange none[] = {{'A', 0}};
    auto copy = vj::copyGlyphs(*source, "Empty", 0, none);
    const auto data = serialised(*copy);
    auto loaded = vj::loadCustomTypeface(data.getData(), data.getSize());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getName(), "Empty");
    EXPECT_FLOAT_EQ(loaded->getAscent(), 0.75f);
    juce::Path sourceA, copiedA;
    source->getOutlineForGlyph('A', sourceA);
    loaded->getOutlineForGlyph('A', copiedA);
    EXPECT_NE(copiedA.getBounds(), sourceA.getBounds()) << "no glyph was copied";
}

TEST(TypefaceFiles, RestylingRenamesAfterTheFileWhenNoNameIsGiven)
{
    auto source = sourceTypeface();
    const auto file = vj::testing::freshFolder("restyle").getChildFile("Handwriting.bin");
    ASSERT_TRUE(vj::writeTypefaceFile(*vj::copyGlyphs(*source, "Old", 0, vj::getLatin1GlyphRanges()), file));
    // The empty name makes the file name without its extension, "Handwriting", replace the stored
    // "Old". The file is rewritten in place.
    ASSERT_TRUE(vj::restyleTypefaceFile(file, vj::typefaceBold | vj::typefaceItalic, {}));

    juce::MemoryBlock data;
    file.loadFileAsData(data);
    auto loaded = vj::loadCustomTypeface(data.getData(), data.getSize());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getName(), "Handwriting");
    EXPECT_EQ(loaded->getStyle(), "Bold Italic");
    EXPECT_FALSE(vj::restyleTypefaceFile(file.getSiblingFile("absent.bin"), 0, {}));
}

TEST(TypefaceFiles, MalformedDataIsRefusedBeforeJuceReadsIt)
{
    auto source = sourceTypeface();
    const auto good = serialised(*static_cast<juce::CustomTypeface*>(source.get()));
    const auto body = decompressed(good);
    // The unedited data must load, or the refusals below would prove nothing about the edits.
    ASSERT_NE(vj::loadCustomTypeface(good.getData(), good.getSize()), nullptr);

    // Offset of the glyph count: name and terminator, two flags, ascent, default character.
    const size_t countOffset = juce::String("Source").getNumBytesAsUTF8() + 1 + 2 + 4 + 2;
    // Overwrites four bytes, lowest first, as JUCE writes its integers. The count sits at 6 + 1 +
    // 2 + 4 + 2 = 15 and the ascent six bytes earlier, at 9.
    auto withInt = [&](size_t offset, juce::uint32 value)
    {
        auto b = body;
        auto* p = static_cast<juce::uint8*>(b.getData()) + offset;
        for (int i = 0; i < 4; ++i)
            p[i] = (juce::uint8)(value >> (8 * i));
        return compressed(b);
    };
    auto withByte = [&](size_t offset, juce::uint8 value)
    {
        auto b = body;
        static_cast<juce::uint8*>(b.getData())[offset] = value;
        return compressed(b);
    };

    // The first glyph follows the count: character at 19, width at 21, the path's winding byte at
    // 25 and its first operation at 26, which is 15 + 4 + 2 + 4 + 1. The "truncated body" case is
    // compressed after the cut, so its gzip layer is whole and just the content ends early.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"empty", juce::MemoryBlock()},
        {"not compressed", body},
        {"truncated", juce::MemoryBlock(good.getData(), good.getSize() / 2)},
        {"truncated body", compressed(juce::MemoryBlock(body.getData(), body.getSize() - 3))},
        {"two billion glyphs", withInt(countOffset, 0x7fffffff)},
        {"negative glyph count", withInt(countOffset, 0xffffffff)},
        {"unknown path operation", withByte(countOffset + 4 + 2 + 4 + 1, 'x')},
        {"lone low surrogate", withInt(countOffset + 4, 0x0000dc00)},
        {"zero ascent", withInt(countOffset - 6, 0)},
    };
    for (const auto& [name, data] : cases)
    {
        EXPECT_FALSE(vj::assetdata::isValidSerialisedTypeface(data.getData(), data.getSize())) << name;
        EXPECT_EQ(vj::loadCustomTypeface(data.getData(), data.getSize()), nullptr) << name;
    }
}

TEST(TypefaceFiles, AFontThatIsNotInstalledWritesNothing)
{
    const auto file = vj::testing::freshFolder("system").getChildFile("Absent.bin");
    EXPECT_FALSE(vj::isSystemFontInstalled("No Such Font Family 7f3a", "Regular"));
    EXPECT_FALSE(
        vj::serialiseSystemFont("No Such Font Family 7f3a", "Regular", 0, file, vj::getLatin1GlyphRanges()));
    // A refused font must not leave an empty or partial file behind.
    EXPECT_FALSE(file.exists());
}
