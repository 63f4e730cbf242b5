/*
 * Writes values through one registry object, reads them back through a second on the same file,
 * then damages the file under that second object and expects writes to be refused.
 */
#include "vj/core/base/Registry.h"

#include <gtest/gtest.h>

namespace
{

TEST(FileRegistry, KeepsValuesAndRefusesToOverwriteAnUnreadableFile)
{
    juce::TemporaryFile temp(".xml");
    const auto file = temp.getFile();
    {
        vj::FileRegistry registry(file);
        EXPECT_TRUE(registry.setValue("A\\b", "1"));
        EXPECT_TRUE(registry.setValue("A\\c", "2"));
        EXPECT_TRUE(registry.setValue("A\\b", "3"));
    }
    vj::FileRegistry reopened(file);
    EXPECT_EQ(reopened.getValue("A\\b"), "3");
    EXPECT_EQ(reopened.getValue("A\\c"), "2");
    EXPECT_EQ(reopened.getValue("missing"), "");

    for (const juce::String& damaged :
         {juce::String("garbage <<"), "<REGISTRY><a'>" + juce::String::repeatedString("<a>", 100000)})
    {
        file.replaceWithText(damaged);
        // The same object returned "3" before the damage, so these checks need it to look at the
        // file again.
        EXPECT_FALSE(reopened.setValue("A\\b", "4"));
        EXPECT_EQ(file.loadFileAsString(), damaged);
        EXPECT_EQ(reopened.getValue("A\\b"), "");
    }
}

} // namespace
