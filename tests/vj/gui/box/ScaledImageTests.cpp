/*
 * Checks images that carry a scale, the number of pixels per logical unit: reading it from file
 * names, measuring, drawing, hit testing, resizing, cropping and saving. Positions and bounds are
 * given in logical units, while the wrapped image keeps its pixel size, so many expectations
 * differ by the scale factor. Only the last test uses the disk.
 */
#include "BoxTestHelpers.h"

#include "vj/gui/box/ScaledImage.h"

#include <gtest/gtest.h>

using vj::ScaledImage;

namespace
{
ScaledImage solid(int width, int height, int scale, juce::Colour colour = juce::Colours::white)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return {image, scale};
}
} // namespace

TEST(ScaledImage, ScaleComesFromTheSuffixBeforeTheExtension)
{
    const std::pair<const char*, int> cases[] = {
        {"knob@2x.png", 2}, {"knob.png", 0},    {"knob@12x.png", 0}, {"2x.png", 2},  {"a@1x.b@3x.png", 3},
        {"knob@0x.png", 0}, {"knob@2X.png", 0}, {"knob@x2.png", 0},  {"knob@2x", 2}, {"", 0}};
    for (const auto& [name, scale] : cases)
        EXPECT_EQ(vj::getScaleFromName(name), scale) << name;
}

TEST(ScaledImage, MeasuresAndDrawsInLogicalUnits)
{
    const auto image = solid(120, 80, 2);
    EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 60, 40));

    // 121 pixels at scale 2 are 60.5 units. The float bounds keep the half and the integer width
    // drops it.
    const auto odd = solid(121, 80, 2);
    EXPECT_FLOAT_EQ(odd.getFloatBounds().getWidth(), 60.5f);
    EXPECT_EQ(odd.getWidth(), 60);

    juce::Image target(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(target);
        image.drawAt(g, 10, 5);
    }
    // The 120 x 80 pixels cover just 60 x 40 in the target, since drawing uses the logical size.
    EXPECT_EQ(vj::findOpaquePixelBounds(target), juce::Rectangle<int>(10, 5, 60, 40));
}

// At scale 2 the logical point (1, 1) covers pixels 2 and 3 in both directions, of which only (3,
// 3) is set. One pixel of alpha 255 is enough for hitTest, whereas isOpaqueAt wants the whole
// block opaque.
TEST(ScaledImage, HitTestNeedsOneFullyOpaquePixelOfTheBlock)
{
    for (const auto& [alpha, hits] : {std::pair<int, bool>{255, true}, {254, false}})
    {
        juce::Image pixels(juce::Image::ARGB, 4, 4, true);
        pixels.setPixelAt(3, 3, juce::Colours::white.withAlpha((juce::uint8)alpha));
        const ScaledImage image(pixels, 2);
        EXPECT_EQ(image.hitTest(1, 1), hits) << alpha;
        EXPECT_FALSE(image.hitTest(0, 0));
        EXPECT_FALSE(image.isOpaqueAt(1, 1));
        EXPECT_FALSE(image.hitTest(2, 2)) << "outside the image";
    }
    EXPECT_TRUE(solid(4, 4, 2).isOpaqueAt(1, 1));
}

TEST(ScaledImage, RescalingHalvesStepByStep)
{
    const auto image = solid(200, 120, 2);
    // The factor applies to pixels and leaves the scale alone: 200 x 0.2 = 40 pixels, or 20 units
    // at scale 2.
    const auto r = image.rescaled(0.2f, juce::Graphics::mediumResamplingQuality);
    EXPECT_EQ(r.getBounds(), juce::Rectangle<int>(0, 0, 20, 12));
    EXPECT_EQ(r.getScale(), 2);

    // Changing the scale does the opposite: the pixels are halved to 100 and the logical size
    // remains the same.
    const auto atOne = image.withScale(1, juce::Graphics::mediumResamplingQuality);
    EXPECT_EQ(atOne.getScale(), 1);
    EXPECT_EQ(atOne.getImage().getWidth(), 100);
    EXPECT_EQ(atOne.getBounds(), image.getBounds());
}

