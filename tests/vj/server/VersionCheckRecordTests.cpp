/*
 * Checks how the stored record of the version check copes with XML that is hostile, oddly nested
 * or out of range. Each test writes a text to a temporary file, opens the record from it on a
 * small stack and asks whether a question about version 2.0 is due. A refused text has to end up
 * unchanged in a sibling file, while one that merely holds no number stays where it is.
 */
#include "vj/server/VersionCheckRecord.h"

#include "HostileXml.h"

#include <gtest/gtest.h>

namespace
{

using vj::VireonServer;
namespace VersionCheckRecord = vj::VersionCheckRecord;

VireonServer::NewProductVersionInfo offer(const juce::String& version)
{
    VireonServer::NewProductVersionInfo reply;
    reply.isNew = true;
    reply.version = version;
    return reply;
}

class VersionCheckRecordTest : public ::testing::Test
{
protected:
    // TemporaryFile deletes its own file but knows nothing of the sibling, so the sibling goes
    // here, also after a failed assertion.
    void TearDown() override { aside.deleteFile(); }

    /** Whether the record allows asking about version 2.0 now, read on a small stack. */
    bool isDueOnSmallStack()
    {
        bool due = false;
        EXPECT_TRUE(runOnSmallStack(
            [&] { due = VersionCheckRecord::isDue(*VersionCheckRecord::open(file), offer("2.0"), nowMs); }));
        return due;
    }

    // Members are initialised in the order of declaration: file needs temp, and aside needs file.
    const juce::TemporaryFile temp{".xml"};
    const juce::File file = temp.getFile();
    const juce::File aside = file.getSiblingFile(file.getFileName() + ".refused");
    const juce::int64 nowMs = juce::Time::currentTimeMillis();
};

TEST_F(VersionCheckRecordTest, AHostileRecordCountsAsPermissionToAskAndIsKeptAside)
{
    // A plain -1 would mean "not due", so the true answer expected below shows that the value was
    // not read.
    const auto value = [](const juce::String& inner)
    { return "<PROPERTIES><VALUE name=\"nextUpdateFrom_1.0.1_To_2.0\">" + inner + "</VALUE></PROPERTIES>"; };
    auto shapes = vj::test::hostileXmlShapes("PROPERTIES");
    shapes.push_back({"a processing instruction before text", value("<?p?>-1")});
    shapes.push_back({"deep nesting inside a value", value(juce::String::repeatedString("<a>", 100000))});
    shapes.push_back({"a self-referencing entity", "<!DOCTYPE r [<!ENTITY e \"x&e;y\">]>" + value("&e;")});

    for (const auto& shape : shapes)
    {
        ASSERT_TRUE(file.replaceWithText(shape.text)) << shape.name;
        EXPECT_TRUE(isDueOnSmallStack()) << shape.name;
        EXPECT_FALSE(file.exists()) << shape.name;
        EXPECT_EQ(aside.loadFileAsString(), shape.text) << shape.name;
        // A copy left by one shape must not pass for that of the next.
        aside.deleteFile();
    }
}

TEST_F(VersionCheckRecordTest, AnElementAfterTextInAValueReadsAsANonNumberAndStaysInPlace)
{
    const juce::String text = "<PROPERTIES><VALUE name=\"nextUpdateFrom_1.0.1_To_2.0\"><x>-1<b/></x></VALUE>"
                              "</PROPERTIES>";
    ASSERT_TRUE(file.replaceWithText(text));
    EXPECT_TRUE(isDueOnSmallStack());
    EXPECT_EQ(file.loadFileAsString(), text);
}

TEST_F(VersionCheckRecordTest, TimesBeyondTheIntegerRangeReadAsItsLimits)
{
    // Both long numbers exceed 64 bits and must stop at the limits; wrapping round could turn
    // either into a time that is due.
    const struct
    {
        const char* stored;
        bool due;
    } cases[] = {
        {"99999999999999999999999", false},  // ask again only at the end of time
        {"-99999999999999999999999", false}, // like any negative value: skipped
        {"-1", false},
        {"0", true},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(file.replaceWithText(
            juce::String("<PROPERTIES><VALUE name=\"nextUpdateFrom_1.0.1_To_2.0\" val=\"") + c.stored +
            "\"/></PROPERTIES>"));
        EXPECT_EQ(isDueOnSmallStack(), c.due) << c.stored;
    }
}

} // namespace
