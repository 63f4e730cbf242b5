/*
 * Checks how the preset manager turns presets and banks into XML and reads them back, against a
 * database made afresh for each test. Elements built from text or exported from stored presets go
 * through the parse functions, which return data without storing it, or the import functions,
 * which also write to a bank. The cases cover where content is placed, which elements are refused,
 * how slot indices are limited, and how converters bring in elements of other products or older
 * formats. The fixture holds the manager and one bank at index 0, on which the slot numbers in
 * most tests rely.
 */
#include "PresetTestSupport.h"

using namespace vj;
using namespace vj::test;

namespace
{
class PresetFiles : public DatabaseTest
{
protected:
    std::unique_ptr<PresetManager> manager;

    // The database is created before the manager, and the bank last, because store() writes to
    // bank 0 and needs it to exist. Tests that import a second bank count on this one being there
    // already.
    void SetUp() override
    {
        createDatabase();
        manager = makeManager(128);
        ASSERT_TRUE(manager->insertBank(-1, "Bank", "cond"));
    }

    void store(int slot, const juce::MemoryBlock& content, const char* name = "Lead", int flag = 0)
    {
        // Constructed, not assigned: JUCE's assignment of an empty block passes null to memcpy.
        const PresetManager::PresetData data{name, flag, content, {}};
        // A failed ASSERT in a helper leaves only the helper: the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(manager->storePresetData(false, 0, slot, data));
    }

    /** A preset element of this product with the given extra attributes. */
    static juce::String presetText(const juce::String& attributes, const juce::String& body = {})
    {
        // The attributes land inside the opening tag and the body between the tags, both as raw
        // XML, so callers must escape special characters themselves. No index is written unless
        // the caller passes one.
        return "<preset manager_format_version=\"1\" name=\"P\" flag=\"2\" product_name=\"Tavi Vantor\" " +
               attributes + ">" + body + "</preset>";
    }
};

// Stands in for a converter of another product: "abc" becomes "ABC", which proves that it ran.
// Empty content is refused, so a test can trigger a refusal just by leaving out the content
// attribute.
class UppercaseContent : public PresetManager::PresetContentConverter
{
public:
    std::optional<juce::MemoryBlock> convertContent(const juce::MemoryBlock& content) override
    {
        if (content.getSize() == 0)
            return std::nullopt;
        auto text = content.toString().toUpperCase();
        return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
};
} // namespace

TEST_F(PresetFiles, APresetWithInlineContentReadsBackTheSameState)
{
    // Quotes, an ampersand and angle brackets all need escaping in XML, so a slip in writing or
    // reading the inline state would change this value.
    const auto blob = stateBlob("inline \"quoted\" & <odd>");
    store(5, blob, "Lead", 3);

    const auto element = manager->presetToXml(0, 5, true);
    ASSERT_NE(element, nullptr);
    // A state blob is exported as a readable child element, and then the content attribute must be
    // absent, since the parser would prefer it to the child.
    EXPECT_FALSE(element->hasAttribute("content"));
    ASSERT_NE(element->getChildByName("state"), nullptr);

    // Going through text rather than handing over the element itself puts escaping and parsing
    // under test as well.
    const auto data = manager->parsePresetXml(xml(element->toString()), {});
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->name, "Lead");
    EXPECT_EQ(data->flag, 3);
    const auto state = PresetStateBlob::toXml(data->content);
    ASSERT_NE(state, nullptr);
    // The states are compared as XML trees. The false argument means that the order of attributes
    // counts too.
    EXPECT_TRUE(state->isEquivalentTo(PresetStateBlob::toXml(blob).get(), false));
}

