/*
 * Checks the binary form of a preset state by writing an element and reading it back, then feeds
 * the reader damaged blobs, each of which must give no element and a reason.
 */
#include "PresetTestSupport.h"

using namespace vj;
using namespace vj::test;

TEST(PresetStateBlob, WritesJuceXmlInBinaryAndReadsItBack)
{
    juce::XmlElement state("state");
    state.setAttribute("text", juce::String(juce::CharPointer_UTF8("caf\xc3\xa9")));
    const auto blob = PresetStateBlob::fromXml(state);

    const auto* data = static_cast<const char*>(blob.getData());
    // The form adds 9 bytes to the text: 4 for the mark, 4 for the length and a closing zero. The
    // size is asserted first because the lines below read at fixed offsets.
    ASSERT_GT(blob.getSize(), 9u);
    EXPECT_EQ(std::string(data, 4), "VC2!");
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(data + 4), (juce::uint32)(blob.getSize() - 9));
    EXPECT_EQ(data[blob.getSize() - 1], 0);

    const auto read = PresetStateBlob::toXml(blob);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isEquivalentTo(&state, false));
}

TEST(PresetStateBlob, DamagedBlobsReadAsNoElement)
{
    const auto header = [](juce::uint32 length)
    {
        juce::MemoryBlock block("VC2!", 4);
        const auto le = juce::ByteOrder::swapIfBigEndian(length);
        block.append(&le, 4);
        return block;
    };
    const auto with = [](juce::MemoryBlock block, const char* text, size_t size)
    {
        block.append(text, size);
        return block;
    };

    // The stray quote could make a depth check take all that follows for quoted text and miss
    // 300000 open elements, on which a recursive parser would run out of stack.
    const auto deep = "<setup><a'>" + juce::String::repeatedString("<a>", 300000);

    // Lengths match the text unless the case is about them: the last has 30 characters and the
    // literal's closing zero, so 31.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"empty", {}},
        {"only the mark", juce::MemoryBlock("VC2!", 4)},
        {"wrong mark", with(juce::MemoryBlock("VC3!\5\0\0\0", 8), "<a/>", 4)},
        {"zero length", with(header(0), "<a/>", 4)},
        {"not XML", with(header(5), "hello", 5)},
        {"invalid UTF-8 at the very end", with(header(5), "<a/>\xf0", 5)},
        {"length beyond the blob", with(header(0xffffffff), "hello", 5)},
        {"nesting hidden behind a stray quote", with(header(0xffffffff), deep.toRawUTF8(), deep.length())},
        {"a processing instruction followed by text",
         with(header(31), "<effect id=\"X\"><?p?>x</effect>", 31)},
    };
    for (const auto& [name, blob] : cases)
    {
        juce::String error;
        EXPECT_EQ(PresetStateBlob::toXml(blob, &error), nullptr) << name;
        EXPECT_TRUE(error.isNotEmpty()) << name;
    }

    // A stored length larger than the blob reads the bytes that are there.
    EXPECT_NE(PresetStateBlob::toXml(with(header(1000), "<a/>", 4)), nullptr);
}
