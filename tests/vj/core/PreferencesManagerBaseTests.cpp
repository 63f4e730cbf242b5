/*
 * Tests the preferences base class through a small subclass whose members are the stored values.
 * Setting a file runs reload, which reads each key into its member or writes the member when the
 * key is missing. Two instances use the same file one after the other to show that values survive.
 */
#include "vj/core/PreferencesManagerBase.h"

#include <gtest/gtest.h>

namespace
{

struct Settings : vj::PreferencesManagerBase
{
    juce::File folder{juce::File::getSpecialLocation(juce::File::tempDirectory)};
    juce::String name{"default"};
    juce::int64 big = 5'000'000'000LL;
    float gain = 0.5f;
    int count = 3;
    bool enabled = true;
    int reloads = 0;
    bool anyChanged = false;
    juce::StringArray changedKeys;

    void valueChanged(const juce::String& key) override { changedKeys.add(key); }
    void reload(bool) override
    {
        ++reloads;
        // The array makes all six reads run. Joining them with || would stop at the first change
        // and leave the later members unread.
        const bool changes[] = {readOrInitialise(folder, "folder"), readOrInitialise(name, "name"),
                                readOrInitialise(big, "big"),       readOrInitialise(gain, "gain"),
                                readOrInitialise(count, "count"),   readOrInitialise(enabled, "enabled")};
        anyChanged = std::find(std::begin(changes), std::end(changes), true) != std::end(changes);
    }
    using PreferencesManagerBase::writeValue;
};

TEST(PreferencesManagerBase, MissingKeysAreWrittenFromTheMembersAndReadBackLater)
{
    juce::TemporaryFile temp(".xml");
    {
        // The scope ends the first instance before the second one opens the same file.
        Settings first;
        first.setFile(temp.getFile(), false);
        EXPECT_EQ(first.reloads, 1);
        EXPECT_FALSE(first.anyChanged);
        first.writeValue(first.big, 7, "big", true);
        first.writeValue(first.big, 7, "big", true); // unchanged: nothing
        EXPECT_EQ(first.changedKeys, juce::StringArray("big"));
    }

    Settings second;
    // These differ from the stored values, so the load has to overwrite them and report a change.
    second.name = "other";
    second.count = 9;
    second.setFile(temp.getFile(), false);
    EXPECT_TRUE(second.anyChanged);
    EXPECT_EQ(second.name, "default");
    EXPECT_EQ(second.count, 3);
    EXPECT_EQ(second.big, 7);
    EXPECT_FLOAT_EQ(second.gain, 0.5f);
    EXPECT_TRUE(second.enabled);
    EXPECT_EQ(second.folder, juce::File::getSpecialLocation(juce::File::tempDirectory));
}

TEST(PreferencesManagerBase, WithoutAFileMembersKeepTheirValues)
{
    Settings s;
    // Without a file reload never runs, yet writeValue still updates the member and reports the
    // key.
    s.setFile({}, false);
    EXPECT_EQ(s.reloads, 0);
    s.writeValue(s.folder, juce::File("/tmp/x"), "folder", true);
    EXPECT_EQ(s.folder, juce::File("/tmp/x"));
    EXPECT_EQ(s.changedKeys, juce::StringArray("folder"));
}

} // namespace