TEST_F(PresetFiles, ContentThatIsNoStateBlobIsWrittenAsBase64Even)
{
    // Starts with 'VC2!' like JUCE's binary form of XML, but the text after the header is "hello",
    // which is no XML. A matching start alone must not make content count as a state; it has to be
    // kept byte for byte.
    const char raw[] = {'V', 'C', '2', '!', 6, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', '\0'};
    for (const auto& content :
         {bytes("plain bytes"), juce::MemoryBlock(raw, sizeof(raw)), juce::MemoryBlock()})
    {
        store(0, content);
        const auto element = manager->presetToXml(0, 0, true);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getNumChildElements(), 0);
        EXPECT_EQ(element->getStringAttribute("content"),
                  juce::Base64::toBase64(content.getData(), content.getSize()));

        const auto data = manager->parsePresetXml(xml(element->toString()), {});
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(asString(data->content), asString(content));
    }
}

TEST_F(PresetFiles, PresetElementsAreCheckedBeforeAnythingIsImported)
{
    // One row per rule. The name appears in the failure trace, and accepted is both the expected
    // import result and whether slot 7 is filled afterwards.
    struct Case
    {
        const char* name;
        juce::String text;
        bool accepted;
    };
    // Each refused row departs from an acceptable element in one respect, so the row shows which
    // check refused it. The tag name may differ in case, but attribute names may not. A missing
    // version is accepted, while 99999999999, too large for a 32-bit int, must still be refused as
    // newer.
    const Case cases[] = {
        {"current version", presetText({}), true},
        {"no version is version 0", "<preset name=\"P\" flag=\"1\" product_name=\"Tavi Vantor\"/>", true},
        {"upper-case tag", "<PRESET name=\"P\" flag=\"1\" product_name=\"Tavi Vantor\"/>", true},
        {"newer version",
         "<preset manager_format_version=\"2\" name=\"P\" flag=\"1\" product_name=\"Tavi Vantor\"/>", false},
        {"huge version",
         "<preset manager_format_version=\"99999999999\" name=\"P\" flag=\"1\" product_name=\"Tavi "
         "Vantor\"/>",
         false},
        {"no flag", "<preset name=\"P\" product_name=\"Tavi Vantor\"/>", false},
        {"no name", "<preset flag=\"1\" product_name=\"Tavi Vantor\"/>", false},
        {"no product", "<preset name=\"P\" flag=\"1\"/>", false},
        {"attribute names differ in case", "<preset Name=\"P\" flag=\"1\" product_name=\"Tavi Vantor\"/>",
         false},
        {"other product", "<preset name=\"P\" flag=\"1\" product_name=\"Other\" content=\"YQ==\"/>", false},
        {"content that is not Base64", presetText("content=\"YW Jj!\""), false},
        {"bank element", "<bank name=\"P\" flag=\"1\" product_name=\"Tavi Vantor\"/>", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager->importPresetXml(false, 0, 7, xml(c.text), "hint"), c.accepted);
        // A refused import must also leave the slot untouched, not just return false.
        EXPECT_EQ(manager->isPresetEmpty(0, 7), !c.accepted);
        // Slot 7 is shared by all rows; without clearing it, a preset accepted earlier would make
        // the next refused row look filled.
        manager->clearPreset(0, 7);
    }
    EXPECT_FALSE(manager->importPresetXml(false, 0, 7, nullptr, {}));
}

TEST_F(PresetFiles, ContentComesFromTheAttributeBeforeTheChild)
{
    const auto inlineState = "<state value=\"child\"/>";
    // "YWJj" is Base64 for "abc". With both sources present the attribute wins and the child is
    // ignored.
    const auto fromAttribute = manager->parsePresetXml(xml(presetText("content=\"YWJj\"", inlineState)), {});
    ASSERT_TRUE(fromAttribute.has_value());
    EXPECT_EQ(fromAttribute->content, bytes("abc"));

    const auto fromChild = manager->parsePresetXml(xml(presetText({}, inlineState)), {});
    ASSERT_TRUE(fromChild.has_value());
    EXPECT_EQ(fromChild->content, stateBlob("child"));

    // Having neither source is no error: the preset is valid with empty content.
    const auto none = manager->parsePresetXml(xml(presetText({})), {});
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->content.getSize(), 0u);
}

