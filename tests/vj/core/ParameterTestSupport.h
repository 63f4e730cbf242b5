#pragma once

#include "vj/core/Effect.h"
#include "vj/core/EngineParameters.h"

#include <gtest/gtest.h>

namespace vj::test
{
/** Effect type id of the test effects. */
constexpr int testEffectType = 7;

/** Engine index of test parameters whose normalised value is 0.6 x value (values 0 .. 1/0.6). */
constexpr int scaledIndex = 1;

/**
    Installs the conversions of the test effect type: engine index 1 scales by 0.6, every other index maps
    -60 .. 0 linearly onto 0 .. 1. Values are limited to the range first, as a product's tables do.
*/
inline void installTestConversions()
{
    setParameterConversions(
        [](int, int engineIndex, float value)
        {
            if (engineIndex == scaledIndex)
                return juce::jlimit(0.0f, 1.0f, value * 0.6f);
            return (juce::jlimit(-60.0f, 0.0f, value) + 60.0f) / 60.0f;
        },
        [](int, int engineIndex, float normalised)
        {
            if (engineIndex == scaledIndex)
                return normalised / 0.6f;
            return normalised * 60.0f - 60.0f;
        });
}

/** Parses an XML text that the test itself writes. */
inline std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text)
{
    auto element = juce::parseXML(text);
    EXPECT_NE(element, nullptr) << text;
    return element;
}

/** A fixture with the test conversions installed and an effect to attach parameters to. */
class ParameterFixture : public ::testing::Test
{
protected:
    void SetUp() override { installTestConversions(); }

    /** Attaches a parameter to the fixture's effect, which owns it, and returns it with its own type. */
    template <typename P> P& attach(std::unique_ptr<P> parameter)
    {
        return static_cast<P&>(effect.addParameter(std::move(parameter), {}));
    }

    Effect effect{"TEST_EFFECT", "Test", testEffectType, {}};
};

} // namespace vj::test
