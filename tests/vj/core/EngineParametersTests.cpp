/*
 * Tests how engine parameters keep an engine value and its normalised position in step, and how
 * they turn both into text and XML. Most tests attach a parameter through the fixture, because
 * only attachment to an effect makes the conversion available; after that, each setter updates
 * both numbers. The syncable parameter combines a switch, a free value and a synced choice, and
 * forwards calls to whichever value the switch selects. Its reader checks the whole element before
 * it changes anything.
 */
#include "ParameterTestSupport.h"

#include "vj/core/PluginCatalog.h"

namespace vj::test
{
namespace
{
using C = PluginCatalog;

const juce::StringArray syncedTexts{"1/4", "1/8", "1/16"};

class EngineParameters : public ParameterFixture
{
protected:
    /** An attached continuous parameter on the -60 .. 0 dB scale. */
    EngineContinuousParameter& decibels(float defaultValue = -30.0f)
    {
        return attach(
            C::newEngineContinuousParameter(-1, "threshold", "Threshold", 0, defaultValue, "dB", {}));
    }

    EngineSyncableParameter& syncable()
    {
        // Free value, synced value and switch use engine indices 11, 12 and 13. The parameter
        // starts unsynced, with the synced choice at index 1, "1/8".
        return attach(C::newEngineSyncableParameter(-1, "rate", "Rate", 11, -30.0f, "Hz", 12, 1, syncedTexts,
                                                    13, false, {}));
    }
};
} // namespace

TEST_F(EngineParameters, NormalisedFieldsAreUnsetUntilAttachment)
{
    auto unattached = C::newEngineContinuousParameter(-1, "g", "G", 0, -30.0f, "dB", {});
    // -1 lies outside the range 0 to 1, so it cannot be mistaken for a real position. The value
    // itself already holds the default.
    EXPECT_EQ(unattached->getNormalised(), -1.0f);
    EXPECT_EQ(unattached->getDefaultNormalised(), -1.0f);
    EXPECT_EQ(unattached->getValue(), -30.0f);
}

TEST_F(EngineParameters, AttachmentComputesTheDefaultNormalisedAndKeepsTheValue)
{
    // This index has a different conversion, which maps 0.5 to 0.3. The value is compared exactly,
    // as attachment must not recompute it from the normalised number.
    auto& p = attach(C::newEngineContinuousParameter(-1, "mix", "Mix", scaledIndex, 0.5f, {}, {}));
    EXPECT_FLOAT_EQ(p.getDefaultNormalised(), 0.3f);
    EXPECT_FLOAT_EQ(p.getNormalised(), 0.3f);
    EXPECT_EQ(p.getValue(), 0.5f);
}

TEST_F(EngineParameters, AttachedCloneKeepsItsNormalisedValueAndRecomputesTheDefault)
{
    auto& original = decibels();
    original.setNormalised(0.75f);

    Effect instance{"TEST_EFFECT", "Test", testEffectType, {}};
    // The clone takes its position of 0.75, which is 0.75 * 60 - 60 = -15 dB, into the second
    // effect. Its default is worked out afresh from -30 dB and gives 0.5, not the current
    // position.
    auto& copy = static_cast<EngineContinuousParameter&>(instance.addParameter(original.clone(), {}));

    EXPECT_FLOAT_EQ(copy.getNormalised(), 0.75f);
    EXPECT_FLOAT_EQ(copy.getValue(), -15.0f);
    EXPECT_FLOAT_EQ(copy.getDefaultNormalised(), 0.5f);
}

TEST_F(EngineParameters, SettersKeepValueAndNormalisedConsistentAndAnswerMovesAboveOneMillionth)
{
    auto& p = decibels();
    // The default already sits at 0.5, so nothing moves and the answer is false.
    EXPECT_FALSE(p.setNormalised(0.5f));

    EXPECT_TRUE(p.setNormalised(0.25f));
    EXPECT_FLOAT_EQ(p.getValue(), -45.0f);

    // A step of 5e-7 is below the threshold of one millionth. The answer is false, yet the new
    // number is stored and the value follows it.
    EXPECT_FALSE(p.setNormalised(0.25f + 0.0000005f));
    EXPECT_EQ(p.getNormalised(), 0.25f + 0.0000005f);
    EXPECT_FLOAT_EQ(p.getValue(), (0.25f + 0.0000005f) * 60.0f - 60.0f);

    EXPECT_TRUE(p.setValue(-6.0f));
    EXPECT_FLOAT_EQ(p.getNormalised(), 0.9f);

    // -6.00003 dB moves the normalised value by 5e-7: stored, but answered as no change.
    EXPECT_FALSE(p.setValue(-6.00003f));
    EXPECT_EQ(p.getValue(), -6.00003f);
}

TEST_F(EngineParameters, TextForNormalisedConvertsToUnitsAndValueTextPassesTheNormalisedValue)
{
    auto& p = decibels();
    EXPECT_EQ(p.getTextForNormalised(0.25f, true), "-45.0 dB");
    EXPECT_EQ(p.getValueText(true), "-30.0 dB");

    // With this unit the text depends on the normalised position: the two ends have names, and a
    // position between them shows the value with two decimals. The default of -60 is the lower
    // end.
    auto& q = attach(C::newEngineContinuousParameter(-1, "q", "Q", 0, -60.0f, "Qxl", {}));
    EXPECT_EQ(q.getValueText(true), "L-Shelf");
    q.setNormalised(1.0f);
    EXPECT_EQ(q.getValueText(true), "HPF");
    q.setNormalised(0.5f);
    EXPECT_EQ(q.getValueText(true), "-30.00");
}

TEST_F(EngineParameters, StoredValuesAreLimitedToTheRangeOfTheConversion)
{
    struct Case
    {
        const char* stored;
        float value;
        float normalised;
    };
    // Finite numbers are limited to the range, so 24 becomes 0 dB and -1e9 becomes -60 dB. Numbers
    // that are not finite fall back to the default of -30 dB; -inf is not treated as a very low
    // value.
    const Case cases[] = {{"-12", -12.0f, 0.8f},
                          {"24", 0.0f, 1.0f},
                          {"-1e9", -60.0f, 0.0f},
                          {"nan", -30.0f, 0.5f},
                          {"-inf", -30.0f, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // A new effect and parameter for each case, so that a default seen after reading cannot be
        // left over from the case before.
        Effect instance{"TEST_EFFECT", "Test", testEffectType, {}};
        auto& p = static_cast<EngineContinuousParameter&>(instance.addParameter(
            C::newEngineContinuousParameter(-1, "threshold", "Threshold", 0, -30.0f, "dB", {}), {}));
        juce::XmlElement element("parameter");
        element.setAttribute("name", "threshold");
        element.setAttribute("user_value", c.stored);
        EXPECT_EQ(p.readXml(element), "");
        EXPECT_FLOAT_EQ(p.getValue(), c.value);
        EXPECT_FLOAT_EQ(p.getNormalised(), c.normalised);
    }
}

TEST_F(EngineParameters, DiscreteIndexMappingIsUsedOnlyWhenInstalled)
{
    auto& p = attach(C::newEngineDiscreteParameter(-1, "mode", "Mode", 3, 0, syncedTexts, {}));
    // Three texts give the indices 0 to 2, so the top position means 2.
    EXPECT_EQ(p.indexForNormalised(1.0f), 2);

    // The installed function replaces that calculation: the engine index is 3, so it answers 3 - 2
    // = 1 whatever the position. Installing an empty function brings the usual result back.
    setDiscreteIndexMapping([](int type, int engineIndex, float)
                            { return (float)(type == testEffectType ? engineIndex - 2 : 0); });
    EXPECT_EQ(p.indexForNormalised(1.0f), 1);
    setDiscreteIndexMapping({});
    EXPECT_EQ(p.indexForNormalised(1.0f), 2);
}

TEST_F(EngineParameters, SyncableAnswersWithItsActiveSubParameter)
{
    auto& p = syncable();
    // The combined parameter has no engine index of its own and answers -1; its three parts carry
    // the real ones.
    EXPECT_EQ(p.getEngineIndex(), -1);
    EXPECT_EQ(p.getSyncSwitch().getEngineIndex(), 13);
    EXPECT_EQ(p.getFreeValue().getEngineIndex(), 11);
    EXPECT_EQ(p.getSyncedValue().getEngineIndex(), 12);
    EXPECT_EQ(p.getSyncSwitch().getValueText(false), "Not synced");
    EXPECT_TRUE(p.getFreeValue().isAttached());
    EXPECT_FLOAT_EQ(p.getFreeValue().getNormalised(), 0.5f);

    EXPECT_TRUE(p.setSynced(true));
    EXPECT_TRUE(p.isSynced());
    // Once synced, the value is the index of the chosen text, here 1 for "1/8", and the parameter
    // counts as discrete with three states.
    EXPECT_EQ(p.getValue(), 1.0f);
    EXPECT_EQ(p.getUnitText(), "");
    EXPECT_EQ(p.getNumStates(), 3);
    EXPECT_TRUE(p.isDiscrete());
    EXPECT_EQ(p.getValueText(true), "1/8");
    EXPECT_EQ(p.getTextForIndex(0), "");

    EXPECT_TRUE(p.setSynced(false));
    EXPECT_EQ(p.getValue(), -30.0f);
    EXPECT_EQ(p.getUnitText(), "Hz");
    EXPECT_FALSE(p.isDiscrete());
    // Unsynced again, so the setter moves the free value to 0.25 * 60 - 60 = -45 and leaves the
    // synced index at 1.
    EXPECT_TRUE(p.setNormalised(0.25f));
    EXPECT_FLOAT_EQ(p.getFreeValue().getValue(), -45.0f);
    EXPECT_EQ(p.getSyncedValue().getIndex(), 1);
}

TEST_F(EngineParameters, SyncableCloneOwnsCopiesOfItsSubParameters)
{
    auto& p = syncable();
    p.setSynced(true);
    // Reaches the synced choice because the switch was turned on first.
    p.setIndex(2);
    const auto copy = p.clone();
    auto& syncCopy = static_cast<EngineSyncableParameter&>(*copy);
    EXPECT_NE(&syncCopy.getSyncedValue(), &p.getSyncedValue());
    EXPECT_TRUE(syncCopy.isSynced());
    EXPECT_EQ(syncCopy.getIndex(), 2);
    // The parts are copied with their state, but they stay unattached until the clone is added to
    // an effect.
    EXPECT_FALSE(syncCopy.getFreeValue().isAttached());
}

TEST_F(EngineParameters, SyncableElementRoundTrips)
{
    auto& p = syncable();
    // Order matters: this has to run while the parameter is unsynced, or 0.25 would go to the
    // synced choice and not to the free value.
    p.setNormalised(0.25f);
    p.setSynced(true);
    p.setIndex(2);
    const auto element = p.writeXml();
    EXPECT_EQ(element->getStringAttribute("name"), "rate");
    EXPECT_EQ(element->getDoubleAttribute("unsynced_user_value"), -45.0);
    EXPECT_EQ(element->getDoubleAttribute("synced_user_value"), 2.0);
    EXPECT_EQ(element->getDoubleAttribute("sync_user_value"), 1.0);

    // Starts from the defaults, -30, index 1 and unsynced, which all differ from the stored state,
    // so a match below must come from the element.
    auto& other = attach(C::newEngineSyncableParameter(-1, "rate", "Rate", 11, -30.0f, "Hz", 12, 1,
                                                       syncedTexts, 13, false, {}));
    EXPECT_EQ(other.readXml(*element), "");
    EXPECT_TRUE(other.isSynced());
    EXPECT_EQ(other.getIndex(), 2);
    EXPECT_FLOAT_EQ(other.getFreeValue().getValue(), -45.0f);
}

TEST_F(EngineParameters, SyncableReaderNamesTheFirstMissingAttributeAndChangesNothing)
{
    struct Case
    {
        const char* xml;
        const char* error;
    };
    // Attributes that are present hold -3, 2 and 1, none of them a default, so a partly applied
    // element would show in the checks below.
    const Case cases[] = {
        {R"(<parameter name="rate" synced_user_value="2" sync_user_value="1"/>)",
         R"(missing "unsynced_user_value" attribute for parameter rate)"},
        {R"(<parameter name="rate" unsynced_user_value="-3" sync_user_value="1"/>)",
         R"(missing "synced_user_value" attribute for parameter rate)"},
        {R"(<parameter name="rate" unsynced_user_value="-3" synced_user_value="2"/>)",
         R"(missing "sync_user_value" attribute for parameter rate)"},
        {R"(<parameter name="speed" unsynced_user_value="-3" synced_user_value="2" sync_user_value="1"/>)",
         R"(wrong name: expected "rate", got "speed")"},
    };
    // One parameter serves all cases, so a change made by any failed read would also show in the
    // later ones.
    auto& p = syncable();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(p.readXml(*parseXml(c.xml)), c.error);
        EXPECT_FALSE(p.isSynced());
        EXPECT_EQ(p.getSyncedValue().getIndex(), 1);
        EXPECT_EQ(p.getFreeValue().getValue(), -30.0f);
    }
}

TEST_F(EngineParameters, SyncableReaderLimitsStoredValues)
{
    auto& p = syncable();
    EXPECT_EQ(
        p.readXml(*parseXml(
            R"(<parameter name="rate" unsynced_user_value="50" synced_user_value="40" sync_user_value="3"/>)")),
        "");
    // 50 is above the top of the scale and becomes 0, 40 is past the last text and becomes index
    // 2, and a switch value of 3 counts as on.
    EXPECT_EQ(p.getFreeValue().getValue(), 0.0f);
    EXPECT_EQ(p.getSyncedValue().getIndex(), 2);
    EXPECT_TRUE(p.isSynced());

    // Numbers that are not finite keep each sub-parameter's default.
    EXPECT_EQ(
        p.readXml(*parseXml(
            R"(<parameter name="rate" unsynced_user_value="nan" synced_user_value="inf" sync_user_value="-nan"/>)")),
        "");
    // The first read left 0, index 2 and synced behind. Seeing the defaults here shows that a
    // number that is not finite resets its part and does not just leave the current value.
    EXPECT_EQ(p.getFreeValue().getValue(), -30.0f);
    EXPECT_EQ(p.getSyncedValue().getIndex(), 1);
    EXPECT_FALSE(p.isSynced());
}

} // namespace vj::test
