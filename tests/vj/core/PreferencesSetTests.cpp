/*
 * Tests a set of preferences that are registered by id with a key and a default, then changed,
 * saved to an XML file and loaded again. Each value is stored as JSON text in an attribute, so the
 * tests cover both layers: what happens to a broken file and what happens to a broken value inside
 * a good one. Registration comes before loading, since registering again puts the default back.
 * Listeners and carers hear of a change only when the value differs and the caller asks for
 * notification.
 */
#include "vj/core/PreferencesSet.h"

#include "HostileXml.h"
#include "SmallStack.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// Keeps the ids in the order they arrive, so a test can check both how often it was notified and
// for which preference.
struct RecordingListener : vj::PreferencesSet::Listener
{
    std::vector<int> ids;
    void preferenceChanged(vj::PreferencesSet&, int id) override { ids.push_back(id); }
};

class PreferencesSetTest : public ::testing::Test
{
protected:
    // The tests rely on these ids and defaults. Preferences 1 and 2 have integer defaults, which
    // matters for the range checks on load; the default of 3 is a string.
    void SetUp() override
    {
        prefs.registerPreference(1, "meterCalibration", -14, false);
        prefs.registerPreference(2, "oversamplingEnable", 1, false);
        prefs.registerPreference(3, "lastFolder", "C:\\Users\\x", false);
    }

    // Replaces the whole file. The set reads nothing until a test calls setFile and load
    // afterwards.
    juce::File writePropertiesFile(const juce::String& xmlText)
    {
        file.getFile().replaceWithText(xmlText);
        return file.getFile();
    }

    // Reads the raw attribute from disk instead of asking the set, so a test sees the JSON text
    // itself. The two marker texts tell a file that does not parse from a key that is absent.
    juce::String storedText(const juce::String& key)
    {
        auto xml = juce::parseXML(file.getFile());
        if (xml == nullptr)
            return "<unreadable>";
        if (auto* e = xml->getChildByAttribute("name", key))
            return e->getStringAttribute("val");
        return "<missing>";
    }

    juce::TemporaryFile file{".xml"};
    vj::PreferencesSet prefs;
};

TEST_F(PreferencesSetTest, SettingTheStoredValueReturnsFalseAndNotifiesNobody)
{
    RecordingListener listener;
    prefs.addListener(&listener);

    // -14 is the registered default, so this is no change even though nothing was set before. Only
    // the step to -18 is recorded.
    EXPECT_FALSE(prefs.setValue(1, -14, false, true));
    EXPECT_TRUE(prefs.setValue(1, -18, false, true));
    EXPECT_EQ(listener.ids, std::vector<int>{1});
    EXPECT_EQ(static_cast<int>(prefs.getValue(1)), -18);

    // The listener is a local and goes away before the fixture's set does, so it has to be removed
    // here.
    prefs.removeListener(&listener);
}

TEST_F(PreferencesSetTest, UnregisteredIdReadsVoidAndRejectsWrites)
{
    EXPECT_TRUE(prefs.getValue(99).isVoid());
    EXPECT_FALSE(prefs.setValue(99, 5, false, true));
    EXPECT_TRUE(prefs.getValue(99).isVoid());
}

