/*
 * Checks how preset and bank names are cleaned, how file names are made from them, and that the
 * manager applies the same rule when it stores a preset, parses one from XML or looks one up by
 * id. Most tests run a table of inputs with the expected results, first on the PresetNames
 * functions alone and then through a manager on a real database.
 */
#include "PresetTestSupport.h"

#include "vj/presets/PresetNames.h"

using namespace vj;
using namespace vj::test;

namespace
{
// Building text from code points keeps characters that are invisible or reorder the line readable
// in the source.
juce::String chars(std::initializer_list<juce::juce_wchar> codes)
{
    juce::String text;
    for (const auto c : codes)
        text << juce::String::charToString(c);
    return text;
}

const juce::String kRightToLeftOverride = chars({0x202e});
const juce::String kEmoji = chars({0x1f3b8});
} // namespace

TEST(PresetNames, ControlsGoSpacesBecomeOneKindAndTheTextIsTrimmedAndLimited)
{
    struct Case
    {
        juce::String name, cleaned;
    };
    // Line breaks and tabs count as spaces, so words stay apart, while controls and direction
    // marks vanish without leaving one: "Bass" and "daeL" join. The last name has 62 letters, a
    // space and "yz"; a cut right after the space would leave it at the end, so trimming must also
    // hold after the limit.
    const Case cases[] = {
        {"Lead", "Lead"},
        {"   ", ""},
        {"\t\n\r", ""},
        {"  Bass\nLead\t", "Bass Lead"},
        {"Bass" + kRightToLeftOverride + "daeL", "BassdaeL"},
        {chars({0x200b, 0xfeff, 0xa0, 0x3000}), ""},
        {"Pad" + chars({0x2028}) + "Two", "Pad Two"},
        {"Bell" + chars({0x07, 0x7f, 0x9b}), "Bell"},
        {kEmoji + " Guitar", kEmoji + " Guitar"},
        {juce::String::repeatedString("x", 62) + " yz", juce::String::repeatedString("x", 62)},
    };
    for (const auto& c : cases)
    {
        const auto cleaned = PresetNames::clean(c.name, PresetManager::kMaxPresetNameLength);
        EXPECT_EQ(cleaned, c.cleaned) << c.name.toStdString();
        // Cleaning a cleaned name must change nothing, or a name would drift each time it is
        // stored and read again.
        EXPECT_EQ(PresetNames::clean(cleaned, PresetManager::kMaxPresetNameLength), cleaned) << "idempotent";
    }
    EXPECT_EQ(PresetNames::cleanOr(" \n ", "Proposed"), "Proposed");
}

TEST(PresetNames, FileNamesAreNeverHiddenOrEmptyAndFitTheFileSystemInBytes)
{
    TemporaryFolder folder;
    // Each emoji takes 4 bytes in UTF-8, so 63 of them and ".vrp" make 256 bytes, though only 67
    // characters. The expected 59 make 236 + 4 = 240; the cut falls between whole characters,
    // never inside one.
    const auto manyEmoji = juce::String::repeatedString(kEmoji, 63);
    struct Case
    {
        juce::String name, fileName;
    };
    const Case cases[] = {
        {"Lead", "Lead.vrp"},
        {"   ", "Untitled.vrp"},
        {"", "Untitled.vrp"},
        {"/", "Untitled.vrp"},
        {"..", "Untitled.vrp"},
        {".hidden", "hidden.vrp"},
        {"Bass\nLead", "Bass Lead.vrp"},
        {"a/b", "ab.vrp"},
        {manyEmoji, juce::String::repeatedString(kEmoji, 59) + ".vrp"},
    };
    for (const auto& c : cases)
    {
        const auto fileName = PresetNames::fileNameFor(c.name, ".vrp");
        EXPECT_EQ(fileName, c.fileName) << c.name.toStdString();
        EXPECT_LE(fileName.getNumBytesAsUTF8(), (size_t)PresetNames::kMaxFileNameBytes);
        // As an export writes it: through a temporary file beside it.
        EXPECT_TRUE(folder.file(fileName).replaceWithText("x")) << fileName.toStdString();
    }
}

TEST_F(DatabaseTest, NamesReadFromTheDatabaseAndFromFilesMeetTheNameRule)
{
    createDatabase();
    auto manager = makeManager(0);
    ASSERT_TRUE(manager->insertBank(-1, " \n", {}));
    for (const auto* name : {"  ", "Bass\nLead ", "Keys"})
        ASSERT_TRUE(manager->storePresetData(true, 0, -1, {name, 0, stateBlob("s"), kProduct}));
    EXPECT_EQ(manager->getBankName(0), PresetManager::kUntitledName);
    EXPECT_EQ(presetNames(*manager, 0), (std::vector<std::string>{"Untitled", "Bass Lead", "Keys"}));

    struct Case
    {
        const char* attribute;
        const char* hint;
        const char* name;
    };
    // The hint replaces the attribute only when cleaning leaves nothing of it. "Bass\nLead" still
    // holds text, so it wins over "hint".
    for (const auto& c : {Case{"\t", "From File", "From File"}, Case{"\n", "", "Untitled"},
                          Case{"Bass\nLead", "hint", "Bass Lead"}})
    {
        auto element = PresetManager::PresetData{"", 0, stateBlob("s"), kProduct}.toXml(false);
        // Set after toXml(), so the raw name reaches the parser as a file would carry it.
        element->setAttribute("name", c.attribute);
        const auto data = manager->parsePresetXml(xml(element->toString()), c.hint);
        ASSERT_TRUE(data.has_value()) << element->toString();
        EXPECT_EQ(data->name, c.name) << element->toString();
    }
}

TEST_F(DatabaseTest, APresetIsFoundByIdOnlyWithItsNameAndBank)
{
    createDatabase();
    auto manager = makeManager(0);
    ASSERT_TRUE(manager->insertBank(-1, "Bank", {}));
    ASSERT_TRUE(manager->storePresetData(true, 0, -1, {"Bass Control ", 0, stateBlob("s"), kProduct}));
    const auto id = manager->getPresetId(0, 0);

    struct Case
    {
        juce::int64 id;
        const char* name;
        const char* bank;
        bool found;
    };
    // The name was stored with a trailing space and cleaned, and the lookup compares it exactly:
    // "Bass Control" matches, "Bass Control " does not. A right id with another name or bank finds
    // nothing, which guards against an id that came from a different database.
    for (const auto& c :
         {Case{id, "Bass Control", "", true}, Case{id, "Bass Control", "Bank", true},
          Case{id, "Bass Control", "Other", false}, Case{id, "Lead From Elsewhere", "", false},
          Case{id, "Bass Control ", "", false}, Case{id + 1, "Bass Control", "", false}})
        EXPECT_EQ(manager->findPresetByIdAndName(c.id, c.name, c.bank).has_value(), c.found)
            << c.id << " " << c.name << " / " << c.bank;
}
