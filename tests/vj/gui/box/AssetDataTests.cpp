/*
 * Checks the gatekeeping of asset names and image data with byte sequences built in memory: names
 * must be strict UTF-8, and image headers must state an acceptable size.
 */
#include "vj/gui/box/AssetData.h"

#include <gtest/gtest.h>

#include <string>

TEST(AssetData, OnlyStrictUtf8NamesAreWellFormed)
{
    // The refused sequences are, in order, two overlong forms, the surrogate U+D800, a cut-off
    // three-byte character, U+110000 and a lone continuation byte. The last case passes its length
    // 8 explicitly, because a plain literal would end at the embedded NUL.
    const std::pair<std::string, bool> cases[] = {
        {"knob@2x.png", true},
        {"caf\xc3\xa9.png", true},
        {"\xe2\x82\xac\xf0\x9f\x8e\x9b", true},
        {"overlong\xc0\x80", false},
        {"overlong\xe0\x80\xaf", false},
        {"surrogate\xed\xa0\x80", false},
        {"truncated\xe2\x82", false},
        {"beyond\xf4\x90\x80\x80", false},
        {"stray\x80", false},
        {std::string("nul\0byte", 8), false},
    };
    for (const auto& [text, wellFormed] : cases)
        EXPECT_EQ(vj::assetdata::isWellFormedUtf8(text.data(), text.size()), wellFormed) << text;
}

TEST(AssetData, ImageHeadersBeyondTheLimitsAreRefused)
{
    auto png = [](juce::uint32 width, juce::uint32 height)
    {
        juce::MemoryBlock data(24);
        auto* p = static_cast<juce::uint8*>(data.getData());
        const juce::uint8 signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                         0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        std::copy(std::begin(signature), std::end(signature), p);
        for (int i = 0; i < 4; ++i)
        {
            // Both dimensions are big-endian, so 16385 is stored as 00 00 40 01.
            p[16 + i] = (juce::uint8)(width >> (24 - 8 * i));
            p[20 + i] = (juce::uint8)(height >> (24 - 8 * i));
        }
        return data;
    };
    // Side length and area both count: 16384 x 4096 is 67108864 pixels and passes, while 9000 x
    // 9000 is 81000000 and fails although each side is below 16384.
    const std::tuple<juce::uint32, juce::uint32, bool> cases[] = {
        {1, 1, true}, {16384, 4096, true}, {16385, 1, false}, {9000, 9000, false}, {0, 10, false}};
    for (const auto& [w, h, accepted] : cases)
    {
        const auto data = png(w, h);
        EXPECT_EQ(vj::assetdata::hasAcceptableImageSize(data.getData(), data.getSize()), accepted)
            << w << "x" << h;
    }

    // Just a signature and two 16-bit dimensions of 65535, with no image content behind them.
    const juce::uint8 gif[] = {'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff};
    EXPECT_FALSE(vj::assetdata::hasAcceptableImageSize(gif, sizeof(gif)));
    EXPECT_TRUE(vj::assetdata::decodeImage(gif, sizeof(gif)).isNull());
}