TEST(ScaledImage, FittingKeepsTheAspectInsideTheBorder)
{
    const auto image = solid(40, 20, 1);
    // A border of 5 leaves 20 x 20, so the 40 x 20 picture shrinks to 20 x 10. Adding the border
    // back gives 30 x 20, so the height follows the content and does not fill the 30 allowed.
    const auto fitted =
        image.fittedWithBorder(30, 30, juce::BorderSize<int>(5), juce::Graphics::highResamplingQuality);
    EXPECT_EQ(fitted.getBounds(), juce::Rectangle<int>(0, 0, 30, 20));
    EXPECT_EQ(fitted.getPixelAt(15, 10).getAlpha(), 255) << "inside the border";
    EXPECT_EQ(fitted.getPixelAt(3, 3).getAlpha(), 0) << "on the border";
    EXPECT_EQ(fitted.getPixelAt(27, 17).getAlpha(), 0) << "on the border";

    // Here the result keeps the requested size. The picture already fits, and the 20 spare rows
    // are split into 10 above and 10 below.
    const auto centred =
        image.fittedInto(40, 40, {}, juce::Justification::centred, juce::Graphics::highResamplingQuality);
    EXPECT_EQ(centred.getBounds(), juce::Rectangle<int>(0, 0, 40, 40));
    EXPECT_EQ(vj::findOpaquePixelBounds(centred.getImage()), juce::Rectangle<int>(0, 10, 40, 20))
        << "an unscaled image is copied unchanged";
}

TEST(ScaledImage, CropsToContentOnLogicalPixels)
{
    juce::Image pixels(juce::Image::ARGB, 10, 10, true);
    // The content spans columns 3 to 4 and rows 3 to 5. Snapped outwards to whole units of 2
    // pixels it becomes 2 to 5 both ways, hence 4 x 4; unsnapped it stays 2 x 3.
    pixels.clear({3, 3, 2, 3}, juce::Colours::white);
    ScaledImage snapped(pixels, 2);
    snapped.cropToContent(true, 0.0f);
    EXPECT_EQ(snapped.getImage().getBounds(), juce::Rectangle<int>(0, 0, 4, 4));

    ScaledImage exact(pixels, 2);
    exact.cropToContent(false, 1.0f);
    EXPECT_EQ(exact.getImage().getBounds(), juce::Rectangle<int>(0, 0, 2, 3));

    // With no visible content there is nothing to keep, and the image becomes null instead of
    // retaining its size.
    ScaledImage blank(juce::Image(juce::Image::ARGB, 4, 4, true), 1);
    blank.cropToContent(false, 0.0f);
    EXPECT_TRUE(blank.isNull());
}

TEST(ScaledImage, ScaleSuffixesAndPngFiles)
{
    // A suffix is written only for a scale of one digit other than 0, which matches what
    // getScaleFromName can read back.
    EXPECT_EQ(solid(2, 2, 2).addScaleSuffix("knob"), "knob@2x");
    EXPECT_EQ(solid(2, 2, 0).addScaleSuffix("knob"), "knob");
    EXPECT_EQ(solid(2, 2, 10).addScaleSuffix("knob"), "knob");

    const auto folder = vj::testing::freshFolder("png");
    const auto file = solid(8, 6, 2).saveAsPng(folder, "knob");
    EXPECT_EQ(file.getFileName(), "knob@2x.png");
    const auto loaded = ScaledImage::loadFromFile(file);
    EXPECT_EQ(loaded.getScale(), 2);
    EXPECT_EQ(loaded.getBounds(), juce::Rectangle<int>(0, 0, 4, 3));
    // The plain name has no file of its own, and the "@2x" file beside it is not used in its
    // place.
    EXPECT_TRUE(ScaledImage::loadScaledFile(folder.getChildFile("knob.png")).isNull());

    // A folder that is not empty cannot be removed, whoever runs the test.
    const auto occupied = folder.getChildFile("occupied.png");
    occupied.createDirectory();
    occupied.getChildFile("inside").replaceWithText("x");
    EXPECT_EQ(vj::writePngFile(solid(2, 2, 1).getImage(), occupied).getErrorMessage(),
              "Cannot remove existing file");
    // The missing parent folder is not created; the failure is reported through the returned
    // result.
    EXPECT_EQ(
        vj::writePngFile(solid(2, 2, 1).getImage(), folder.getChildFile("absent/x.png")).getErrorMessage(),
        "Cannot create output stream");
}
