/*
 * Checks which preset files the reader accepts and how it refuses the rest. One test writes a
 * table of small files into a temporary folder and reads each back; the other points the reader at
 * a named pipe and bounds the time the call may take.
 */
#include "PresetTestSupport.h"

#include "vj/presets/PresetFileReader.h"

#include "NamedPipe.h"

namespace
{
using vj::PresetFileReader;

TEST(PresetFileReader, ReadsUpToItsBoundAndRefusesWhatIsLargerOrUnsafe)
{
    vj::test::TemporaryFolder folder;
    const juce::String element = "<preset name=\"P\"/>";
    // Trailing spaces grow the file without changing the element. The text is plain ASCII, one
    // byte a character, so a size of kMaxBytes gives a file of exactly that length.
    auto padded = [&](juce::int64 size)
    { return element + juce::String::repeatedString(" ", (int)(size - element.length())); };
    struct Case
    {
        const char* what;
        juce::String text; // none: no file at all
        bool read;
        juce::String error;
    };
    const Case cases[] = {
        {"a preset", element, true, {}},
        {"a preset of exactly the bound", padded(PresetFileReader::kMaxBytes), true, {}},
        {"one byte more", padded(PresetFileReader::kMaxBytes + 1), false, "it is larger than 4 MB"},
        {"a DTD", "<!DOCTYPE p [<!ENTITY e \"x\">]><preset name=\"&e;\"/>", false, {}},
        {"no file", {}, false, "it does not exist"},
    };
    for (const auto& c : cases)
    {
        const auto file = folder.file(juce::String(c.what).replace(" ", "-") + ".vrp");
        if (c.text.isNotEmpty())
        {
            ASSERT_TRUE(file.replaceWithText(c.text));
        }
        const auto result = PresetFileReader::read(file);
        EXPECT_EQ(result.element != nullptr, c.read) << c.what << ": " << result.error;
        if (c.read)
        {
            EXPECT_EQ(result.element->getStringAttribute("name"), "P") << c.what;
        }
        else
        {
            EXPECT_TRUE(result.error.isNotEmpty()) << c.what;
            // An empty expected error, as for the DTD, leaves the wording open and asks just for
            // some reason.
            if (c.error.isNotEmpty())
            {
                EXPECT_EQ(result.error, c.error) << c.what;
            }
        }
    }
}

TEST(PresetFileReader, NamedPipeChosenAsAPresetFileIsRefusedWithoutBlocking)
{
    vj::test::TemporaryFolder folder;
    const auto file = folder.file("pipe.vrp");
    const vj::test::NamedPipe pipe(file);
    ASSERT_TRUE(pipe.wasCreated());

    // Declared outside the lambda so that the outcome can be checked after the timed call.
    vj::GuardedXmlReader::Result result;
    EXPECT_TRUE(pipe.returnsWithin(10000, [&] { result = PresetFileReader::read(file); }));
    EXPECT_EQ(result.element, nullptr);
    EXPECT_EQ(result.error, "it is not a regular file");
}
} // namespace
