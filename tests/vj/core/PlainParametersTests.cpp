/*
 * Pins down how the plain parameter kinds behave when they are set, asked for their text and
 * stored as XML. The tests make their parameters with PluginCatalog's factory functions and use
 * them directly, with no effect around them. A setter's return value tells whether the parameter
 * changed, so the starting value decides what a test may expect. readXml returns an error text,
 * which is empty when the read succeeded.
 */
#include "ParameterTestSupport.h"

#include "vj/core/PluginCatalog.h"

namespace vj::test
{
namespace
{
using C = PluginCatalog;

const juce::StringArray fiveItems{"zero", "one", "two", "three", "four"};

std::unique_ptr<ListParameter> makeList(std::vector<std::pair<juce::String, float>> items)
{
    return C::newListParameter(-1, "list", "List", items, {});
}

// The value goes in as text, so a test can also store what is not a number, such as "abc".
juce::XmlElement userValueElement(const juce::String& name, const juce::String& value)
{
    juce::XmlElement element("parameter");
    element.setAttribute("name", name);
    element.setAttribute("user_value", value);
    return element;
}
} // namespace

TEST(BoolParameter, SettersRoundAtOneHalfAndAnyNonZeroIndexIsOn)
{
    struct Case
    {
        const char* what;
        std::function<bool(BoolParameter&)> set;
        bool expectedOn;
    };
    // setValue cuts at 0.5 on the plain value, so -3 is off, while setIndex turns on for an index
    // other than 0, so 7 is on.
    const Case cases[] = {
        {"setNormalised(0.5)", [](BoolParameter& p) { return p.setNormalised(0.5f); }, true},
        {"setNormalised(0.49)", [](BoolParameter& p) { return p.setNormalised(0.49f); }, false},
        {"setValue(0.5)", [](BoolParameter& p) { return p.setValue(0.5f); }, true},
        {"setValue(-3)", [](BoolParameter& p) { return p.setValue(-3.0f); }, false},
        {"setIndex(7)", [](BoolParameter& p) { return p.setIndex(7); }, true},
        {"setIndex(0)", [](BoolParameter& p) { return p.setIndex(0); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto p = C::newBoolParameter(-1, "sw", "Switch", false, "Off", "On", {});
        // The switch starts off, so a setter reports a change exactly when it turns the switch on;
        // one expected value serves for both.
        EXPECT_EQ(c.set(*p), c.expectedOn);
        EXPECT_EQ(p->getBool(), c.expectedOn);
        EXPECT_EQ(p->getValue(), c.expectedOn ? 1.0f : 0.0f);
        EXPECT_EQ(p->getValueText(true), c.expectedOn ? "On" : "Off");
    }
}

TEST(BoolParameter, TextsFollowIndexAndNormalisedValue)
{
    auto p = C::newBoolParameter(-1, "meter", "Meter", true, "Input", "Output", {});
    EXPECT_EQ(p->getTextForIndex(1), "Output");
    EXPECT_EQ(p->getTextForIndex(0), "Input");
    // The texts are stricter than setIndex: index 2 gets the off text, although a non-zero index
    // turns the parameter on.
    EXPECT_EQ(p->getTextForIndex(2), "Input");
    EXPECT_EQ(p->getTextForNormalised(0.5f, false), "Output");
    EXPECT_EQ(p->getTextForNormalised(0.499f, false), "Input");
    EXPECT_EQ(p->getAllStateTexts(), juce::StringArray({"Input", "Output"}));
    EXPECT_TRUE(p->getDefaultBool());
    EXPECT_FALSE(p->setBool(true));
}

TEST(DiscreteParameter, NormalisedValuesSelectTheNearestItem)
{
    struct Case
    {
        int items;
        float normalised;
        int index;
    };
    // The index is x * (items - 1), rounded half up. With five items 0.374 * 4 = 1.496 gives 1 and
    // 0.375 * 4 = 1.5 gives 2; with one item the factor is 0, so 0.9 still gives index 0.
    const Case cases[] = {
        {5, 0.5f, 2}, {5, 0.374f, 1}, {5, 0.375f, 2}, {5, 0.0f, 0}, {5, 1.0f, 4}, {1, 0.9f, 0}, {2, 0.49f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.items << " items, x = " << c.normalised);
        juce::StringArray texts;
        for (int i = 0; i < c.items; ++i)
            texts.add(juce::String(i));
        auto p = C::newDiscreteParameter(-1, "d", "D", 0, texts, {});
        EXPECT_EQ(p->indexForNormalised(c.normalised), c.index);
        p->setNormalised(c.normalised);
        EXPECT_EQ(p->getIndex(), c.index);
        EXPECT_EQ(p->getTextForNormalised(c.normalised, true), juce::String(c.index));
    }
}

TEST(DiscreteParameter, NormalisedFormOfTheIndexAndOfASingleItem)
{
    auto five = C::newDiscreteParameter(-1, "d", "D", 1, fiveItems, {});
    five->setIndex(3);
    EXPECT_FLOAT_EQ(five->getNormalised(), 0.75f);
    EXPECT_FLOAT_EQ(five->getDefaultNormalised(), 0.25f);

    // With one item, index / (items - 1) would divide by zero, so the normalised form is fixed at
    // 0.5.
    auto one = C::newDiscreteParameter(-1, "d", "D", 0, {"only"}, {});
    EXPECT_EQ(one->getNormalised(), 0.5f);
    EXPECT_EQ(one->getDefaultNormalised(), 0.5f);
}

TEST(DiscreteParameter, PlainValuesRoundHalfUpTowardTheNextIndex)
{
    struct Case
    {
        float value;
        int index;
    };
    // -0.7 has to end at 0, although a plain floor of -0.7 + 0.5 = -0.2 would give -1. 1e30 does
    // not fit an int, so the result stops at the largest int and not at the last item, 4.
    const Case cases[] = {
        {1.49f, 1}, {1.5f, 2}, {-0.7f, 0}, {3.0f, 3}, {1e30f, std::numeric_limits<int>::max()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        auto p = C::newDiscreteParameter(-1, "d", "D", 0, fiveItems, {});
        p->setValue(c.value);
        EXPECT_EQ(p->getIndex(), c.index);
    }
}

TEST(DiscreteParameter, IndexOutsideTheItemsHasNoTextAndIsStoredUnchanged)
{
    auto p = C::newDiscreteParameter(-1, "d", "D", 0, fiveItems, {});
    // setIndex does not limit the index to the items: 9 counts as a change and is kept. Code that
    // uses getIndex to reach into an item list must check the range.
    EXPECT_TRUE(p->setIndex(9));
    EXPECT_EQ(p->getIndex(), 9);
    EXPECT_EQ(p->getValueText(true), "");
    EXPECT_EQ(p->getTextForIndex(-1), "");
    EXPECT_EQ(p->getAllStateTexts(), fiveItems);
}

TEST(DiscreteParameter, StoredIndexIsLimitedToTheItems)
{
    struct Case
    {
        const char* stored;
        int index;
    };
    // Reading limits the index to 0 to 4, unlike setIndex: "99" gives 4 and "-3" gives 0. Text
    // that is no number reads as 0, and "2.6" rounds to 3. The default is 1, so a result of 0
    // shows that the parameter was not just left alone.
    const Case cases[] = {{"3", 3}, {"99", 4}, {"-3", 0}, {"1e30", 4}, {"abc", 0}, {"2.6", 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        auto p = C::newDiscreteParameter(-1, "mode", "Mode", 1, fiveItems, {});
        EXPECT_EQ(p->readXml(userValueElement("mode", c.stored)), "");
        EXPECT_EQ(p->getIndex(), c.index);
    }
}

TEST(ListParameter, NearestItemWinsTiesByItemZeroThenByHighestIndex)
{
    struct Case
    {
        std::vector<float> values;
        float x;
        int index;
    };
    // 1.5 is equally far from 1 and 2, and the higher index wins; of two items equal to 1.0 the
    // last one wins as well. Item 0 is the exception: in {1, 0, 1} it keeps the tie with item 2.
    // NaN has no nearest item and falls back to item 0.
    const Case cases[] = {
        {{0, 1, 2}, 1.5f, 2},
        {{0, 1, 1}, 1.0f, 2},
        {{1, 0, 1}, 1.0f, 0},
        {{0, 1, 2}, 0.4f, 0},
        {{0, 1, 2}, 99.0f, 2},
        {{0, 1, 2}, -5.0f, 0},
        {{5, 10, 20}, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        std::vector<std::pair<juce::String, float>> items;
        for (auto v : c.values)
            items.push_back({juce::String(v), v});
        auto p = makeList(items);
        // Starting at index 1 makes a result of 0 prove that setValue moved the parameter.
        p->setIndex(1);
        p->setValue(c.x);
        EXPECT_EQ(p->getIndex(), c.index);
    }
}

TEST(ListParameter, IsStoredByValueAndReadsBackByNearestValue)
{
    auto p = makeList({{"Input", 0.0f}, {"Output", 1.0f}, {"Gain", 2.0f}});
    EXPECT_EQ(p->getIndex(), 0);
    EXPECT_EQ(p->getDefaultValue(), 0.0f);

    p->setIndex(2);
    const auto element = p->writeXml();
    EXPECT_EQ(element->getDoubleAttribute("user_value"), 2.0);

    p->setIndex(0);
    EXPECT_EQ(p->readXml(*element), "");
    EXPECT_EQ(p->getValueText(false), "Gain");

    p->setIndex(0);
    // 1.6 is 0.4 from 2 and 0.6 from 1, so Gain is selected and the value becomes exactly 2, not
    // 1.6.
    EXPECT_EQ(p->readXml(userValueElement("list", "1.6")), "");
    EXPECT_EQ(p->getValueText(false), "Gain");
    EXPECT_EQ(p->getValue(), 2.0f);
}

TEST(FloatParameter, SettingTheCurrentValueIsNoChangeButNaNAlwaysIs)
{
    auto p = C::newFloatParameter(-1, "f", "F", 2.0f, "Hz", {});
    EXPECT_FALSE(p->setValue(2.0f));
    EXPECT_TRUE(p->setValue(3.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is not equal to itself, so setting it again still counts as a change.
    EXPECT_TRUE(p->setValue(nan));
    EXPECT_TRUE(p->setValue(nan));
    EXPECT_TRUE(p->setValue(3.0f));
    EXPECT_EQ(p->getDefaultValue(), 2.0f);
}

TEST(FloatParameter, HasNoNormalisedForm)
{
    auto p = C::newFloatParameter(-1, "f", "F", 2.0f, "Hz", {});
    EXPECT_FALSE(p->setNormalised(0.7f));
    EXPECT_EQ(p->getNormalised(), 0.0f);
    EXPECT_EQ(p->getTextForNormalised(0.7f, true), "");
    EXPECT_EQ(p->getValue(), 2.0f);
}

TEST(FloatParameter, ValueTextUsesTheUnitOrTheFormatterWhichCloneKeeps)
{
    auto p = C::newFloatParameter(-1, "f", "Frequency", 440.0f, "Hz", {});
    EXPECT_EQ(p->getValueText(true), "440 Hz");
    EXPECT_EQ(p->getUnitText(), "Hz");

    p->setFormatter([](std::optional<float> normalised, float value)
                    { return juce::String(normalised.has_value() ? "n" : "-") + juce::String(value, 0); });
    // The leading mark is the formatter's "-" for an absent normalised value, not a minus sign.
    // The formatter also replaces the unit text.
    EXPECT_EQ(p->getValueText(true), "-440");
    EXPECT_EQ(p->clone()->getValueText(false), "-440");
}

TEST(ConstantParameter, IgnoresEverySetterAndIsNotPersistent)
{
    auto p = C::newConstantParameter("k", 4, 0.25f);
    EXPECT_FALSE(p->isPersistent());
    EXPECT_EQ(p->getEngineIndex(), 4);
    EXPECT_EQ(p->getLabel(), "");
    EXPECT_EQ(p->getId(), -1);
    EXPECT_FALSE(p->setValue(3.0f));
    EXPECT_FALSE(p->setNormalised(1.0f));
    EXPECT_FALSE(p->setIndex(2));
    // Reading succeeds but drops the stored 9, so an element holding the constant causes no error.
    EXPECT_EQ(p->readXml(userValueElement("k", "9")), "");
    EXPECT_EQ(p->getValue(), 0.25f);
    EXPECT_EQ(p->getDefaultValue(), 0.25f);
}

TEST(StringParameter, ComparesExactlyAndHasItsOwnElement)
{
    auto p = C::newStringParameter("note", "Note", "Hello", {});
    EXPECT_EQ(p->getString(), "Hello");
    EXPECT_FALSE(p->setString("Hello"));
    EXPECT_TRUE(p->setString("hello"));

    const auto element = p->writeXml();
    EXPECT_EQ(element->getStringAttribute("name"), "note");
    EXPECT_EQ(element->getStringAttribute("value"), "hello");
    // A string is stored under "value"; a reader looking for "user_value" would not find it.
    EXPECT_FALSE(element->hasAttribute("user_value"));
}

TEST(StringParameter, ReaderChecksNameAndValueButNotTheTag)
{
    auto p = C::newStringParameter("note", "Note", "kept", {});
    EXPECT_EQ(p->readXml(*parseXml(R"(<parameter name="note"/>)")), R"(missing "value" attribute)");
    EXPECT_EQ(p->readXml(*parseXml(R"(<parameter name="other" value="x"/>)")),
              R"(wrong name: expected "note", got "other")");
    EXPECT_EQ(p->getString(), "kept");

    // The tag is not looked at, so a caller that cares about it must check it before reading.
    EXPECT_EQ(p->readXml(*parseXml(R"(<anything name="note" value="new text"/>)")), "");
    EXPECT_EQ(p->getString(), "new text");
}

TEST(EventParameter, IsNeverStoredAndReadingChangesNothing)
{
    auto p = C::newEventParameter(-1, "tap", "Tap", 0.0f, {});
    EXPECT_TRUE(p->setValue(1.0f));
    EXPECT_FALSE(p->setValue(1.0f));
    // An event has nothing to write, so a caller must check for null before using the element.
    EXPECT_EQ(p->writeXml(), nullptr);
    EXPECT_EQ(p->readXml(userValueElement("tap", "5")), "");
    EXPECT_EQ(p->getValue(), 1.0f);
}

} // namespace vj::test
