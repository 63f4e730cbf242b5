/*
 * Tests the parameter classes made by the catalogue: their kinds and traits, copying, attachment
 * to an effect, and storage as XML. A parameter is configured while it stands alone and then
 * attached to the fixture's effect, which takes ownership; the order matters because builder steps
 * have no effect afterwards. The value conversions are installed before parameters are made, by
 * the fixture or by the test itself. The last tests check two numeric helpers without any
 * parameter.
 */
#include "ParameterTestSupport.h"

#include "vj/core/PluginCatalog.h"

#include <functional>

namespace vj::test
{
namespace
{
struct KindCase
{
    const char* className;
    // A factory and not a finished parameter, because the table is built from an initialiser list,
    // which copies its rows, and a unique_ptr cannot be copied.
    std::function<std::unique_ptr<Parameter>()> make;
    int kind;
    bool numeric;
    bool normalisedRange;
    bool discrete;
    bool engine;
};

// At namespace scope so that the factories can use it without capturing anything.
const juce::StringArray threeItems{"a", "b", "c"};

std::vector<KindCase> kindCases()
{
    using C = PluginCatalog;
    return {
        {"Constant", [] { return C::newConstantParameter("c", 3, 1.0f); }, 1, true, false, false, false},
        {"EngineContinuous",
         [] { return C::newEngineContinuousParameter(-1, "ec", "EC", 0, -6.0f, "dB", {}); }, 2, true, true,
         false, true},
        {"Float", [] { return C::newFloatParameter(-1, "f", "F", 1.0f, "Hz", {}); }, 3, true, false, false,
         false},
        {"Bool", [] { return C::newBoolParameter(-1, "b", "B", false, "Off", "On", {}); }, 4, true, true,
         true, false},
        {"EngineBool", [] { return C::newEngineBoolParameter(-1, "eb", "EB", 2, false, "Off", "On", {}); }, 5,
         true, true, true, true},
        {"Discrete", [] { return C::newDiscreteParameter(-1, "d", "D", 0, threeItems, {}); }, 6, true, true,
         true, false},
        {"EngineDiscrete", [] { return C::newEngineDiscreteParameter(-1, "ed", "ED", 4, 0, threeItems, {}); },
         7, true, true, true, true},
        {"List",
         [] {
             return C::newListParameter(-1, "l", "L", {{"x", 0.0f}, {"y", 5.0f}}, {});
         },
         8, true, true, true, false},
        {"EngineList",
         [] {
             return C::newEngineListParameter(-1, "el", "EL", 5, {{"x", 0.0f}, {"y", 5.0f}}, {});
         },
         9, true, true, true, true},
        {"EngineSyncable (free)",
         [] {
             return C::newEngineSyncableParameter(-1, "s", "S", 6, 0.5f, "s", 7, 0, threeItems, 8, false, {});
         },
         10, true, true, false, true},
        {"String", [] { return C::newStringParameter("t", "T", "text", {}); }, 12, false, false, false,
         false},
        {"Event", [] { return C::newEventParameter(-1, "e", "E", 0.0f, {}); }, 13, false, false, false,
         false},
    };
}
} // namespace

TEST(ParameterKinds, EveryClassAnswersItsKindCodeAndValueTraits)
{
    installTestConversions();
    for (const auto& c : kindCases())
    {
        SCOPED_TRACE(c.className);
        const auto parameter = c.make();
        EXPECT_EQ(parameter->getKind(), c.kind);
        // No row of the table has kind 11: the codes go from 10 straight to 12.
        EXPECT_NE(parameter->getKind(), 11);
        EXPECT_EQ(parameter->hasNumericValue(), c.numeric);
        EXPECT_EQ(parameter->hasNormalisedRange(), c.normalisedRange);
        EXPECT_EQ(parameter->isDiscrete(), c.discrete);
        EXPECT_EQ(parameter->isEngineParameter(), c.engine);
        // Called through the base class, so an equal kind shows that the copy has the concrete
        // class and not just the shared part.
        EXPECT_EQ(parameter->clone()->getKind(), c.kind);
    }
}

TEST_F(ParameterFixture, CloneOfAnAttachedParameterIsAnUnattachedCopyWithTheSameState)
{
    auto made = PluginCatalog::newDiscreteParameter(12, "mode", "Mode", 0, threeItems, "extra");
    // Set before attaching, since these steps are ignored later. The chain returns a reference, so
    // the owning pointer is kept in a variable and moved in the next statement.
    made->setEngineIndex(9).excludeFromPresets().makeNotPersistent().setProperty("Key", "v");
    auto& original = attach(std::move(made));
    // Moves the current index away from the default of 0, so the copy has to carry both numbers
    // separately.
    original.setIndex(2);

    const auto copy = original.clone();

    EXPECT_TRUE(original.isAttached());
    EXPECT_FALSE(copy->isAttached());
    EXPECT_EQ(copy->getName(), "mode");
    EXPECT_EQ(copy->getLabel(), "Mode");
    EXPECT_EQ(copy->getExtraText(), "extra");
    EXPECT_EQ(copy->getId(), 12);
    EXPECT_EQ(copy->getEngineIndex(), 9);
    EXPECT_TRUE(copy->isExcludedFromPresets());
    EXPECT_FALSE(copy->isPersistent());
    EXPECT_EQ(copy->getProperties()["Key"], "v");
    EXPECT_EQ(copy->getIndex(), 2);
    EXPECT_EQ(copy->getDefaultIndex(), 0);
}

TEST_F(ParameterFixture, BuilderStepsOnAnAttachedParameterChangeNothingButStillChain)
{
    auto& parameter = attach(PluginCatalog::newFloatParameter(-1, "gain", "Gain", 0.0f, "dB", {}));

    Parameter& chained =
        parameter.setId(5).setEngineIndex(3).makeNotPersistent().excludeFromPresets().setProperty("k", "v");

    // The steps return the same object even when they are ignored, so a chain stays valid. The
    // getters below still give the values from construction, where an id of -1 means none.
    EXPECT_EQ(&chained, &parameter);
    EXPECT_EQ(parameter.getId(), -1);
    EXPECT_FALSE(parameter.hasId());
    EXPECT_EQ(parameter.getEngineIndex(), -1);
    EXPECT_TRUE(parameter.isPersistent());
    EXPECT_FALSE(parameter.isExcludedFromPresets());
    EXPECT_FALSE(parameter.getProperties().containsKey("k"));
}

TEST_F(ParameterFixture, PropertyKeysAreCaseSensitive)
{
    auto made = PluginCatalog::newFloatParameter(-1, "gain", "Gain", 0.0f, {}, {});
    made->setProperty("Key", "upper").setProperty("key", "lower");
    EXPECT_EQ(made->getProperties()["Key"], "upper");
    EXPECT_EQ(made->getProperties()["key"], "lower");
}

TEST_F(ParameterFixture, AttachingTwiceKeepsTheFirstEffect)
{
    auto& parameter = attach(PluginCatalog::newFloatParameter(-1, "gain", "Gain", 0.0f, {}, {}));
    Effect other{"OTHER", "Other", 1, {}};
    // The parameter already belongs to the fixture's effect, so this call must leave its pointer
    // alone.
    parameter.attachTo(other);
    EXPECT_EQ(parameter.getEffect(), &effect);
}

TEST_F(ParameterFixture, WrittenElementCarriesNameAndUserValueAndReadsBack)
{
    auto& threshold =
        attach(PluginCatalog::newFloatParameter(-1, "threshold", "Threshold", 0.5f, "volts", {}));
    const auto element = threshold.writeXml();
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->hasTagName("parameter"));
    EXPECT_EQ(element->getStringAttribute("name"), "threshold");
    EXPECT_EQ(element->getStringAttribute("user_value"), "0.5");

