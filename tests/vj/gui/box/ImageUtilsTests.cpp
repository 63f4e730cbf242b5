/*
 * Checks the colour, image, path and rounding helpers against values worked out by hand, along
 * with the two types that map logical coordinates to device pixels. The tests share no state and
 * can run in any order. Only the folder conversion touches the disk, and its expectations are
 * computed from the listing order found at run time.
 */
#include "BoxTestHelpers.h"

#include "vj/gui/box/ImageUtils.h"
#include "vj/gui/box/ScaledImage.h"

#include <gtest/gtest.h>

// White and black have no room for a hue and stay as they are, while mid grey, with a lightness of
// about one half, becomes the pure tint. A fully transparent pixel passes through tintColour
// unchanged.
TEST(ImageUtils, TintKeepsShadingAndTakesTheHue)
{
    const juce::Colour red(0xffff0000);
    struct Case
    {
        juce::Colour pixel, expected;
    };
    const Case cases[] = {{juce::Colours::white, juce::Colours::white},
                          {juce::Colours::black, juce::Colours::black},
                          {juce::Colour(0xff808080), red},
                          {juce::Colour(0x00123456), juce::Colour(0x00123456)}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(vj::tintColour(c.pixel, red).getARGB(), c.expected.getARGB()) << c.pixel.toString();

        juce::Image image(juce::Image::ARGB, 1, 1, true);
        image.setPixelAt(0, 0, c.pixel);
        vj::tintImage(image, red);
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), c.expected.getAlpha());
        // ARGB images store premultiplied colours, so the colour of a fully transparent pixel is
        // lost on writing and only its alpha can be compared.
        if (c.pixel.getAlpha() == 255)
        {
            EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), c.expected.getARGB()) << c.pixel.toString();
        }
    }

    juce::Image image(juce::Image::ARGB, 2, 2, true);
    image.clear(image.getBounds(), juce::Colours::white);
    vj::tintImage(image, juce::Colours::transparentBlack);
    EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0) << "a transparent tint clears the image";
}

