/*
 * Draws widgets through three look-and-feel classes into images and checks single pixels, so
 * positions, colours and alpha are tested without a screen. The slider tests call the drawing
 * methods directly on an image or render a whole slider; the button and highlight tests render the
 * widget with the look-and-feel attached. Two helpers reduce an image to its strongest alpha and
 * to the corner of its opaque area.
 */
#include "vj/gui/HighlightLookAndFeel.h"
#include "vj/gui/MinimalTextButtonLookAndFeel.h"
#include "vj/gui/ThumbSliderLookAndFeel.h"

#include "vj/gui/box/Box.h"
#include "vj/gui/box/WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace vj::testing;

namespace
{
int maxAlpha(const juce::Image& image)
{
    int alpha = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            alpha = juce::jmax(alpha, (int)image.getPixelAt(x, y).getAlpha());
    return alpha;
}

/** Records where the thumb image was drawn: the top-left of its opaque pixels. */
juce::Point<int> opaqueTopLeft(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() == 255)
            {
                // The row scan finds the topmost opaque row, but a rounded shape may reach further
                // left below it. The remaining rows are searched for a smaller x, so the result
                // combines the top of the shape with its left edge and may itself be a transparent
                // pixel.
                int left = x;
                for (int yy = y; yy < image.getHeight(); ++yy)
                    for (int xx = 0; xx < left; ++xx)
                        if (image.getPixelAt(xx, yy).getAlpha() == 255)
                            left = xx;
                return {left, y};
            }
    // No fully opaque pixel was found; a half-transparent image ends here too.
    return {-1, -1};
}
} // namespace

TEST(ThumbSliderLookAndFeel, DrawsOnlyTheThumbCentredOnTheSliderPosition)
{
    auto thumb = vj::ScaledImage::createBlank(20, 12, 2);
    thumb.clear(thumb.getBounds(), juce::Colours::red);
    vj::ThumbSliderLookAndFeel lookAndFeel(thumb, -1, 0.25f);
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // The radius is half the longer side in logical pixels: 20 by 12 gives 10, and 20 by 30 below
    // gives 15.
    EXPECT_EQ(lookAndFeel.getSliderThumbRadius(slider), 10);
    vj::ThumbSliderLookAndFeel tall(vj::ScaledImage::createBlank(20, 30, 1), -1, 0.5f);
    EXPECT_EQ(tall.getSliderThumbRadius(slider), 15);

    juce::Image image(juce::Image::ARGB, 100, 24, true);
    {
        juce::Graphics g(image);
        lookAndFeel.drawLinearSliderBackground(g, 0, 0, 100, 24, 50.4f, 0.0f, 100.0f,
                                               juce::Slider::LinearHorizontal, slider);
        lookAndFeel.drawLinearSliderThumb(g, 0, 0, 100, 24, 50.4f, 0.0f, 100.0f,
                                          juce::Slider::LinearHorizontal, slider);
    }
    // The position 50.4 rounds to 50, less half the width gives x = 40, and (24 - 12) / 2 gives y
    // = 6. The thumb therefore covers x 40 to 59 and y 6 to 17, and x = 60 is empty again.
    EXPECT_EQ(opaqueTopLeft(image), juce::Point<int>(40, 6));
    EXPECT_EQ(image.getPixelAt(59, 17), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(60, 17).getAlpha(), 0);

    juce::Image vertical(juce::Image::ARGB, 40, 100, true);
    {
        juce::Graphics g(vertical);
        lookAndFeel.drawLinearSliderThumb(g, 0, 0, 40, 100, 30.0f, 0.0f, 100.0f, juce::Slider::LinearVertical,
                                          slider);
    }
    // For a vertical slider the axes swap: (40 - 20) / 2 = 10 across, and 30 less half the height
    // of 12 gives 24.
    EXPECT_EQ(opaqueTopLeft(vertical), juce::Point<int>(10, 24));

    slider.setEnabled(false);
    juce::Image faded(juce::Image::ARGB, 100, 24, true);
    {
        juce::Graphics g(faded);
        lookAndFeel.drawLinearSliderThumb(g, 0, 0, 100, 24, 50.0f, 0.0f, 100.0f,
                                          juce::Slider::LinearHorizontal, slider);
    }
    // The disabled alpha of 0.25 times 255 is about 64.
    EXPECT_NEAR(maxAlpha(faded), 64, 1);
}

