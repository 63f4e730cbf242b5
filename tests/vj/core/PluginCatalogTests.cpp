/*
 * Checks how a catalogue of effect prototypes is filled, searched and turned into instances, and
 * how an instance is written to XML and loaded again. Parameters are added to a CatalogEffect,
 * which is then moved into the PluginCatalog; createEffect hands out an Effect with copies of
 * those parameters. Numeric ids and categories are looked up in the catalogue, groups and XML
 * belong to the effect. loadXml returns an error text, empty on success, and a failed load leaves
 * the parameters as they were.
 */
#include "ParameterTestSupport.h"

#include "vj/core/PluginCatalog.h"

namespace vj::test
{
namespace
{
using C = PluginCatalog;

/** A catalog with one effect class of a few parameters of different kinds. */
class CatalogFixture : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        // Numeric ids are shifted by 100 here, so the parameters with 1 and 2 are registered as
        // 101 and 102. Those with -1 get no id.
        auto effect = std::make_unique<C::CatalogEffect>("TEST_COMP", "Comp", 100, testEffectType, "");
        effect->addGroup("main", "Main");
        effect->addParameter(C::newEngineBoolParameter(-1, "power", "Power", 10000, true, "Off", "On", {}),
                             "");
        effect->addParameter(
            C::newEngineContinuousParameter(1, "threshold", "Threshold", 0, -20.0f, "dB", {}), "main");
        effect->addParameter(
            C::newEngineListParameter(2, "mode", "Mode", 2, {{"A", 0}, {"B", 1}, {"C", 2}}, {}), "main");
        effect->addParameter(C::newStringParameter("note", "Note", "", {}), "");
        effect->addParameter(C::newEventParameter(-1, "reset", "Reset", 0.0f, {}), "");
        effect->addParameter(C::newConstantParameter("version", 5, 2.0f), "");
        auto meter = C::newBoolParameter(-1, "meter", "Meter", false, "Input", "Output", {});
        // Has to come before the move below; the copy in the instance keeps the mark.
        meter->excludeFromPresets();
        // There is no such group. The parameter still joins the effect but is listed in no group,
        // and none is created for it.
        effect->addParameter(std::move(meter), "nosuchgroup");
        catalog.addEffect(std::move(effect));
        instance = catalog.createEffect("TEST_COMP");
        ASSERT_NE(instance, nullptr);
    }

    // The name must exist in the effect, since the result of the lookup is dereferenced directly.
    Parameter& param(const char* name) { return *instance->findParameter(name); }

    juce::String load(const juce::String& xml, int flags = 0)
    {
        return instance->loadXml(*parseXml(xml), flags);
    }

    PluginCatalog catalog;
    std::unique_ptr<Effect> instance;
};
} // namespace

TEST(PluginCatalog, AFreshCatalogHasOnlyTheUnnamedCategory)
{
    PluginCatalog catalog;
    ASSERT_EQ(catalog.getNumCategories(), 1);
    EXPECT_EQ(catalog.getCategoryName(0), "");
    ASSERT_TRUE(catalog.hasCategory(""));
    EXPECT_EQ(catalog.findCategory("")->title, "");
    // An index past the end gives an empty name, the same as the unnamed category at index 0.
    EXPECT_EQ(catalog.getCategoryName(5), "");
    EXPECT_EQ(catalog.getMaxId(), -1);
}

TEST(PluginCatalog, NamedCategoriesComeFirstAndCollectTheirClassIds)
{
    PluginCatalog catalog({{"dyn", "Dynamics"}, {"eq", "Equalisers"}});
    ASSERT_EQ(catalog.getNumCategories(), 3);
    EXPECT_EQ(catalog.getCategoryName(1), "eq");
    EXPECT_EQ(catalog.findCategory("dyn")->title, "Dynamics");
    catalog.setCategoryTitle("dyn", "Compressors");
    catalog.setCategoryTitle("missing", "x");
    EXPECT_EQ(catalog.findCategory("dyn")->title, "Compressors");

    catalog.addEffect(std::make_unique<C::CatalogEffect>("A", "A", 0, 1, "dyn"));
    // An unknown category does not stop the registration; the effect is still found by its class
    // id, at index 1.
    catalog.addEffect(std::make_unique<C::CatalogEffect>("B", "B", 0, 2, "unknown"));
    EXPECT_EQ(catalog.findCategory("dyn")->items, juce::StringArray({"A"}));
    EXPECT_EQ(catalog.indexOfClassId("B"), 1);

    catalog.removeEffect("A");
    EXPECT_TRUE(catalog.findCategory("dyn")->items.isEmpty());
    EXPECT_FALSE(catalog.hasEffectClassId("A"));
    EXPECT_EQ(catalog.indexOfClassId("A"), -1);
    // Removing the same class id again does nothing, and B stays registered.
    catalog.removeEffect("A");
    EXPECT_EQ(catalog.getNumClassIds(), 1);
}