TEST(ImageUtils, ColourConversions)
{
    // A third argument of 0 gives full red and not black, so it does not act as a lightness
    // counted up from black.
    EXPECT_EQ(vj::colourFromHSLDegrees(0.0f, 100.0f, 0.0f, 255).getARGB(), 0xffff0000u);
    // With saturation 1 and lightness 0.5 the value is 0.5 + 1 x 0.5 = 1, and the HSV saturation
    // is 2 x (1 - 0.5 / 1) = 1. The second conversion takes the same pair back.
    const auto [s, v] = vj::hslToHsv(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    const auto [hs, l] = vj::hsvToHsl(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(hs, 1.0f);
    EXPECT_FLOAT_EQ(l, 0.5f);
}

TEST(ImageUtils, ResizingAndGridCells)
{
    // 10 x 0.25 is 2.5, which is rounded up to 3 instead of being cut to 2.
    EXPECT_EQ(vj::rescaleImage(juce::Image(juce::Image::ARGB, 10, 10, true), 0.25f).getBounds(),
              juce::Rectangle<int>(0, 0, 3, 3));

    juce::Image image(juce::Image::ARGB, 100, 60, true);
    image.clear({25, 40, 25, 20}, juce::Colours::white);
    // The row comes before the column, and the row count before the column count. Row 2 of 3 and
    // column 1 of 4 in a 100 x 60 image start at (25, 40) and measure 25 x 20, exactly the white
    // area.
    const auto cell = vj::getGridCell(image, 2, 1, 3, 4);
    EXPECT_EQ(cell.getBounds(), juce::Rectangle<int>(0, 0, 25, 20));
    EXPECT_EQ(vj::findOpaquePixelBounds(cell), cell.getBounds()) << "the cell is the area at (25, 40)";
}

TEST(ImageUtils, PartlyRoundedRectangles)
{
    const juce::Rectangle<float> area(10.0f, 20.0f, 40.0f, 30.0f);
    juce::Path square;
    vj::addPartlyRoundedRectangle(square, area, 8.0f, false, false, false, false);
    // This point lies 0.2 inside the corner, so it is covered only if the corner is really square.
    EXPECT_TRUE(square.contains(10.2f, 20.2f));
    EXPECT_EQ(square.getBounds(), area);

    juce::Path rounded, reference;
    vj::addPartlyRoundedRectangle(rounded, area, 8.0f, true, true, true, true);
    reference.addRoundedRectangle(area, 8.0f);
    // With a radius of 8 the first corner's circle is centred at (18, 28). The point (11, 21) is
    // about 9.9 away and so outside, while (14, 24) is about 5.7 away and inside. The other points
    // probe the remaining corners, the middle and the left edge.
    for (const auto& p : {juce::Point<float>(11.0f, 21.0f),
                          {49.0f, 21.0f},
                          {49.0f, 49.0f},
                          {11.0f, 49.0f},
                          {14.0f, 24.0f},
                          {30.0f, 35.0f},
                          {10.5f, 35.0f}})
        EXPECT_EQ(rounded.contains(p), reference.contains(p)) << p.toString();
}

TEST(ImageUtils, HalvingAFolderStopsAtTheFirstNameWithoutTheDoubleMark)
{
    const auto source = vj::testing::freshFolder("halfsrc");
    const auto destination = vj::testing::freshFolder("halfdst");
    // Odd sizes show the rounding: 101 x 51 halves to 50.5 x 25.5 and is saved as 51 x 26.
    vj::testing::writeFile(source.getChildFile("a@2x.png"), vj::testing::pngData(101, 51));
    vj::testing::writeFile(source.getChildFile("b.png"), vj::testing::pngData(8, 8));
    vj::testing::writeFile(source.getChildFile("c@2x.png"), vj::testing::pngData(8, 8));

    // The walk follows the listing order of the file system; find where "b.png" lands in it.
    juce::StringArray listing;
    for (const auto& entry : juce::RangedDirectoryIterator(source, false, "*.png", juce::File::findFiles))
        listing.add(entry.getFile().getFileName());
    vj::makeHalfSizeFolder(source, "*.png", destination);

    const int stop = listing.indexOf("b.png");
    for (int i = 0; i < listing.size(); ++i)
    {
        // Files listed before "b.png" must have been converted. That file itself and everything
        // after it must be absent from the destination, even names that carry the mark.
        const auto converted = destination.getChildFile(listing[i].replace("@2x", "@1x"));
        EXPECT_EQ(converted.existsAsFile(), i < stop) << listing[i];
    }
    // The size can be checked only when the listing reached this file before the walk stopped.
    if (listing.indexOf("a@2x.png") < stop)
    {
        EXPECT_EQ(juce::ImageFileFormat::loadFrom(destination.getChildFile("a@1x.png")).getBounds(),
                  juce::Rectangle<int>(0, 0, 51, 26));
    }
}

// Down means towards zero and up means away from it, so with a step of 4 the value -5 gives -4 and
// -8. Exact multiples, zero included, stay put in both directions.
TEST(ImageUtils, RoundingToMultiples)
{
    struct Case
    {
        int a, b, down, up;
    };
    const Case cases[] = {{-5, 4, -4, -8}, {5, 4, 4, 8}, {8, 4, 8, 8}, {0, 4, 0, 0}, {-8, 4, -8, -8}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(vj::roundDownToMultiple(c.a, c.b), c.down) << c.a << " " << c.b;
        EXPECT_EQ(vj::roundUpToMultiple(c.a, c.b), c.up) << c.a << " " << c.b;
    }
}

TEST(ImageUtils, PixelGridScalerSnapsDeviceRectanglesToTheStep)
{
    vj::PixelGridScaler scaler;
    scaler.setDisplayScale(1.5f);
    scaler.setStep(1);
    // Scaled by 1.5, the edges 1 and 11 fall on 1.5 and 16.5 and are placed at 2 and 18. The far
    // edge thus moves further than plain rounding to 17 would take it.
    const auto r = scaler.getDeviceRectangle({1, 1, 10, 10});
    EXPECT_EQ(r, juce::Rectangle<int>::leftTopRightBottom(2, 2, 18, 18));
    const vj::ScaleFactor factor{1.25f, 2};
    // 7 x 1.25 is 8.75, and the flag decides whether this ends up at 8 or at 9.
    EXPECT_EQ(factor.scale(7, true), 8);
    EXPECT_EQ(factor.scale(7, false), 9);
}