TEST_F(PresetFiles, AnInlineStateWithAnElementAfterTextImportsAndExportsOnOneLine)
{
    const auto imported = manager->parsePresetXml(
        xml(presetText({}, "<state value=\"v\">text<effect id=\"X\"><p/></effect>more</state>")), {});
    ASSERT_TRUE(imported.has_value());
    const auto state = PresetStateBlob::toXml(imported->content);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getStringAttribute("value"), "v");
    ASSERT_NE(state->getChildByName("effect"), nullptr);
    // In mixed content a line break added for layout would be read back as part of the text, so
    // the stored state must stay on one line.
    EXPECT_EQ(asString(imported->content).find('\n'), std::string::npos);
}

TEST_F(PresetFiles, ABankKeepsOnlyTheFirstValidChildOfEachIndex)
{
    // Only two children may survive: "first" at index 3 and "six" at index 6. The others fail in
    // turn by a repeated index, an index of 200 in a bank of 128 slots, a negative one, one too
    // large for an integer, one with a trailing letter, a missing index, a missing flag and
    // content that is not Base64.
    const juce::String bank =
        "<bank manager_format_version=\"1\" name=\"Imported\" product_name=\"Tavi Vantor\">" +
        presetText("content=\"Zmlyc3Q=\" index=\"3\"") + presetText("content=\"c2Vjb25k\" index=\"3\"") +
        presetText("index=\"200\"") + presetText("index=\"-1\"") +
        presetText("index=\"99999999999999999999\"") + presetText("index=\"4x\"") + presetText({}) +
        "<preset name=\"no flag\" product_name=\"Tavi Vantor\" index=\"5\"/>" +
        presetText("content=\"c2l4\" index=\"6\"") + presetText("content=\"%%\" index=\"7\"") + "</bank>";

    // Unusable children are dropped one by one and the bank is still imported. Index -1 puts it
    // after the existing bank, so it is bank 1 below.
    ASSERT_TRUE(manager->importBankXml(-1, xml(bank), {}));
    ASSERT_EQ(manager->getNumBanks(), 2);
    EXPECT_EQ(manager->getNumPresets(1), 128);
    // The bank text has no created_with attribute, yet the bank gets the same value as one made by
    // insertBank.
    EXPECT_EQ(manager->getBankCreatedWithVersionCode(1), 65537);

    juce::MemoryBlock block;
    ASSERT_TRUE(manager->getPresetContent(1, 3, block));
    EXPECT_EQ(block, bytes("first"));
    ASSERT_TRUE(manager->getPresetContent(1, 6, block));
    EXPECT_EQ(block, bytes("six"));
    // Checking all slots also shows that "4x" was not read as 4 and that the refused children for
    // 5 and 7 left nothing behind.
    for (int slot = 0; slot < 128; ++slot)
        EXPECT_EQ(manager->isPresetEmpty(1, slot), slot != 3 && slot != 6) << slot;
}

TEST_F(PresetFiles, AVariableSizeBankCannotAskForBillionsOfSlots)
{
    // A slot count of 0 makes banks variable in size, so the number of slots follows from the
    // imported indices instead of being fixed at 128.
    auto variable = std::make_unique<PresetManager>(kProduct, 0, folder.file("variable.db"));
    ASSERT_TRUE(PresetManager::createDatabase(variable->getDatabaseFile()));
    ASSERT_TRUE(variable->open(true));

    const juce::String bank = "<bank name=\"B\" product_name=\"Tavi Vantor\">" +
                              presetText("index=\"2000000000\"") + presetText("index=\"16384\"") +
                              presetText("index=\"2\"") + "</bank>";
    ASSERT_TRUE(variable->importBankXml(-1, xml(bank), {}));
    // Indices from 16384 up are over the limit and dropped, which leaves 2 as the highest. The
    // bank therefore gets 3 slots, 0 to 2, rather than two billion.
    EXPECT_EQ(variable->getNumPresets(0), 3);
    EXPECT_FALSE(variable->isPresetEmpty(0, 2));
}

