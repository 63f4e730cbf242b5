/*
 * Checks the binary form in which StateBlob stores XML: the magic "VC2!", a 32-bit little-endian
 * length, the UTF-8 text and a terminating zero. Blobs come from StateBlob::write or are put
 * together byte by byte, and StateBlob::read sorts them into xml with an element, noState or
 * invalid. The last argument of read tells it whether to skip a foreign header of kVstHeaderSize
 * bytes in front of the blob.
 */
#include "vj/core/StateBlob.h"
#include "vj/core/base/GuardedXmlReader.h"

#include <gtest/gtest.h>

namespace
{

using vj::StateBlob;

// The text must be well-formed, because the parsed element is dereferenced at once.
juce::MemoryBlock blobOf(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    StateBlob::write(*juce::parseXML(xmlText), block);
    return block;
}

juce::MemoryBlock bytes(std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    // Copies the first byte of the int in memory, which is its low byte on a little-endian
    // machine: 0xf0 adds the single byte f0.
    for (int v : values)
        block.append(&v, 1);
    return block;
}

juce::MemoryBlock withLengthField(juce::MemoryBlock block, juce::uint32 length)
{
    juce::ByteOrder::littleEndianInt(block.getData()); // the magic stays
    // The length field follows the four bytes of the magic. The block was passed by value, so the
    // caller's blob keeps its own length.
    auto* p = static_cast<juce::uint8*>(block.getData()) + 4;
    // Low byte first whatever the machine's byte order: 0x7fffffff becomes ff ff ff 7f.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<juce::uint8>(length >> (8 * i));
    return block;
}

TEST(StateBlob, WrittenBlobHasTheBinaryXmlLayoutAndReadsBack)
{
    const auto blob = blobOf("<setup version=\"2\"><p a=\"1\"/></setup>");
    const auto* data = static_cast<const char*>(blob.getData());
    ASSERT_GT(blob.getSize(), 9u);
    EXPECT_EQ(juce::String(data, 4), "VC2!");
    // The 9 bytes left out are 4 of magic, 4 of length and the terminating zero.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(data + 4), blob.getSize() - 9);
    EXPECT_EQ(data[blob.getSize() - 1], 0);

    const auto result = StateBlob::read(blob.getData(), blob.getSize(), false);
    ASSERT_EQ(result.content, StateBlob::Content::xml);
    EXPECT_TRUE(result.element->hasTagName("setup"));
    EXPECT_EQ(result.element->getChildByName("p")->getIntAttribute("a"), 1);
}

TEST(StateBlob, EmptyAndNoDataMarkerHoldNoState)
{
    EXPECT_EQ(StateBlob::read(nullptr, 0, false).content, StateBlob::Content::noState);
    const char marker[] = "VJ_NODATA and more";
    // The marker "VJ_NODATA" is exactly 9 characters. Bytes after it are ignored, but with 8 it is
    // incomplete and the data is invalid.
    EXPECT_EQ(StateBlob::read(marker, 9, true).content, StateBlob::Content::noState);
    EXPECT_EQ(StateBlob::read(marker, sizeof(marker), false).content, StateBlob::Content::noState);
    EXPECT_EQ(StateBlob::read(marker, 8, false).content, StateBlob::Content::invalid);
}

TEST(StateBlob, LengthFieldLargerThanTheBytesReadsOnlyTheBytesPresent)
{
    const auto blob = withLengthField(blobOf("<setup x=\"1\"/>"), 0x7fffffff);
    const auto result = StateBlob::read(blob.getData(), blob.getSize(), false);
    ASSERT_EQ(result.content, StateBlob::Content::xml);
    EXPECT_EQ(result.element->getIntAttribute("x"), 1);
}

TEST(StateBlob, MalformedBlobsAreInvalid)
{
    const auto good = blobOf("<setup x=\"1\"><a/></setup>");
    const auto truncated = juce::MemoryBlock(good.getData(), good.getSize() / 2);
    const auto noTerminator = juce::MemoryBlock(good.getData(), good.getSize() - 1);

    juce::MemoryBlock random;
    // A fixed seed gives the same 4096 bytes in each run, so a failure can be repeated.
    juce::Random rng(42);
    for (int i = 0; i < 4096; ++i)
    {
        const auto b = static_cast<juce::uint8>(rng.nextInt(256));
        random.append(&b, 1);
    }

    juce::String deep;
    // One level more than the reader allows, with matching end tags, so that depth is the only
    // thing wrong with the text.
    for (int i = 0; i < vj::GuardedXmlReader::kMaxNestingDepth + 1; ++i)
        deep << "<a>";
    for (int i = 0; i < vj::GuardedXmlReader::kMaxNestingDepth + 1; ++i)
        deep << "</a>";
    juce::MemoryBlock deepBlob;
    {
        // Written by hand: the writer would need a parsed element first.
        const auto text = deep.toRawUTF8();
        const auto n = static_cast<juce::uint32>(std::strlen(text));
        deepBlob.append("VC2!", 4);
        juce::uint32 le = juce::ByteOrder::swapIfBigEndian(n);
        deepBlob.append(&le, 4);
        deepBlob.append(text, n + 1);
    }

    // Each case breaks one rule of the layout or the text. 0x80000000 is negative when taken as a
    // signed 32-bit number, and in the UTF-8 case f0 9f opens a four-byte sequence that the slash
    // cuts short.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"truncated", truncated},
        {"random", random},
        {"zero length field", withLengthField(good, 0)},
        {"negative length field", withLengthField(good, 0x80000000u)},
        {"header only", juce::MemoryBlock(good.getData(), 8)},
        {"wrong magic", bytes({'V', 'C', '3', '!', 1, 0, 0, 0, '<', 0})},
        {"invalid utf-8", bytes({'V', 'C', '2', '!', 6, 0, 0, 0, '<', 'a', 0xf0, 0x9f, '/', '>'})},
        {"not xml", bytes({'V', 'C', '2', '!', 3, 0, 0, 0, 'a', 'b', 'c', 0})},
        {"nested too deeply", deepBlob},
    };
    for (const auto& [name, blob] : cases)
        EXPECT_EQ(StateBlob::read(blob.getData(), blob.getSize(), false).content, StateBlob::Content::invalid)
            << name;

