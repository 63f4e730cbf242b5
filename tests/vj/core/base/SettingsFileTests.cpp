/*
 * Checks how settings are loaded, refused, kept aside and saved, by writing a file directly,
 * opening it with SettingsFile and reading the result through a second object. A refused file is
 * moved to a sibling name, which leaves the settings empty and the original path free for a new
 * file. Where that move fails, saving must fail as well. Several tests depend on the destructor
 * saving pending changes, so they end an object's life before they look at the file.
 */
#include "vj/core/base/SettingsFile.h"

#include "HostileXml.h"
#include "NamedPipe.h"
#include "vj/core/base/RegularFileReader.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

namespace
{

using vj::SettingsFile;
// Gives each test a temporary path of its own. The TemporaryFile member deletes the file at that
// path when the fixture is destroyed, but knows nothing of siblings made beside it.
class SettingsFileTest : public ::testing::Test
{
protected:
    // Removes only the first refused copy; a test that causes numbered copies must delete those
    // itself.
    void TearDown() override { aside().deleteRecursively(); }

    juce::File aside() const { return file.getSiblingFile(file.getFileName() + ".refused"); }

    const juce::TemporaryFile temp{".xml"};
    // Initialised from temp, so it must stay declared after it.
    const juce::File file = temp.getFile();
};

/** Settings-file shapes besides the documents every reader refuses; a null value means refused. */
struct SettingsShape
{
    const char* name;
    juce::String text;
    const char* expectedValue;
};

std::vector<SettingsShape> settingsShapes()
{
    // Puts the value inside the VALUE element as content, not in a val attribute, because that is
    // where elements, text and instructions can be mixed.
    const auto value = [](const juce::String& inner)
    { return "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"k\">" + inner + "</VALUE></PROPERTIES>"; };

    // Content that starts with an element is returned as markup, while content that starts with
    // text gives that text alone and drops the element after it. In the oversized case the
    // attribute alone has kMaxFileBytes characters, so the markup around it takes the document
    // past the bound.
    std::vector<SettingsShape> shapes = {
        {"a VALUE holding an element after text", value("<x>text<b/></x>"), "<x>text<b/></x>"},
        {"a VALUE holding text and then an element", value("text<b/>"), "text"},
        {"a processing instruction before text", value("<?p?>x"), nullptr},
        {"deep nesting", value(juce::String::repeatedString("<a>", 100000)), nullptr},
        {"another root", "<REGISTRY><VALUE name=\"k\" val=\"1\"/></REGISTRY>", nullptr},
        {"no XML", "this is not xml", nullptr},
        {"a text larger than the bound",
         value("<x v=\"" + juce::String::repeatedString("x", (int)SettingsFile::kMaxFileBytes) + "\"/>"),
         nullptr},
    };
    // These shapes use the expected root name, so they cannot be refused merely for having another
    // root.
    for (auto& shape : vj::test::hostileXmlShapes("PROPERTIES"))
        shapes.push_back({shape.name, shape.text, nullptr});
    return shapes;
}

TEST_F(SettingsFileTest, EveryHostileShapeIsReadOrRefusedAndKeptAsideWithinABoundedStackAndTime)
{
    for (const auto& shape : settingsShapes())
    {
        ASSERT_TRUE(file.replaceWithText(shape.text)) << shape.name;
        std::unique_ptr<SettingsFile> settings;
        // A reader that recursed once per element would use up the small stack on the document
        // nested 100000 deep.
        ASSERT_TRUE(runOnSmallStack(
            [&] { settings = std::make_unique<SettingsFile>(file, SettingsFile::Saving::onRequest); }))
            << shape.name;

        if (shape.expectedValue != nullptr)
        {
            EXPECT_TRUE(settings->getRefusal().isEmpty()) << shape.name;
            EXPECT_EQ(settings->getValue("k"), shape.expectedValue) << shape.name;
            // Loading alone must leave the file exactly as it was, even where part of the value
            // was dropped.
            EXPECT_EQ(file.loadFileAsString(), shape.text) << shape.name;
        }
        else
        {
            EXPECT_TRUE(settings->getRefusal().isNotEmpty()) << shape.name;
            // A refusal is complete: no property read before the bad spot may remain, and the
            // whole original text must be found under the sibling name.
            EXPECT_TRUE(settings->getAllProperties().size() == 0) << shape.name;
            EXPECT_FALSE(file.exists()) << shape.name;
            EXPECT_EQ(aside().loadFileAsString(), shape.text) << shape.name;
        }

        // What was read is written back in a form that reads back the same.
        settings->setValue("added", "1");
        // No save() is called, so it is the destructor that writes the added value. It runs on the
        // small stack too, which covers writing and releasing the values.
        ASSERT_TRUE(runOnSmallStack([&] { settings.reset(); })) << shape.name;
        const SettingsFile reread(file, SettingsFile::Saving::onRequest);
        EXPECT_TRUE(reread.getRefusal().isEmpty()) << shape.name << ": " << reread.getRefusal();
        // After a refusal the new file holds only "added", so "k" must fall back to the default
        // given here.
        EXPECT_EQ(reread.getValue("k", "<none>"),
                  shape.expectedValue != nullptr ? shape.expectedValue : "<none>")
            << shape.name;
        EXPECT_EQ(reread.getValue("added"), "1") << shape.name;
        // The next shape uses the same paths. A copy left behind would occupy the first refused
        // name and push the next one to a numbered name, where aside() does not look.
        file.deleteFile();
        aside().deleteFile();
    }
}

TEST_F(SettingsFileTest, KeepsJucePropertiesFileFormatBothWays)
{
    {
        // The inner scope ends JUCE's object before SettingsFile opens the same file.
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile written(file, options);
        written.setValue("number", 42);
        written.setValue("text", "a \"quoted\" <text> & more\nover two lines");
        written.setValue("xml", "<x a=\"1\"><y/></x>");
        ASSERT_TRUE(written.save());
    }
    ASSERT_TRUE(file.loadFileAsString().contains("<VALUE name=\"xml\">")); // JUCE's form for XML values

    {
        SettingsFile settings(file, SettingsFile::Saving::onRequest);
        ASSERT_TRUE(settings.getRefusal().isEmpty());
        EXPECT_EQ(settings.getIntValue("number"), 42);
        EXPECT_EQ(settings.getValue("text"), "a \"quoted\" <text> & more\nover two lines");
        EXPECT_EQ(settings.getValue("xml"), "<x a=\"1\"><y/></x>");
        // Left unsaved on purpose: the end of this scope writes it, and JUCE's own class must then
        // read 43 below.
        settings.setValue("number", 43);
    }

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    const juce::PropertiesFile reread(file, options);
    EXPECT_EQ(reread.getIntValue("number"), 43);
    EXPECT_EQ(reread.getValue("text"), "a \"quoted\" <text> & more\nover two lines");
    EXPECT_EQ(reread.getValue("xml"), "<x a=\"1\"><y/></x>");
}

TEST_F(SettingsFileTest, SavesOnRequestOrOnEveryChange)
{
    // Starting without a file lets exists() show below whether setValue alone has written
    // anything.
    file.deleteFile();
    {
        SettingsFile settings(file, SettingsFile::Saving::onRequest);
        settings.setValue("a", 1);
        EXPECT_TRUE(settings.needsToBeSaved());
        EXPECT_FALSE(file.exists());
    }
    // The file exists by now because the object above saved its pending change when its scope
    // ended.
    EXPECT_EQ(SettingsFile(file, SettingsFile::Saving::onRequest).getIntValue("a"), 1);

    SettingsFile settings(file, SettingsFile::Saving::onEveryChange);
    settings.setValue("a", 2);
    EXPECT_FALSE(settings.needsToBeSaved());
    // The writing object is still alive here, so the 2 can only have come from setValue itself and
    // not from a save on destruction.
    EXPECT_EQ(SettingsFile(file, SettingsFile::Saving::onRequest).getIntValue("a"), 2);
}

TEST_F(SettingsFileTest, NeverWritesOverARefusedFileItCouldNotMoveAside)
{
    // A name that leaves no room for the ".refused" ending, and a folder in place of the file.
    const juce::String hostile = "<PROPERTIES><?p?>x</PROPERTIES>";
    // The name has 250 + 4 = 254 characters, which fits the usual limit of 255, but ".refused"
    // would make it 262.
    const auto longName = file.getSiblingFile(juce::String::repeatedString("s", 250) + ".xml");
    {
        juce::FileOutputStream out(longName); // written in place: no room for a temporary name either
        ASSERT_TRUE(out.openedOk() && out.writeText(hostile, false, false, nullptr));
    }
    const auto folder = file.getSiblingFile("settings-" + juce::Uuid().toString());
    ASSERT_TRUE(folder.createDirectory());

    for (const auto& target : {longName, folder})
    {
        SettingsFile settings(target, SettingsFile::Saving::onEveryChange);
        EXPECT_TRUE(settings.getRefusal().isNotEmpty());
        // With onEveryChange this already tries to write, and the explicit save() then has to
        // report the failure.
        settings.setValue("a", 1);
        EXPECT_FALSE(settings.save());
    }
    // Both objects have been destroyed by now, so these checks also cover a write attempted on
    // destruction.
    EXPECT_EQ(longName.loadFileAsString(), hostile);
    EXPECT_TRUE(folder.isDirectory());
    folder.deleteRecursively();
    longName.deleteFile();
}

TEST_F(SettingsFileTest, EveryRefusedFileGetsACopyOfItsOwnAndNoneIsWrittenOver)
{
    // A folder takes the second name, as if another program had put it there.
    ASSERT_TRUE(SettingsFile::getRefusedCopy(file, 2).createDirectory());
    const juce::StringArray refused{"first refused", "second refused", "third refused"};
    // Name 1 is free for the first text. The second finds the folder at 2 and goes to 3, and the
    // third goes to 4.
    for (const auto& text : refused)
    {
        ASSERT_TRUE(file.replaceWithText(text));
        const SettingsFile settings(file, SettingsFile::Saving::onRequest);
        EXPECT_TRUE(settings.getRefusal().isNotEmpty()) << text;
    }

    EXPECT_EQ(SettingsFile::getRefusedCopy(file, 1).getFileName(), file.getFileName() + ".refused");
    EXPECT_EQ(SettingsFile::getRefusedCopy(file, 3).getFileName(), file.getFileName() + ".3.refused");
    EXPECT_EQ(SettingsFile::getRefusedCopy(file, 1).loadFileAsString(), refused[0]);
    EXPECT_TRUE(SettingsFile::getRefusedCopy(file, 2).isDirectory());
    EXPECT_EQ(SettingsFile::getRefusedCopy(file, 3).loadFileAsString(), refused[1]);
    EXPECT_EQ(SettingsFile::getRefusedCopy(file, 4).loadFileAsString(), refused[2]);
    // The fixture removes only the first copy, so all four names are cleared here, the folder
    // included.
    for (int number = 1; number <= 4; ++number)
        SettingsFile::getRefusedCopy(file, number).deleteRecursively();
}

TEST_F(SettingsFileTest, NamedPipeIsRefusedWithoutBeingOpenedAndDefaultsApply)
{
    // Takes the place of the settings file. Opening a pipe to read normally waits for a writer,
    // and there is none here, hence the time limit around the constructor.
    const vj::test::NamedPipe pipe(file);
    ASSERT_TRUE(pipe.wasCreated());

    std::unique_ptr<SettingsFile> settings;
    EXPECT_TRUE(pipe.returnsWithin(
        10000, [&] { settings = std::make_unique<SettingsFile>(file, SettingsFile::Saving::onRequest); }));
    EXPECT_EQ(settings->getRefusal(), "it is not a regular file");
    EXPECT_EQ(settings->getAllProperties().size(), 0);

    // The pipe is kept aside, and the settings are written to a file of their own.
    EXPECT_FALSE(vj::RegularFileReader::isRegularFile(aside()));
    EXPECT_TRUE(aside().exists());
    settings->setValue("a", 1);
    EXPECT_TRUE(settings->save());
    EXPECT_TRUE(vj::RegularFileReader::isRegularFile(file));
    EXPECT_EQ(SettingsFile(file, SettingsFile::Saving::onRequest).getIntValue("a"), 1);
}

TEST_F(SettingsFileTest, IntegersAreLimitedToTheirRangeAndMissingKeysGiveTheDefault)
{
    ASSERT_TRUE(file.replaceWithText("<PROPERTIES><VALUE name=\"low\" val=\"-2147483648\"/>"
                                     "<VALUE name=\"huge\" val=\"99999999999999999999999\"/>"
                                     "<VALUE name=\"float\" val=\"1e300\"/></PROPERTIES>"));
    const SettingsFile settings(file, SettingsFile::Saving::onRequest);
    // A stored number outside the range moves to the nearer end: -2147483648 becomes 0 and the
    // huge one becomes 8. The default of 5 is not used for them, because the keys exist.
    EXPECT_EQ(settings.getInteger("low", 5, 0, 8), 0);
    EXPECT_EQ(settings.getInteger("huge", 5, 0, 8), 8);
    // With the full 64-bit range the digits still exceed the type, so the result must stop at the
    // maximum instead of wrapping.
    EXPECT_EQ(settings.getInteger("huge", 5, std::numeric_limits<juce::int64>::min(),
                                  std::numeric_limits<juce::int64>::max()),
              std::numeric_limits<juce::int64>::max());
    // Only the leading integer is read: "1e300" gives 1, and the exponent is ignored.
    EXPECT_EQ(settings.getInteger("float", 5, 0, 8), 1);
    EXPECT_EQ(settings.getInteger("missing", 5, 0, 8), 5);
}

} // namespace