TEST_F(PresetFiles, AHugeBankWithForeignChildrenIsReadInOnePassUpToTheVariableBankLimit)
{
    // 200,000 foreign children before 50,000 presets: a search from the front for each preset
    // would look at ten billion children.
    auto variable = std::make_unique<PresetManager>(kProduct, 0, folder.file("variable.db"));
    auto bank = std::make_unique<juce::XmlElement>("bank");
    bank->setAttribute("name", "B");
    bank->setAttribute("product_name", "Tavi Vantor");
    // Counting down while prepending leaves index 0 in front, so the presets are in ascending
    // order.
    for (int index = 49999; index >= 0; --index) // prepended, each in constant time
    {
        auto* preset = new juce::XmlElement("preset");
        preset->setAttribute("name", "P" + juce::String(index));
        preset->setAttribute("flag", 0);
        preset->setAttribute("product_name", "Tavi Vantor");
        preset->setAttribute("index", index);
        // The parent element takes ownership of the child, hence the plain new.
        bank->prependChildElement(preset);
    }
    for (int i = 0; i < 200000; ++i)
        bank->prependChildElement(new juce::XmlElement("foreign"));

    const auto data = variable->parseBankXml(std::move(bank), {});
    ASSERT_TRUE(data.has_value());
    ASSERT_EQ((int)data->presets.size(), PresetManager::kMaxSlotsPerVariableBank);
    // The presets are ordered by index, so the last entry is the highest one kept: of 0 to 49999,
    // only 0 to 16383 remain.
    EXPECT_EQ(data->presets.rbegin()->first, PresetManager::kMaxSlotsPerVariableBank - 1);
    EXPECT_EQ(data->presets.rbegin()->second.name, "P16383");
}

TEST_F(PresetFiles, ElementsOfAnotherProductNeedAContentConverter)
{
    const juce::String foreignPreset =
        "<preset name=\"F\" flag=\"0\" product_name=\"Other\" content=\"YWJj\"/>";
    const juce::String foreignBank = "<bank name=\"FB\" product_name=\"Other\"><preset name=\"F\" flag=\"0\" "
                                     "product_name=\"Other\" content=\"YWJj\" index=\"1\"/></bank>";

    EXPECT_FALSE(manager->parsePresetXml(xml(foreignPreset), {}).has_value());
    EXPECT_FALSE(manager->parseBankXml(xml(foreignBank), {}).has_value());

    // The converter is registered under the product name found in the elements, and the manager
    // takes ownership. The same two texts refused above are accepted from here on.
    manager->addPresetContentConverter("Other", std::make_unique<UppercaseContent>());
    const auto preset = manager->parsePresetXml(xml(foreignPreset), {});
    ASSERT_TRUE(preset.has_value());
    EXPECT_EQ(preset->content, bytes("ABC"));
    // A converted preset is relabelled as one of this product, so it can be treated like any other
    // afterwards.
    EXPECT_EQ(preset->productName, kProduct);

    const auto bank = manager->parseBankXml(xml(foreignBank), {});
    ASSERT_TRUE(bank.has_value());
    ASSERT_EQ(bank->presets.count(1), 1u);
    EXPECT_EQ(bank->presets.at(1).content, bytes("ABC"));

    // One preset the converter refuses rejects the whole bank.
    const juce::String refusedBank =
        "<bank name=\"FB\" product_name=\"Other\"><preset name=\"F\" flag=\"0\" "
        "product_name=\"Other\" content=\"YWJj\" index=\"1\"/><preset name=\"E\" "
        "flag=\"0\" product_name=\"Other\" index=\"2\"/></bank>";
    // Preset E has no content, so the converter gets an empty block and returns nullopt. Although
    // F would convert, nothing is imported and only the bank from SetUp remains.
    EXPECT_FALSE(manager->importBankXml(-1, xml(refusedBank), {}));
    EXPECT_EQ(manager->getNumBanks(), 1);
}