    // Needs more digits than 0.5 does: the stored text must give back exactly the same float.
    // Setting 7 in between makes sure the value really comes from the element.
    threshold.setValue(0.123456789f);
    const auto stored = threshold.writeXml();
    threshold.setValue(7.0f);
    // An empty string means success; otherwise the reader returns its error text.
    EXPECT_EQ(threshold.readXml(*stored), "");
    EXPECT_EQ(threshold.getValue(), 0.123456789f);
}

TEST_F(ParameterFixture, ReaderErrorsLeaveTheValueUnchanged)
{
    struct Case
    {
        const char* xml;
        const char* error;
    };
    // Each element has a single defect. An absent name is reported as an empty one, not as an
    // error of its own. The stored 1 differs from the current 0.25, so a value written in spite of
    // the error would be noticed.
    const Case cases[] = {
        {R"(<param name="threshold" user_value="1"/>)", "wrong parameter tag"},
        {R"(<parameter name="gain" user_value="1"/>)", R"(wrong name: expected "threshold", got "gain")"},
        {R"(<parameter user_value="1"/>)", R"(wrong name: expected "threshold", got "")"},
        {R"(<parameter name="threshold"/>)", R"(missing "user_value" attribute)"},
    };

    auto& threshold = attach(PluginCatalog::newFloatParameter(-1, "threshold", "Threshold", 0.25f, {}, {}));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto element = parseXml(c.xml);
        EXPECT_EQ(threshold.readXml(*element), c.error);
        EXPECT_EQ(threshold.getValue(), 0.25f);
    }
}

