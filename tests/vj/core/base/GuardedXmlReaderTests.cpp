/*
 * Exercises GuardedXmlReader from both sides: hostile texts have to end with an error and no
 * element, while documents written by JUCE or SingleLineXmlWriter have to come back equal to the
 * source tree. Both checks parse on small stacks to catch deep recursion. Further tests fix how
 * findHazard counts levels and which reasons the byte and file entry points give.
 */
#include "vj/core/base/GuardedXmlReader.h"
#include "vj/core/base/SingleLineXmlWriter.h"

#include "HostileXml.h"
#include "NamedPipe.h"

#include <gtest/gtest.h>

namespace
{

using vj::GuardedXmlReader;

// Counts levels including the root, so a childless element gives 1. Text nodes are child elements
// in JUCE and count as a level too.
int depthOf(const juce::XmlElement& element)
{
    int deepest = 0;
    for (auto* child : element.getChildIterator())
        deepest = std::max(deepest, depthOf(*child));
    return deepest + 1;
}

TEST(GuardedXmlReader, RefusesEveryHostileShapeWithinABoundedStackAndTime)
{
    for (const auto& shape : vj::test::hostileXmlShapes())
    {
        GuardedXmlReader::Result result;
        ASSERT_TRUE(runOnSmallStack([&] { result = GuardedXmlReader::parse(shape.text); })) << shape.name;
        EXPECT_EQ(result.element, nullptr) << shape.name;
        EXPECT_TRUE(result.error.isNotEmpty()) << shape.name;
    }
}

TEST(GuardedXmlReader, ParsesWhatTheWriterProducesAsJuceDoes)
{
    juce::XmlElement root("setup");
    root.setAttribute("name", "A <b> & \"c\" 'd' \xc3\xa9");
    auto* child = root.createNewChildElement("effect");
    child->setAttribute("id", "X");
    child->addTextElement("text with < & > inside");
    child->createNewChildElement("after-text");
    auto* nested = child;
    // Root and child are levels 1 and 2, so kMaxNestingDepth - 2 more elements bring the tree
    // exactly to the limit; a limit of 5 would add three.
    for (int i = 2; i < GuardedXmlReader::kMaxNestingDepth; ++i)
        nested = nested->createNewChildElement("n");

    juce::MemoryOutputStream singleLine;
    vj::SingleLineXmlWriter::write(root, singleLine);
    EXPECT_FALSE(singleLine.toString().containsAnyOf("\r\n"));
    for (const auto& text : {root.toString(), root.toString(juce::XmlElement::TextFormat().withoutHeader()),
                             singleLine.toString()})
    {
        GuardedXmlReader::Result result;
        // JUCE's parser recurses through the deepest text the guard accepts: a stack that holds it
        // even with AddressSanitizer's larger frames.
        ASSERT_TRUE(runOnSmallStack([&] { result = GuardedXmlReader::parse(text); }, 20000, 512 * 1024));
        ASSERT_NE(result.element, nullptr) << result.error;
        // With false, the order of the attributes has to match as well.
        EXPECT_TRUE(result.element->isEquivalentTo(&root, false));
        EXPECT_EQ(depthOf(*result.element), GuardedXmlReader::kMaxNestingDepth);
    }
}

TEST(GuardedXmlReader, NestingLimitCountsLevelsAsJuceReadsThem)
{
    // Each text opens as many levels as its number (an empty element opens none), with markup
    // JUCE reads as no element around it.
    const std::pair<const char*, int> texts[] = {
        {"<r><a><b/></a></r>", 2},
        {"<r><!-- <a><a><a> --><a></a></r>", 2},
        {"<r v=\"<a><a>\"><b/><c></c><d x='>'/></r>", 2},
        {"<r><![CDATA[<a><a><a>]]><a/></r>", 1},
        {"<r><x b=y\"><a><a></a></a></r>", 3},
        {"<r></x \"><a><a></a></a>", 1},
        {"<?xml version=\"1.0\"?>\n<!-- c --><r>&amp;&lt;&#60;&#x3c;<a><b></b></a></r>", 3},
    };
    for (const auto& [text, depth] : texts)
    {
        // Accepting `depth` and refusing `depth - 1` fixes the count. In the text with v="<a><a>",
        // r is level 1, the quoted tags and the self-closed b and d add nothing, and c reaches 2.
        EXPECT_TRUE(GuardedXmlReader::findHazard(text, depth).isEmpty()) << text;
        EXPECT_TRUE(GuardedXmlReader::findHazard(text, depth - 1).isNotEmpty()) << text;
        if (auto parsed = juce::parseXML(text))
        {
            // An empty element or a text node is a level to depthOf but opens none for findHazard,
            // hence the one extra: <r><a><b/></a></r> counts 2 there and 3 here.
            EXPECT_LE(depthOf(*parsed), depth + 1) << text;
        }
    }
}

TEST(GuardedXmlReader, ReadsBytesAndFilesWithReasonsForWhatItRefuses)
{
    // The size passed on covers the embedded zero and the text behind it, which must not spoil the
    // element in front.
    const char good[] = "<r a=\"1\"/>\0trailing";
    auto fromBytes = GuardedXmlReader::parseUtf8(good, sizeof(good));
    ASSERT_NE(fromBytes.element, nullptr);
    EXPECT_EQ(fromBytes.element->getIntAttribute("a"), 1);

    // 0xF0 announces a four-byte character, but a quote follows the second byte.
    const char badUtf8[] = "<r a=\"\xf0\x9f\"/>";
    EXPECT_EQ(GuardedXmlReader::parseUtf8(badUtf8, sizeof(badUtf8) - 1).error, "it is not valid UTF-8");
    EXPECT_EQ(GuardedXmlReader::parseUtf8(good, 0).error, "it is empty");
    const juce::MemoryBlock badBytes(badUtf8, sizeof(badUtf8) - 1); // as an asset entry arrives
    EXPECT_EQ(GuardedXmlReader::parse(badBytes.toString()).error, "it is not valid UTF-8");
    const char badInAnEntity[] = "<setup>&<a>\xc0\xc4\x9c\xff;</setup>";
    EXPECT_EQ(GuardedXmlReader::parse(juce::String::fromUTF8(badInAnEntity, sizeof(badInAnEntity) - 1)).error,
              "it is not valid UTF-8");
    EXPECT_TRUE(GuardedXmlReader::parse("no markup").error.startsWith("it is not XML"));

    // TemporaryFile only picks a free name, so the file is missing until replaceWithText creates
    // it.
    const juce::TemporaryFile temp(".xml");
    EXPECT_EQ(GuardedXmlReader::parseFile(temp.getFile()).error, "it does not exist");
    ASSERT_TRUE(temp.getFile().replaceWithText("<?xml version=\"1.0\"?>\n<REGISTRY/>"));
    EXPECT_NE(GuardedXmlReader::parseFile(temp.getFile()).element, nullptr);
}

TEST(GuardedXmlReader, FileThatIsANamedPipeIsRefusedWithoutBlocking)
{
    const juce::TemporaryFile temp(".vrb");
    const vj::test::NamedPipe pipe(temp.getFile());
    ASSERT_TRUE(pipe.wasCreated());

    GuardedXmlReader::Result result;
    // Opening a pipe for reading normally blocks until a writer opens the other end, so parseFile
    // has to find out what kind of file it has without such an open. The time limit turns a block
    // into a failure.
    EXPECT_TRUE(pipe.returnsWithin(10000, [&] { result = GuardedXmlReader::parseFile(temp.getFile()); }));
    EXPECT_EQ(result.element, nullptr);
    EXPECT_EQ(result.error, "it is not a regular file");
}

} // namespace