TEST_F(CatalogFixture, InstancesHoldAttachedCopiesCarryingThePrototypeValues)
{
    EXPECT_EQ(catalog.createEffect("NO_SUCH_EFFECT"), nullptr);
    auto* prototype = catalog.findParameter("TEST_COMP", "threshold");
    ASSERT_NE(prototype, nullptr);

    auto& copy = param("threshold");
    EXPECT_NE(&copy, prototype);
    EXPECT_EQ(copy.getEffect(), instance.get());
    EXPECT_EQ(copy.getValue(), -20.0f);
    // 40 / 60 is the place of -20 in a range from -60 to 0: (-20 + 60) / 60.
    EXPECT_FLOAT_EQ(copy.getNormalised(), 40.0f / 60.0f);

    copy.setValue(-3.0f);
    // A change to the copy must not reach the prototype, or later instances would start from it.
    EXPECT_EQ(prototype->getValue(), -20.0f);

    EXPECT_EQ(instance->getClassId(), "TEST_COMP");
    EXPECT_EQ(instance->getType(), testEffectType);
    EXPECT_EQ(instance->getNumParameters(), 7);
    ASSERT_NE(instance->findGroup("main"), nullptr);
    EXPECT_EQ(instance->findGroup("main")->items, juce::StringArray({"threshold", "mode"}));
    // Group 0 is the unnamed one. The meter is missing from both lists but counted among the 7
    // parameters.
    EXPECT_EQ(instance->getGroup(0)->items, juce::StringArray({"power", "note", "reset", "version"}));
    EXPECT_EQ(instance->getNumGroups(), 2);
    EXPECT_EQ(instance->getParameter(7), nullptr);

    auto clone = catalog.cloneParameter("TEST_COMP", "mode");
    ASSERT_NE(clone, nullptr);
    // Unlike the copies inside an instance, a clone belongs to no effect.
    EXPECT_FALSE(clone->isAttached());
    EXPECT_EQ(catalog.cloneParameter("TEST_COMP", "nothing"), nullptr);
}

TEST_F(CatalogFixture, NumericIdsGrowByTheEffectsOffsetAndMapToTheirParameters)
{
    EXPECT_EQ(catalog.findParameterById(101), catalog.findParameter("TEST_COMP", "threshold"));
    EXPECT_TRUE(catalog.hasParameterId(102));
    // Lookups need the id with the offset added; the parameter's own 1 is unknown to the
    // catalogue.
    EXPECT_FALSE(catalog.hasParameterId(1));
    EXPECT_EQ(catalog.getMaxId(), 102);
    EXPECT_EQ(catalog.getLabelForId(102), "Mode");
    EXPECT_FLOAT_EQ(catalog.getDefaultNormalisedForId(101), 40.0f / 60.0f);

    C::CatalogEffect* effect = nullptr;
    Parameter* parameter = nullptr;
    ASSERT_TRUE(catalog.findEffectAndParameterById(102, effect, parameter));
    EXPECT_EQ(effect, catalog.findEffect("TEST_COMP"));
    EXPECT_EQ(parameter->getName(), "mode");
    EXPECT_FALSE(catalog.findEffectAndParameterById(5, effect, parameter));

    // An extra id carries a label and a default but has no parameter behind it, so hasId knows it
    // and hasParameterId does not. It counts for getMaxId, which rises from 102 to 500.
    catalog.addExtraId(500, "Bypass", 0.25f);
    EXPECT_TRUE(catalog.hasId(500));
    EXPECT_FALSE(catalog.hasParameterId(500));
    EXPECT_EQ(catalog.getLabelForId(500), "Bypass");
    EXPECT_EQ(catalog.getDefaultNormalisedForId(500), 0.25f);
    // An unknown id gives 0 and an empty label, so hasId is needed to tell it from an id whose
    // default is 0.
    EXPECT_EQ(catalog.getDefaultNormalisedForId(501), 0.0f);
    EXPECT_EQ(catalog.getLabelForId(501), "");
    EXPECT_EQ(catalog.getMaxId(), 500);
}

TEST(PluginCatalog, TheEarlierOfTwoParametersSharingAnIdKeepsIt)
{
    PluginCatalog catalog;
    auto effect = std::make_unique<C::CatalogEffect>("E", "E", 0, 1, "");
    effect->addParameter(C::newFloatParameter(4, "first", "First", 0, {}, {}), "");
    // Both end up with id 4, since the offset is 0, and the second must not take it over. Lookup
    // by name in an effect goes the other way: there the later one wins.
    effect->addParameter(C::newFloatParameter(4, "second", "Second", 0, {}, {}), "");
    catalog.addEffect(std::move(effect));
    EXPECT_EQ(catalog.findParameterById(4)->getName(), "first");
}