TEST_F(ParameterFixture, StoredNumbersThatAreNotFiniteKeepTheDefault)
{
    auto& level = attach(PluginCatalog::newFloatParameter(-1, "level", "Level", 3.0f, {}, {}));
    // The parameter defaults to 3 and is set to 5 before each read, which tells the outcomes
    // apart: 3 means the default came back, 5 would mean nothing was written. "1e400" is too large
    // for a double and counts as infinite, while "abc" is read as an ordinary 0.
    const std::pair<const char*, float> cases[] = {
        {"nan", 3.0f},   {"-nan", 3.0f}, {"inf", 3.0f}, {"-inf", 3.0f},
        {"1e400", 3.0f}, {"abc", 0.0f},  {"7.5", 7.5f},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        level.setValue(5.0f);
        juce::XmlElement element("parameter");
        element.setAttribute("name", "level");
        element.setAttribute("user_value", text);
        // A number that is not finite is no error to the reader: it reports success and falls back
        // to the default.
        EXPECT_EQ(level.readXml(element), "");
        EXPECT_EQ(level.getValue(), expected);
    }
}

TEST(ParameterHelpers, TruncationSaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(truncateToInt(2.9), 2);
    // Rounds towards zero, so -2.9 becomes -2 and not -3.
    EXPECT_EQ(truncateToInt(-2.9), -2);
    // A plain cast of a double outside the int range is undefined in C++, so the helper has to
    // limit the value first and treat NaN separately, as 0.
    EXPECT_EQ(truncateToInt(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(truncateToInt(-1e30), std::numeric_limits<int>::min());
    EXPECT_EQ(truncateToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(ParameterHelpers, NormalisedValuesDifferOnlyBeyondOneMillionth)
{
    EXPECT_FALSE(normalisedValuesDiffer(0.5f, 0.5f));
    // These are about 0.0000005 apart, which is within the tolerance although the floats are not
    // equal. The next pair is about 0.000002 apart and counts as different, in either order of the
    // arguments.
    EXPECT_FALSE(normalisedValuesDiffer(0.5f, 0.5000005f));
    EXPECT_TRUE(normalisedValuesDiffer(0.5f, 0.500002f));
    EXPECT_TRUE(normalisedValuesDiffer(0.500002f, 0.5f));
}

} // namespace vj::test
