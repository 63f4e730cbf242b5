#pragma once

#include "vj/gui/box/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj::testing
{

/** The asset folder of this build: the registered boxes under assets_box/ and the boxes of
    the other widget shapes under widget_fixtures/. */
inline juce::File builtAssetFolder()
{
    return juce::File(VANTOR_TEST_ASSET_DIR);
}

/** The one registered box file in a folder of the built boxes ("" for the top level). */
inline juce::File builtBoxFile(const juce::String& folder)
{
    const auto dir = builtAssetFolder().getChildFile("assets_box").getChildFile(folder);
    const auto files = dir.findChildFiles(juce::File::findFiles, false, "*.box");
    return files.size() == 1 ? files.getReference(0) : juce::File();
}

inline juce::File fixtureBoxFile(const juce::String& name)
{
    return builtAssetFolder().getChildFile("widget_fixtures").getChildFile(name + ".box");
}

/** The component painted at 2x, so that 2x bitmaps land pixel for pixel. */
inline juce::Image render(juce::Component& component, float scale = 2.0f)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale)
        .convertedToFormat(juce::Image::ARGB);
}

/** The largest difference of any channel between two images of the same size, at the
    given opacity of the expected image; 256 when the sizes differ. */
inline int maxDifference(const juce::Image& actual, const juce::Image& expected, float opacity = 1.0f)
{
    if (actual.getBounds() != expected.getBounds() || actual.isNull())
        return 256;
    int worst = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt(x, y);
            const auto e = expected.getPixelAt(x, y);
            const float ea = e.getFloatAlpha() * opacity;
            const int diffs[] = {std::abs(a.getAlpha() - juce::roundToInt(ea * 255.0f)),
                                 std::abs(juce::roundToInt(a.getFloatRed() * a.getFloatAlpha() * 255.0f) -
                                          juce::roundToInt(e.getFloatRed() * ea * 255.0f)),
                                 std::abs(juce::roundToInt(a.getFloatGreen() * a.getFloatAlpha() * 255.0f) -
                                          juce::roundToInt(e.getFloatGreen() * ea * 255.0f)),
                                 std::abs(juce::roundToInt(a.getFloatBlue() * a.getFloatAlpha() * 255.0f) -
                                          juce::roundToInt(e.getFloatBlue() * ea * 255.0f))};
            for (int d : diffs)
                worst = juce::jmax(worst, d);
        }
    return worst;
}

/** True when the rendering shows exactly this image (within rounding) at the opacity. */
inline bool shows(const juce::Image& rendering, const vj::ScaledImage& image, float opacity = 1.0f)
{
    return !image.isNull() && maxDifference(rendering, image.getImage(), opacity) <= 2;
}

inline bool isTransparent(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

/** A point of the image's logical area where its mask is or is not fully opaque. */
inline juce::Point<int> findMaskPoint(const vj::ScaledImage& mask, bool opaque)
{
    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
            if (mask.hitTest(x, y) == opaque)
                return {x, y};
    return {-1, -1};
}

} // namespace vj::testing
