#include "Tavis/app_Vantor/model/EffectFactory.h"

#include "Tavis/app_Vantor/model/VantorDSP.h"

#include "dsp/models/ModelFactory.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
TEST(EffectFactory, TypeIdOf421IsTheCompressorModel)
{
    auto effect = createEffect(421);
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(dynamic_cast<VantorDSP*>(effect.get()), nullptr);
    TEffectInfo info;
    EXPECT_EQ(effect->getInfo(info), getParameterDescriptors(421));
    EXPECT_EQ(info.parameterCount, 20);
}

TEST(EffectFactory, LibraryIdsAreForwardedToTheModelLibrary)
{
    for (int id : {329, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 418, 419, 420})
    {
        auto effect = createEffect(id);
        ASSERT_NE(effect, nullptr) << id;
        auto library = createLibraryModel(id);
        ASSERT_NE(library, nullptr) << id;
        const TEffect& forwarded = *effect;
        const TEffect& fromLibrary = *library;
        EXPECT_EQ(typeid(forwarded), typeid(fromLibrary)) << id;
        EXPECT_EQ(getParameterDescriptors(id), getLibraryParameterDescriptors(id)) << id;
    }
}

TEST(EffectFactory, UnknownIdsHaveNeitherModelNorTable)
{
    for (int id : {416, 417, 422, 0, -1})
    {
        EXPECT_EQ(createEffect(id), nullptr) << id;
        EXPECT_EQ(getParameterDescriptors(id), nullptr) << id;
        EXPECT_EQ(effectParameterToNormalised(id, 0, 0.5f), -1000.0f) << id;
        EXPECT_EQ(effectParameterFromNormalised(id, 0, 0.5f), -1000.0f) << id;
    }
}

TEST(EffectFactory, ConversionsUseTheTypesTable)
{
    // "Master Output": linear -15..15 dB; "Threshold": logarithmic 0.01..3 V
    EXPECT_FLOAT_EQ(effectParameterFromNormalised(421, VantorDSP::kMasterOutput, 0.75f), 7.5f);
    EXPECT_FLOAT_EQ(effectParameterToNormalised(421, VantorDSP::kMasterOutput, 40.0f), 1.0f)
        << "clamped first";
    EXPECT_FLOAT_EQ(effectParameterFromNormalised(421, VantorDSP::kThreshold, 1.0f), 3.0f);
    EXPECT_NEAR(effectParameterToNormalised(421, VantorDSP::kThreshold, 0.001f), 0.0f, 1e-6f);
}
} // namespace