    // Only the terminating zero missing: the length field bounds the text, which is complete.
    EXPECT_EQ(StateBlob::read(noTerminator.getData(), noTerminator.getSize(), false).content,
              StateBlob::Content::xml);
}

TEST(StateBlob, ForeignVstHeaderIsSkippedOnlyWhenAskedAndOnlyWhenComplete)
{
    const auto state = blobOf("<setup x=\"2\"/>");
    juce::MemoryBlock withHeader;
    withHeader.append("VstC", 4);
    // The filler is 1 and not 0, because a zero would end the string before the header is full.
    withHeader.append(juce::String::repeatedString("\x01", int(StateBlob::kVstHeaderSize) - 4).toRawUTF8(),
                      StateBlob::kVstHeaderSize - 4);
    withHeader.append(state.getData(), state.getSize());

    auto result = StateBlob::read(withHeader.getData(), withHeader.getSize(), true);
    ASSERT_EQ(result.content, StateBlob::Content::xml);
    EXPECT_EQ(result.element->getIntAttribute("x"), 2);
    EXPECT_EQ(StateBlob::read(withHeader.getData(), withHeader.getSize(), false).content,
              StateBlob::Content::invalid);

    // The last size is a whole header with no blob behind it, which is invalid as well.
    for (size_t size : {size_t(4), size_t(20), StateBlob::kVstHeaderSize - 1, StateBlob::kVstHeaderSize})
        EXPECT_EQ(StateBlob::read(withHeader.getData(), size, true).content, StateBlob::Content::invalid)
            << size;
}

TEST(StateBlob, RefusedTextIsInvalidWithTheReaderReason)
{
    const auto text = "<setup><a'>" + juce::String::repeatedString("<a>", 300000);
    juce::MemoryBlock blob;
    blob.append("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)text.getNumBytesAsUTF8());
    blob.append(&length, 4);
    // The extra byte is the terminating zero, which the length field does not count.
    blob.append(text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);

    const auto result = StateBlob::read(blob.getData(), blob.getSize(), false);
    EXPECT_EQ(result.content, StateBlob::Content::invalid);
    EXPECT_EQ(result.element, nullptr);
    EXPECT_TRUE(result.error.isNotEmpty());
}

TEST(StateBlob, ElementAfterATextNodeIsWrittenOnOneLineAndReadsBack)
{
    auto element = juce::parseXML("<setup><effect>text<p a=\"1\"><q/></p></effect></setup>");
    ASSERT_NE(element, nullptr);
    juce::MemoryBlock block;
    StateBlob::write(*element, block);

    // Skips the magic and the length; the string then ends at the blob's terminating zero.
    const juce::String text(static_cast<const char*>(block.getData()) + 8);
    EXPECT_FALSE(text.containsAnyOf("\r\n"));
    const auto result = StateBlob::read(block.getData(), block.getSize(), false);
    ASSERT_EQ(result.content, StateBlob::Content::xml);
    // With false the order of attributes has to match too.
    EXPECT_TRUE(result.element->isEquivalentTo(element.get(), false));
}

} // namespace