TEST(ThumbSliderLookAndFeel, AThumbFromTheRealFaderCapIsDrawnOnAFullSlider)
{
    vj::box::Box box(fixtureBoxFile("fader_thumb"));
    vj::ThumbSliderLookAndFeel lookAndFeel(box.getImage("vthumb"), -1, 0.5f);
    juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&lookAndFeel);
    slider.setSize(40, 200);
    slider.setRange(0.0, 1.0);
    slider.setValue(1.0, juce::dontSendNotification);
    const auto top = render(slider, 1.0f);
    slider.setValue(0.0, juce::dontSendNotification);
    const auto bottom = render(slider, 1.0f);
    // A vertical slider has its maximum at the top, so the value 1 must give the smaller y.
    EXPECT_LT(opaqueTopLeft(top).y, opaqueTopLeft(bottom).y);
    EXPECT_EQ(opaqueTopLeft(top).x, (40 - 30) / 2 + 5) << "centred, the cap 5 pixels inside its image";
    slider.setLookAndFeel(nullptr);
}

TEST(MinimalTextButtonLookAndFeel, DrawsBareTextInTheToggleColourAtHalfAlphaWhenDisabled)
{
    vj::MinimalTextButtonLookAndFeel lookAndFeel;
    juce::TextButton button("Bypass");
    button.setLookAndFeel(&lookAndFeel);
    button.setSize(80, 24);
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::blue);
    button.setColour(juce::TextButton::textColourOnId, juce::Colours::red);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::green);

    // Finds the most opaque pixel, which lies inside a letter, where smoothing has not thinned the
    // colour. The first of equal pixels wins, so an opaque background would be found at the top
    // left corner before the text.
    auto strongest = [&]
    {
        const auto image = render(button, 1.0f);
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt(x, y);
        return best;
    };
    EXPECT_EQ(strongest().withAlpha(1.0f), juce::Colours::blue) << "no green background";
    EXPECT_EQ(strongest().getAlpha(), 255);
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(strongest().withAlpha(1.0f), juce::Colours::red);
    button.setEnabled(false);
    EXPECT_NEAR(strongest().getAlpha(), 128, 1);

    const juce::Font big(30.0f);
    // The look-and-feel is given a pointer, so the font must stay alive until setFont(nullptr)
    // brings back the standard font.
    lookAndFeel.setFont(&big);
    EXPECT_FLOAT_EQ(lookAndFeel.getTextButtonFont(button, 24).getHeight(), 30.0f);
    lookAndFeel.setFont(nullptr);
    EXPECT_FLOAT_EQ(lookAndFeel.getTextButtonFont(button, 24).getHeight(),
                    juce::LookAndFeel_V2().getTextButtonFont(button, 24).getHeight());
    button.setLookAndFeel(nullptr);
}

TEST(HighlightLookAndFeel, FramesWriteEnabledWidgetsInRedInsideTheInset)
{
    auto* inner = new juce::LookAndFeel_V2();
    vj::HighlightLookAndFeel lookAndFeel(inner, true, juce::BorderSize<int>(2, 3, 4, 5));
    juce::Label label("l", "");
    label.setLookAndFeel(&lookAndFeel);
    label.setSize(40, 30);

    // A missing property and one set to false must both count as not write-enabled and draw
    // nothing.
    for (const juce::var& property : {juce::var(), juce::var(false)})
    {
        if (property.isVoid())
            label.getProperties().remove("write_enable");
        else
            label.getProperties().set("write_enable", property);
        EXPECT_FALSE(vj::isWriteEnabled(label));
        EXPECT_TRUE(isTransparent(render(label, 1.0f)));
    }
    label.getProperties().set("write_enable", true);
    EXPECT_TRUE(vj::isWriteEnabled(label));
    const auto image = render(label, 1.0f);
    // The inset is top 2, left 3, bottom 4, right 5. In a label of 40 by 30 the frame therefore
    // runs from (3, 2) to (40 - 5 - 1, 30 - 4 - 1) = (34, 25). The pixels just outside it and the
    // interior stay empty.
    EXPECT_EQ(image.getPixelAt(3, 2), juce::Colour(0xffff0000));
    EXPECT_EQ(image.getPixelAt(34, 25), juce::Colour(0xffff0000));
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(35, 25).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(10, 10).getAlpha(), 0);

    juce::Slider slider;
    // Questions unrelated to the frame are passed to the inner look-and-feel, so both give the
    // same radius.
    EXPECT_EQ(lookAndFeel.getSliderThumbRadius(slider), inner->getSliderThumbRadius(slider));
    label.setLookAndFeel(nullptr);
}
