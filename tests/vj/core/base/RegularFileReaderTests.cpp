/*
 * Runs a table of paths through the reader and compares the outcome, the bytes and the
 * regular-file test for each. The reads go through the pipe helper's returnsWithin, so a read that
 * blocks fails the check.
 */
#include "vj/core/base/RegularFileReader.h"

#include "NamedPipe.h"

#include <gtest/gtest.h>

namespace
{
using vj::RegularFileReader;
using Outcome = RegularFileReader::Outcome;

TEST(RegularFileReader, ReadsRegularFilesUpToTheBoundAndRefusesEverythingElseWithoutBlocking)
{
    const auto folder = juce::File::createTempFile("regular-file-reader");
    ASSERT_TRUE(folder.createDirectory());
    const auto file = [&](const char* name) { return folder.getChildFile(name); };

    ASSERT_TRUE(file("small").replaceWithText("0123456789"));
    ASSERT_TRUE(file("empty").create());
    ASSERT_TRUE(file("sub").createDirectory());
    ASSERT_TRUE(file("small").createSymbolicLink(file("link"), false));
    const vj::test::NamedPipe pipe(file("pipe"));
    ASSERT_TRUE(pipe.wasCreated());

    struct Case
    {
        juce::File file;
        juce::int64 maxBytes;
        Outcome outcome;
        const char* bytes;
        bool isRegular;
    };
    // The bound is inclusive: the ten bytes of "small" pass with a limit of 10, while 9 gives
    // tooLarge and no bytes instead of a shortened text. A link is judged by the file it points
    // to, and a path below a plain file counts as missing.
    const Case cases[] = {
        {file("small"), 10, Outcome::read, "0123456789", true},
        {file("small"), 9, Outcome::tooLarge, "", true},
        {file("empty"), 0, Outcome::read, "", true},
        {file("link"), 100, Outcome::read, "0123456789", true},
        {file("missing"), 100, Outcome::missing, "", false},
        {file("small").getChildFile("below-a-file"), 100, Outcome::missing, "", false},
        {file("sub"), 100, Outcome::notRegular, "", false},
        {file("pipe"), 100, Outcome::notRegular, "", false},
        {juce::File("/dev/zero"), 100, Outcome::notRegular, "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFullPathName());
        RegularFileReader::Result result;
        EXPECT_TRUE(pipe.returnsWithin(10000, [&] { result = RegularFileReader::read(c.file, c.maxBytes); }));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.bytes.toString(), c.bytes);
        // Being regular does not depend on size, so the file refused with a bound of 9 still gives
        // true.
        EXPECT_EQ(RegularFileReader::isRegularFile(c.file), c.isRegular);
    }
    folder.deleteRecursively();
}

} // namespace