TEST(PluginCatalog, RegisteringAClassIdAgainReplacesTheEffectAndForgetsItsIds)
{
    PluginCatalog catalog;
    auto first = std::make_unique<C::CatalogEffect>("E", "First", 0, 1, "");
    first->addParameter(C::newFloatParameter(8, "old", "Old", 0, {}, {}), "");
    catalog.addEffect(std::move(first));
    catalog.addEffect(std::make_unique<C::CatalogEffect>("E", "Second", 0, 1, ""));

    EXPECT_EQ(catalog.findEffect("E")->getName(), "Second");
    // The list of class ids gains an entry with each registration, so "E" is counted twice though
    // it finds one effect.
    EXPECT_EQ(catalog.getNumClassIds(), 2);
    // Id 8 belonged to the replaced effect; keeping it would let a lookup lead to a parameter that
    // is no longer in the catalogue.
    EXPECT_EQ(catalog.findParameterById(8), nullptr);
}

TEST(PluginCatalog, GroupNamesAreUnique)
{
    C::CatalogEffect effect("E", "E", 0, 1, "");
    effect.addGroup("g", "First");
    effect.addGroup("g", "Second");
    // These are the unnamed group and "g"; the second call adds nothing and does not change the
    // title.
    EXPECT_EQ(effect.getNumGroups(), 2);
    EXPECT_EQ(effect.findGroup("g")->title, "First");
}

TEST_F(CatalogFixture, WrittenElementHoldsThePersistentStoredParametersInOrder)
{
    param("note").setString("hi");
    const auto element = instance->createXml();
    EXPECT_TRUE(element->hasTagName("effect"));
    EXPECT_EQ(element->getStringAttribute("id"), "TEST_COMP");
    const auto* list = element->getChildByName("parameters");
    ASSERT_NE(list, nullptr);

    juce::StringArray names;
    for (const auto* child : list->getChildIterator())
        names.add(child->getStringAttribute("name"));
    // The order is that of addParameter. The event "reset" and the constant "version" are not
    // stored; the meter is, since its exclusion from presets matters on loading, not on writing.
    EXPECT_EQ(names, juce::StringArray({"power", "threshold", "mode", "note", "meter"}));
}

TEST(Effect, EmptyEffectStillWritesItsParametersElement)
{
    Effect effect("E", "E", 1, "");
    EXPECT_NE(effect.createXml()->getChildByName("parameters"), nullptr);
}

TEST_F(CatalogFixture, LoadingWhatWasWrittenRestoresEveryStoredValue)
{
    // These four values differ from the prototype's -20, index 0, empty text and on, so a load
    // that skipped one would show.
    param("threshold").setValue(-7.5f);
    param("mode").setIndex(2);
    param("note").setString("text");
    param("power").setBool(false);
    const auto element = instance->createXml();

    auto fresh = catalog.createEffect("TEST_COMP");
    EXPECT_EQ(fresh->loadXml(*element, 0), "");
    EXPECT_EQ(fresh->findParameter("threshold")->getValue(), -7.5f);
    EXPECT_EQ(fresh->findParameter("mode")->getIndex(), 2);
    EXPECT_EQ(fresh->findParameter("note")->getString(), "text");
    EXPECT_FALSE(fresh->findParameter("power")->getBool());
}

TEST_F(CatalogFixture, ClassIdMismatchNamesBothIds)
{
    EXPECT_EQ(load(R"(<effect id="OTHER"><parameters/></effect>)"),
              R"(Mismatching class id: "TEST_COMP" expected, got "OTHER" instead )");
    // A missing id is treated as an empty one. The space at the end belongs to the text compared.
    EXPECT_EQ(load(R"(<effect/>)"), R"(Mismatching class id: "TEST_COMP" expected, got "" instead )");
}

TEST(Effect, TheLegacyAliasLoadsAsSuccessWithoutReadingAnything)
{
    installTestConversions();
    Effect effect(Effect::aliasSuccessorClassId, "Successor", 1, "");
    auto& gain = effect.addParameter(C::newFloatParameter(-1, "gain", "Gain", 1.0f, {}, {}), "");
    juce::XmlElement element("effect");
    element.setAttribute("id", Effect::legacyAliasClassId);
    auto* param = element.createNewChildElement("parameters")->createNewChildElement("parameter");
    param->setAttribute("name", "gain");
    param->setAttribute("user_value", 5.0);

    // The alias id is accepted although it is not the effect's own, but the stored 5 is not taken
    // and the gain stays at 1.
    EXPECT_EQ(effect.loadXml(element, 0), "");
    EXPECT_EQ(gain.getValue(), 1.0f);

    // The alias is tied to its successor; an effect of another class reports an error for the same
    // element.
    Effect unrelated("SOME_EFFECT", "Other", 1, "");
    EXPECT_NE(unrelated.loadXml(element, 0), "");
}

