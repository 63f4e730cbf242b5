/*
 * Checks what the TEffect base class does for a model that overrides little: power switching,
 * default answers and the parameter cache. The test model can report a table of two rows or fall
 * back to the base, and counts its resets.
 */
#include "dsp/effect/TEffect.h"

#include <gtest/gtest.h>

namespace
{
/** The least a model must provide; counts resets. */
class CountingModel : public TEffect
{
public:
    explicit CountingModel(bool withTable) : withTable(withTable) {}

    void reset() override { ++resets; }
    const ParameterDescriptor* getInfo(TEffectInfo& info) override
    {
        // The base answers with a null table, which leaves the model without parameters.
        if (!withTable)
            return TEffect::getInfo(info);
        info.descriptors = kRows;
        info.parameterCount = 2;
        return kRows;
    }
    float setNormalisedParameter(int, float normalised, bool) override { return normalised; }
    void process(SampleBlock*, SampleBlock*, int) override {}

    int resets = 0;

private:
    static constexpr ParameterDescriptor kRows[2] = {{0, 0.0f, 1.0f, 0, "A", nullptr},
                                                     {0, 0.0f, 1.0f, 0, "B", ""}};
    bool withTable;
};

TEST(TEffect, PowerResetsOnlyWhenSwitchedBackOn)
{
    CountingModel m(true);
    m.setPower(1);
    EXPECT_EQ(m.resets, 0) << "already on";
    m.setPower(0);
    EXPECT_EQ(m.isEnabled(), 0);
    EXPECT_EQ(m.resets, 0);
    // Repeating the off state must not reset; only the change from 0 to 1 does, so the count ends
    // at exactly 1.
    m.setPower(0);
    m.setPower(1);
    EXPECT_EQ(m.isEnabled(), 1);
    EXPECT_EQ(m.resets, 1);
}

TEST(TEffect, DefaultsStandForFeaturesTheModelDoesNotHave)
{
    CountingModel m(false);
    TEffectInfo info;
    info.latencySamples = 7;
    // The qualified call bypasses the override, so the base version itself is tested.
    EXPECT_EQ(m.TEffect::getInfo(info), nullptr);
    EXPECT_EQ(info.latencySamples, 7) << "the caller's presets stay";
    EXPECT_EQ(m.setParameter(0, 0.5f, false), -1.0f);
    EXPECT_EQ(m.getCombinedMeterValue(), 1048576.0f);
    EXPECT_EQ(m.getMeterValue(3), 0.0f);
    float buffer[4] = {};
    EXPECT_EQ(m.getDisplayData(0, buffer, 4), 0);
}

TEST(TEffect, ParameterCacheHoldsUnsetMarkersForEveryRow)
{
    CountingModel m(true);
    // The cache is sized from the count that getInfo reports: two rows give two entries, and no
    // table gives no cache.
    m.initParameterCache();
    ASSERT_NE(m.getParameterCache(), nullptr);
    EXPECT_EQ(m.getParameterCacheCount(), 2);
    EXPECT_EQ(m.getParameterCache()[0], -1.0f);
    EXPECT_EQ(m.getParameterCache()[1], -1.0f);

    CountingModel none(false);
    none.initParameterCache();
    EXPECT_EQ(none.getParameterCache(), nullptr);
}
} // namespace