TEST_F(PresetFiles, ExportingEmptySlotsGivesNothing)
{
    // An empty slot yields no element at all, whereas a bank without presets still yields one
    // carrying its own attributes.
    EXPECT_EQ(manager->presetToXml(0, 0, false), nullptr);

    const auto bank = manager->bankToXml(0, false);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->getNumChildElements(), 0);
    EXPECT_EQ(bank->getStringAttribute("name"), "Bank");
    EXPECT_EQ(bank->getStringAttribute("allow_condition"), "cond");
    EXPECT_EQ(bank->getIntAttribute("created_with"), 65537);
    EXPECT_EQ(bank->getStringAttribute("product_name"), kProduct);
}

TEST_F(PresetFiles, ABankRoundTripsThroughItsFileText)
{
    // One state blob and one plain block, so the bank holds both forms of exported content.
    store(2, stateBlob("two"), "Two", 1);
    store(9, bytes("nine"), "Nine");

    const auto exported = manager->bankToXml(0, false);
    ASSERT_NE(exported, nullptr);
    ASSERT_EQ(exported->getNumChildElements(), 2);
    // Empty slots are left out, so position no longer tells the slot; each preset carries its
    // index instead.
    EXPECT_EQ(exported->getChildElement(0)->getIntAttribute("index"), 2);
    EXPECT_EQ(exported->getChildElement(1)->getIntAttribute("index"), 9);

    const auto data = manager->parseBankXml(xml(exported->toString()), {});
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->isSameAsStoredBank(*manager, 0, {}));

    // Importing at index 0 adds a bank there and does not replace the existing one, which is why
    // the name appears twice.
    ASSERT_TRUE(manager->importBankXml(0, xml(exported->toString()), {}));
    EXPECT_EQ(bankNames(*manager), (std::vector<std::string>{"Bank", "Bank"}));
    EXPECT_TRUE(data->isSameAsStoredBank(*manager, 0, {}));

    // Changing only a name, with the content left alone, is enough to make the comparison fail.
    manager->renamePreset(0, 9, "changed");
    EXPECT_FALSE(data->isSameAsStoredBank(*manager, 0, {}));
}

TEST_F(PresetFiles, LegacyElementsGoThroughTheConverter)
{
    // Accepts only <old> preset elements and refuses every bank, which lets the test see both
    // outcomes of a conversion.
    class Legacy : public PresetManager::LegacyFormatConverter
    {
    public:
        std::unique_ptr<juce::XmlElement> convertPreset(const juce::XmlElement& old, const juce::String& hint,
                                                        int) override
        {
            if (!old.hasTagName("old"))
                return nullptr;
            auto converted = std::make_unique<juce::XmlElement>("preset");
            // Using the hint as the name shows that the caller's hint reaches the converter.
            converted->setAttribute("name", hint);
            converted->setAttribute("flag", 0);
            converted->setAttribute("product_name", kProduct);
            return converted;
        }
        juce::String getLegacyPresetFilePattern() override { return "*.old"; }
        std::unique_ptr<juce::XmlElement> convertBank(const juce::XmlElement&, const juce::String&) override
        {
            return nullptr;
        }
        juce::String getLegacyBankFilePattern() override { return "*.oldb"; }
        bool handlesPresets() override { return true; }
        bool handlesBanks() override { return true; }
    };
    manager->setLegacyFormatConverter(std::make_unique<Legacy>());

    const auto converted = manager->parsePresetXml(xml("<old/>"), "from hint");
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->name, "from hint");
    // With a converter set, an element without a version that it returns nullptr for is refused.
    EXPECT_FALSE(manager->parsePresetXml(xml("<other/>"), "hint").has_value());
    EXPECT_TRUE(manager->parsePresetXml(xml(presetText({})), "hint").has_value())
        << "versioned elements stay as they are";
    // This bank has no version attribute, so it goes to the converter, whose convertBank returns
    // nullptr. Without a converter, a bank of the same form is accepted, as the variable-size test
    // shows.
    EXPECT_FALSE(
        manager->parseBankXml(xml("<bank name=\"B\" product_name=\"Tavi Vantor\"/>"), {}).has_value());
}