TEST_F(CatalogFixture, ElementWithoutParametersOrWithUnknownNamesLoads)
{
    EXPECT_EQ(load(R"(<effect id="TEST_COMP"/>)"), "");
    // A name the effect does not have and a child with another tag cause no error, and the
    // parameter after them is still read.
    EXPECT_EQ(load(R"(<effect id="TEST_COMP"><parameters>
                        <parameter name="unknown" user_value="1"/>
                        <other name="threshold" user_value="-1"/>
                        <parameter name="threshold" user_value="-2"/>
                      </parameters></effect>)"),
              "");
    EXPECT_EQ(param("threshold").getValue(), -2.0f);
}

TEST_F(CatalogFixture, AFailingLoadLeavesEveryParameterAsItWas)
{
    struct Case
    {
        const char* failingElement;
        const char* error;
    };
    const Case cases[] = {
        {R"(<parameter user_value="1"/>)", R"(Parameter is missing its "name" attribute, which is required)"},
        {R"(<parameter name="mode"/>)", R"(missing "user_value" attribute)"},
        {R"(<parameter name="note"/>)", R"(missing "value" attribute)"},
    };
    // The three cases share one instance, so each relies on the one before it having changed
    // nothing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.failingElement);
        // The failing element has valid ones on both sides, so the load must neither keep the
        // values read before the error nor go on after it.
        const auto xml = juce::String(R"(<effect id="TEST_COMP"><parameters>
                                   <parameter name="threshold" user_value="-1"/>
                                   <parameter name="power" user_value="0"/>)") +
                         c.failingElement +
                         R"(<parameter name="mode" user_value="2"/></parameters></effect>)";
        EXPECT_EQ(load(xml), c.error);
        EXPECT_EQ(param("threshold").getValue(), -20.0f);
        EXPECT_TRUE(param("power").getBool());
        EXPECT_EQ(param("mode").getIndex(), 0);
    }
}

TEST_F(CatalogFixture, PresetLoadsSkipParametersExcludedFromPresetsAndConstantsNeedTheirFlag)
{
    const juce::String xml = R"(<effect id="TEST_COMP"><parameters>
                                  <parameter name="meter" user_value="1"/>
                                  <parameter name="reset" user_value="1"/>
                                  <parameter name="version" user_value="9"/>
                                </parameters></effect>)";

    EXPECT_EQ(load(xml, Effect::loadingPreset), "");
    EXPECT_FALSE(param("meter").getBool());
    // An event ignores stored values, so it would stay at 0 without the preset flag too.
    EXPECT_EQ(param("reset").getValue(), 0.0f);

    EXPECT_EQ(load(xml, 0), "");
    EXPECT_TRUE(param("meter").getBool());

    // A constant is read only with flag 4; its reader then runs and changes nothing.
    EXPECT_EQ(
        load(R"(<effect id="TEST_COMP"><parameters><parameter name="version"/></parameters></effect>)", 0),
        "");
    // The error proves that the reader ran: with flags 0 the same element was skipped and loaded
    // without complaint.
    EXPECT_EQ(load(R"(<effect id="TEST_COMP"><parameters><parameter name="version"/></parameters></effect>)",
                   Effect::loadingConstants),
              R"(missing "user_value" attribute)");
    EXPECT_EQ(load(xml, Effect::loadingConstants), "");
    // The element held 9; the constant accepts the read and keeps its 2.
    EXPECT_EQ(param("version").getValue(), 2.0f);
}

TEST(Effect, ALaterParameterOfTheSameNameTakesOverTheLookup)
{
    Effect effect("E", "E", 1, "");
    auto& first = effect.addParameter(C::newFloatParameter(-1, "gain", "First", 0, {}, {}), "");
    auto& second = effect.addParameter(C::newFloatParameter(-1, "gain", "Second", 0, {}, {}), "");
    // The name now leads to the second parameter, but the first keeps its place and can still be
    // reached by index. An instance made from this effect resolves the shared name in the same
    // way.
    EXPECT_EQ(effect.findParameter("gain"), &second);
    EXPECT_EQ(effect.getParameter(0), &first);
    EXPECT_EQ(effect.createInstance()->findParameter("gain")->getLabel(), "Second");
}

} // namespace vj::test