TEST_F(PreferencesSetTest, SettingWithoutNotifyDoesNotRefreshACarer)
{
    int refreshes = 0;
    vj::PreferencesSet::LambdaPreferenceCarer carer(prefs, 1, [&] { ++refreshes; });

    prefs.setValue(1, -10, false, false);
    EXPECT_EQ(refreshes, 0);
    // The value must differ from the -10 stored silently above, otherwise no notification would be
    // due at all.
    prefs.setValue(1, -12, false, true);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PreferencesSetTest, SinglePreferenceCarerIgnoresOtherIds)
{
    int refreshes = 0;
    vj::PreferencesSet::LambdaPreferenceCarer carer(prefs, 1, [&] { ++refreshes; });

    prefs.setValue(2, 4, false, true);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(PreferencesSetTest, CarerIsRemovedWhenDestroyed)
{
    int refreshes = 0;
    {
        vj::PreferencesSet::LambdaPreferenceCarer carer(prefs, 1, [&] { ++refreshes; });
    }
    prefs.setValue(1, 3, false, true); // must not call the dead carer
    EXPECT_EQ(refreshes, 0);
}

TEST_F(PreferencesSetTest, SaveWritesJsonTextsAndLoadReadsThemBack)
{
    prefs.setFile(file.getFile());
    ASSERT_TRUE(prefs.setValue(1, -20, false, false));
    ASSERT_TRUE(prefs.save());

    EXPECT_EQ(storedText("meterCalibration"), "-20");
    // The file holds a JSON string, with quotes around it and each backslash doubled. The number
    // above is stored bare.
    EXPECT_EQ(storedText("lastFolder"), "\"C:\\\\Users\\\\x\"");

    // The defaults here differ from the saved values, so a match proves that load read the file.
    vj::PreferencesSet other;
    other.registerPreference(1, "meterCalibration", -14, false);
    other.registerPreference(3, "lastFolder", "", false);
    other.setFile(file.getFile());
    other.load();
    EXPECT_EQ(static_cast<int>(other.getValue(1)), -20);
    EXPECT_EQ(other.getValue(3).toString(), "C:\\Users\\x");
}

TEST_F(PreferencesSetTest, FolderNameWithAnEmojiComesBackIntactAfterSaveAndLoad)
{
    const auto folder = "/home/user/Takes " + juce::String::charToString((juce::juce_wchar)0x1f3b8) + " 2026";
    prefs.setFile(file.getFile());
    ASSERT_TRUE(prefs.setValue(3, folder, false, false));
    ASSERT_TRUE(prefs.save());

    vj::PreferencesSet other;
    other.registerPreference(3, "lastFolder", "", false);
    other.setFile(file.getFile());
    other.load();
    EXPECT_EQ(other.getValue(3).toString(), folder);
}

TEST_F(PreferencesSetTest, SaveWithoutFileFails)
{
    EXPECT_FALSE(prefs.save());
}

// The text is pasted into an XML attribute, so quotes in it must be written as &quot;. A void
// expected value stands for text that is not JSON.
struct LoadCase
{
    const char* storedVal;
    juce::var expected;
};

class PreferencesLoadTest : public PreferencesSetTest, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(PreferencesLoadTest, StoredTextLoadsAsItsJsonValue)
{
    writePropertiesFile(juce::String("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"lastFolder\" val=\"") +
                        GetParam().storedVal + "\"/></PROPERTIES>");
    prefs.setFile(file.getFile());
    prefs.load();

    const auto& value = prefs.getValue(3);
    // Comparing vars can convert between types, so whether the value is void is checked
    // separately.
    EXPECT_TRUE(value.isVoid() == GetParam().expected.isVoid());
    EXPECT_EQ(value, GetParam().expected);
}

// The default of this preference is a string, yet true and 100 load with their own types. Bare abc
// and the empty text are not JSON and give void, not the default.
INSTANTIATE_TEST_SUITE_P(Texts, PreferencesLoadTest,
                         ::testing::Values(LoadCase{"true", true}, LoadCase{"100", 100},
                                           LoadCase{"&quot;abc&quot;", "abc"}, LoadCase{"abc", juce::var()},
                                           LoadCase{"", juce::var()}));

TEST_F(PreferencesSetTest, NumbersOutsideAnIntegerPreferencesRangeLeaveItsValue)
{
    prefs.registerPreference(4, "showScribbles", true, false);
    // Preference 1 accepts the full int range: 2147483647 loads, while one more keeps the default
    // -14. A fraction is cut off, so -18.5 becomes -18. Strings, arrays and numbers too large for
    // an int leave the default. Preference 4 has a bool default but still takes a plain 0 as an
    // integer.
    const struct
    {
        int id;
        const char* storedVal;
        juce::var expected;
    } cases[] = {
        {1, "-2147483648", INT_MIN},
        {1, "2147483647", INT_MAX},
        {1, "2147483648", -14},
        {1, "-922337203685477580", -14},
        {1, "-18.5", -18},
        {2, "1e300", 1},
        {2, "-1e300", 1},
        {2, "1e999", 1},
        {2, "&quot;-2147483648&quot;", 1},
        {2, "[1]", 1},
        {2, "2", 2},
        {4, "&quot;-2147483648&quot;", true},
        {4, "0", 0},
        {4, "false", false},
    };
    for (const auto& c : cases)
    {
        // Registering again restores the defaults. Without this, a rejected value would leave the
        // result of the previous case in place, and the comparison with the default would fail.
        prefs.registerPreference(1, "meterCalibration", -14, false);
        prefs.registerPreference(2, "oversamplingEnable", 1, false);
        prefs.registerPreference(4, "showScribbles", true, false);
        const juce::String key = c.id == 1   ? "meterCalibration"
                                 : c.id == 2 ? "oversamplingEnable"
                                             : "showScribbles";
        writePropertiesFile("<PROPERTIES><VALUE name=\"" + key + "\" val=\"" + c.storedVal +
                            "\"/></PROPERTIES>");
        prefs.setFile(file.getFile());
        prefs.load();

        const auto& value = prefs.getValue(c.id);
        EXPECT_EQ(value, c.expected) << key << "=" << c.storedVal;
        // The type is checked as well, because 0 and false, or 1 and true, can compare as equal.
        EXPECT_EQ(value.isInt(), c.expected.isInt()) << key << "=" << c.storedVal;
    }
}

TEST_F(PreferencesSetTest, EveryHostileFileLeavesDefaultsIsKeptAsideAndIsReplacedOnSave)
{
    // Places the content inside the element instead of in a val attribute, which leads the reader
    // through the element's children.
    const auto value = [](const juce::String& inner)
    { return "<PROPERTIES><VALUE name=\"meterCalibration\">" + inner + "</VALUE></PROPERTIES>"; };
    auto shapes = vj::test::hostileXmlShapes("PROPERTIES");
    shapes.push_back({"a processing instruction before text", value("<?p?>-3")});
    // The 100000 tags are opened and never closed, so a reader that calls itself for each level
    // would go very deep.
    shapes.push_back({"deep nesting inside a value", value(juce::String::repeatedString("<a>", 100000))});
    // The entity contains itself, so expanding it without a limit would never end.
    shapes.push_back({"a self-referencing entity", "<!DOCTYPE r [<!ENTITY e \"x&e;y\">]>" + value("&e;")});

    const auto aside = file.getFile().getSiblingFile(file.getFile().getFileName() + ".refused");
    for (const auto& shape : shapes)
    {
        writePropertiesFile(shape.text);
        vj::PreferencesSet set;
        set.registerPreference(1, "meterCalibration", -14, false);
        // Load and save run on a small stack, where recursion that follows the nesting of the file
        // would run out of room quickly.
        ASSERT_TRUE(runOnSmallStack(
            [&]
            {
                set.setFile(file.getFile());
                set.load();
                set.save();
            }))
            << shape.name;
        // Three results are needed for each shape: the default is still in memory, the refused
        // text is kept unchanged in the sibling file, and the saved file parses again and holds
        // the default.
        EXPECT_EQ(set.getValue(1), juce::var(-14)) << shape.name;
        EXPECT_EQ(aside.loadFileAsString(), shape.text) << shape.name;
        EXPECT_EQ(storedText("meterCalibration"), "-14") << shape.name;
        // Removed on each pass, so the next shape cannot be checked against an older copy.
        aside.deleteFile();
    }
}

TEST_F(PreferencesSetTest, AnElementAfterTextInAValueIsReadAsTextAndSavedSafely)
{
    // The first key is not registered and has child elements in place of a val attribute. Its
    // content is carried through the save as text, and the registered key after it still loads.
    writePropertiesFile(
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"unknownKey\"><x>text<b/></x></VALUE>"
        "<VALUE name=\"meterCalibration\" val=\"-3\"/></PROPERTIES>");
    ASSERT_TRUE(runOnSmallStack(
        [&]
        {
            prefs.setFile(file.getFile());
            prefs.load();
            prefs.save();
        }));
    EXPECT_EQ(prefs.getValue(1), juce::var(-3));
    EXPECT_EQ(storedText("unknownKey"), "<x>text<b/></x>");
}

TEST_F(PreferencesSetTest, HostileJsonValueLoadsAsVoidAndTheOtherValuesStillLoad)
{
    // The second text hides 30000 closing brackets inside a string. A counter that ignores quotes
    // would go from 1 down to -29999 and back to 1, while the real nesting reaches 30001. The last
    // text is a minus sign without digits.
    const juce::String hostileValues[] = {
        juce::String::repeatedString("[", 1000000),
        "['" + juce::String::repeatedString("]", 30000) + "', " + juce::String::repeatedString("[", 30000),
        "-",
    };
    for (const auto& hostile : hostileValues)
    {
        // The file is built from XML elements so that quotes and other special characters in the
        // values are escaped.
        juce::XmlElement root("PROPERTIES");
        for (const auto& [name, value] : {std::pair<const char*, juce::String>{"meterCalibration", hostile},
                                          std::pair<const char*, juce::String>{"oversamplingEnable", "0"}})
        {
            auto* element = root.createNewChildElement("VALUE");
            element->setAttribute("name", name);
            element->setAttribute("val", value);
        }
        writePropertiesFile(root.toString());

        vj::PreferencesSet loaded;
        loaded.registerPreference(1, "meterCalibration", -14, false);
        loaded.registerPreference(2, "oversamplingEnable", 1, false);
        ASSERT_TRUE(runOnSmallStack(
            [&]
            {
                loaded.setFile(file.getFile());
                loaded.load();
            }));
        // Text that cannot be parsed gives void, unlike an out-of-range number, which keeps the
        // default. The next value in the file is still read.
        EXPECT_TRUE(loaded.getValue(1).isVoid());
        EXPECT_EQ(loaded.getValue(2), juce::var(0));
    }
}

TEST_F(PreferencesSetTest, KeysMissingFromAnOlderFileKeepDefaultsAndAreAddedOnSave)
{
    // The file lacks preference 2 and has a key that is not registered. The save must add the
    // first with its default and keep the second.
    writePropertiesFile("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"meterCalibration\" val=\"-9\"/>"
                        "<VALUE name=\"fromNewerVersion\" val=\"7\"/></PROPERTIES>");
    prefs.setFile(file.getFile());
    prefs.load();
    EXPECT_EQ(static_cast<int>(prefs.getValue(1)), -9);
    EXPECT_EQ(static_cast<int>(prefs.getValue(2)), 1);

    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(storedText("oversamplingEnable"), "1");
    EXPECT_EQ(storedText("fromNewerVersion"), "7");
}

TEST_F(PreferencesSetTest, RegisteringAgainAfterLoadResetsToTheDefault)
{
    writePropertiesFile(
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"meterCalibration\" val=\"-9\"/></PROPERTIES>");
    prefs.setFile(file.getFile());
    prefs.load();
    prefs.registerPreference(1, "meterCalibration", -14, false);
    EXPECT_EQ(static_cast<int>(prefs.getValue(1)), -14);
}

TEST_F(PreferencesSetTest, UnreadableFileLeavesDefaults)
{
    writePropertiesFile("this is not xml");
    prefs.setFile(file.getFile());
    prefs.load();
    EXPECT_EQ(static_cast<int>(prefs.getValue(1)), -14);
    // The temporary file object deletes only its own file, so the copy set aside has to be removed
    // by hand.
    file.getFile().getSiblingFile(file.getFile().getFileName() + ".refused").deleteFile();
}

TEST_F(PreferencesSetTest, FileTheGuardedReaderRefusesLeavesDefaultsAndIsKeptAside)
{
    // A well-formed value comes before the broken part. It must not be taken: a refused file
    // counts as a whole, so the result is -14 and not -3.
    const auto hostile = "<PROPERTIES><VALUE name=\"meterCalibration\" val=\"-3\"/><a'>" +
                         juce::String::repeatedString("<a>", 200000);
    writePropertiesFile(hostile);
    prefs.setFile(file.getFile());
    prefs.load();
    EXPECT_EQ(static_cast<int>(prefs.getValue(1)), -14);

    const auto aside = file.getFile().getSiblingFile(file.getFile().getFileName() + ".refused");
    EXPECT_EQ(aside.loadFileAsString(), hostile);
    aside.deleteFile();
}

TEST_F(PreferencesSetTest, ComboBoxCarerFollowsBothWays)
{
    juce::ComboBox box;
    // The ids differ from the item indexes 0, 1 and 2, so the stored number shows which of the two
    // the carer uses.
    box.addItem("Off", 10);
    box.addItem("Standard", 20);
    box.addItem("High", 30);

    struct Case
    {
        bool useIds;
        int storedForHigh;
    };
    // "High" is stored as 30 when ids are used and as 2, its index, when they are not.
    for (const auto c : {Case{true, 30}, Case{false, 2}})
    {
        SCOPED_TRACE(c.useIds);
        // A new carer is made on each pass and destroyed at its end, so only one follows the box
        // at a time.
        vj::PreferencesSet::ComboBoxCarer carer(prefs, 2, box);
        carer.setUseItemIds(c.useIds);

        // The synchronous notification makes the box report its change before the next line reads
        // the preference.
        box.setSelectedId(30, juce::sendNotificationSync);
        EXPECT_EQ(static_cast<int>(prefs.getValue(2)), c.storedForHigh);

        // The way back: id 10 or index 0 must both select "Off".
        prefs.setValue(2, c.useIds ? 10 : 0, false, true);
        EXPECT_EQ(box.getSelectedId(), 10);
    }
}

} // namespace
