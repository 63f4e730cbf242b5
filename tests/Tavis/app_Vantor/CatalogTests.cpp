/*
 * Checks the parameter catalog against a table written out by hand. The table holds the expected
 * order, names, kinds, engine indices and defaults, and the first two tests walk it by position,
 * so a row's place matters as much as its content. The last test leaves the table and moves single
 * parameters to check their value curve and state texts. Each test that needs an effect creates
 * its own, so values set in one do not reach another.
 */
#include "Tavis/app_Vantor/Catalog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One expected row. The default is in the host's 0..1 range, and an engine index of -1 marks the
// rows of the plain bool and list kinds, which have no engine parameter behind them.
struct ParameterCase
{
    const char* name;
    const char* displayName;
    int kind;
    int engineIndex;
    float defaultNormalised;
};

// Defaults in normalised form, as a host sees them. The threshold's default is 0.5 V on the
// logarithmic 0.01..3 V curve.
const float thresholdDefault = (float)(std::log(0.5 / 0.01) / std::log(3.0 / 0.01));

// Row order is part of the expectation: row i is compared with the effect's parameter i, and the
// first 18 of the 22 rows must also be the host's list. The four meter rows therefore have to stay
// at the end.
const ParameterCase catalogOrder[] = {
    {"power", "Power", vj::Parameter::kindEngineBool, 10000, 1.0f},
    {"threshold", "Threshold", vj::Parameter::kindEngineContinuous, 0, thresholdDefault},
    {"overeasy", "Overeasy", vj::Parameter::kindEngineBool, 1, 0.0f},
    {"compression", "Compression", vj::Parameter::kindEngineContinuous, 2, 0.5f},
    {"out_gain", "Output Gain", vj::Parameter::kindEngineContinuous, 3, 0.5f},
    {"side_threshold", "Side Threshold", vj::Parameter::kindEngineContinuous, 4, thresholdDefault},
    {"side_overeasy", "Side Overeasy", vj::Parameter::kindEngineBool, 5, 0.0f},
    {"side_compression", "Side Compression", vj::Parameter::kindEngineContinuous, 6, 0.5f},
    {"side_out_gain", "Side Output Gain", vj::Parameter::kindEngineContinuous, 7, 0.5f},
    {"mid_side_mode", "Mid/Side Mode enabled", vj::Parameter::kindEngineBool, 8, 0.0f},
    {"parallel", "Parallel", vj::Parameter::kindEngineContinuous, 9, 1.0f},
    {"mid_solo", "Mid Solo", vj::Parameter::kindEngineBool, 12, 0.0f},
    {"side_solo", "Side Solo", vj::Parameter::kindEngineBool, 13, 0.0f},
    {"revision", "Revision", vj::Parameter::kindEngineList, 14, 0.0f},
    {"in_level", "Master In Level", vj::Parameter::kindEngineContinuous, 15, 0.5f},
    {"out_level", "Master Out Level", vj::Parameter::kindEngineContinuous, 16, 0.5f},
    {"harmonics", "Harmonics", vj::Parameter::kindEngineContinuous, 17, 0.5f},
    {"lf_sens", "LF Sens", vj::Parameter::kindEngineContinuous, 18, 0.0f},
    {"meter_mode", "Meter Mode", vj::Parameter::kindBool, -1, 0.0f},
    {"vu_meter_mode", "VU Meter Mode", vj::Parameter::kindList, -1, 0.0f},
    {"side_meter_mode", "Side Meter Mode", vj::Parameter::kindBool, -1, 0.0f},
    {"side_vu_meter_mode", "Side VU Meter Mode", vj::Parameter::kindList, -1, 0.0f},
};

TEST(Catalog, DeclaresTheProductEffectWithEveryParameterInOrder)
{
    Catalog catalog;
    auto effect = catalog.createEffect(Catalog::kClassId);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getName(), "Vantix");
    EXPECT_EQ(effect->getType(), 421);
    // Fatal on purpose, since the loop below indexes the table with the effect's own count.
    ASSERT_EQ(effect->getNumParameters(), (int)std::size(catalogOrder));

    for (int i = 0; i < effect->getNumParameters(); ++i)
    {
        const auto& expected = catalogOrder[i];
        const auto* parameter = effect->getParameter(i);
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(parameter->getName(), expected.name);
        EXPECT_EQ(parameter->getLabel(), expected.displayName);
        EXPECT_EQ(parameter->getKind(), expected.kind);
        EXPECT_EQ(parameter->getEngineIndex(), expected.engineIndex);
        EXPECT_NEAR(parameter->getDefaultNormalised(), expected.defaultNormalised, 1e-4);
        EXPECT_TRUE(parameter->isPersistent());
        // The comparison yields true for the "power" row alone, so a second excluded parameter
        // fails here too.
        EXPECT_EQ(parameter->isExcludedFromPresets(), juce::String(expected.name) == "power");
    }
}

TEST(Catalog, HostParametersAreTheFirstEighteenInCatalogOrder)
{
    const auto& names = Catalog::getHostParameterNames();
    ASSERT_EQ(names.size(), 18);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], catalogOrder[i].name);
}

TEST(Catalog, ContinuousParametersFollowTheModelCurves)
{
    Catalog catalog;
    auto effect = catalog.createEffect(Catalog::kClassId);
    auto* threshold = effect->findParameter("threshold");
    ASSERT_NE(threshold, nullptr);

    // The curve is 0.01 * 300^n: n = 1 gives 3 V, n = 0 gives 0.01 V, and 0.5 V lies at ln 50 / ln
    // 300, about 0.686.
    threshold->setNormalised(1.0f);
    EXPECT_NEAR(threshold->getValue(), 3.0f, 1e-4);
    threshold->setNormalised(0.0f);
    EXPECT_NEAR(threshold->getValue(), 0.01f, 1e-6);
    threshold->setValue(0.5f);
    EXPECT_NEAR(threshold->getNormalised(), thresholdDefault, 1e-5);

    auto* revision = effect->findParameter("revision");
    ASSERT_NE(revision, nullptr);
    EXPECT_EQ(revision->getAllStateTexts(), juce::StringArray({"Rev. VU", "Rev. XT", "Rev. A"}));
}
} // namespace
