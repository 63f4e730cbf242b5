/*
 * Tests two components that show one frame of a set: one holds images, the other JUCE drawables it
 * may own or borrow. Drawing is checked by rendering and sampling pixels inside and beside the
 * frame's expected place. Ownership is checked through CountedDrawable, whose live count must rise
 * and fall exactly as drawables are handed over, replaced or dropped with the sprite.
 */
#include "vj/gui/DrawableSpriteComponent.h"
#include "vj/gui/SpriteComponent.h"

#include "vj/gui/box/WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace vj::testing;

namespace
{
vj::ScaledImage solid(int width, int height, juce::Colour colour)
{
    auto image = vj::ScaledImage::createBlank(width, height, 2);
    image.clear(image.getBounds(), colour);
    return image;
}

/** A drawable that counts how many of its kind are alive. */
struct CountedDrawable : juce::DrawableRectangle
{
    CountedDrawable() { ++alive; }
    ~CountedDrawable() override { --alive; }
    // Shared by the tests below, which expect it to start at 0, so each must destroy whatever it
    // creates.
    static inline int alive = 0;
};
} // namespace

TEST(SpriteComponent, DrawsItsCurrentFrameAtItsPositionAndFadesWhenDisabled)
{
    // Frame 1 is left unset on purpose; the end of the test shows it.
    vj::SpriteFrames frames(3);
    frames.setFrame(0, {solid(4, 4, juce::Colours::red), {0, 0}});
    frames.setFrame(2, {solid(4, 4, juce::Colours::blue), {6, 2}});
    vj::SpriteComponent sprite("led", frames);
    sprite.setSize(10, 6);
    EXPECT_EQ(sprite.getFrame(), 0);
    EXPECT_EQ(sprite.getNumFrames(), 3);

    sprite.setFrame(2);
    // Rendered at two pixels per unit, pixel (14, 6) is the point (7, 3), inside the blue square
    // that starts at (6, 2). Pixel (2, 2) is the point (1, 1), where frame 0 would show red.
    auto image = render(sprite);
    EXPECT_EQ(image.getPixelAt(14, 6), juce::Colours::blue);
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0);

    juce::Component parent;
    parent.addAndMakeVisible(sprite);
    parent.setEnabled(false);
    image = render(sprite);
    EXPECT_NEAR(image.getPixelAt(14, 6).getAlpha(), 128, 1) << "a disabled parent disables the sprite";

    sprite.setFrame(1);
    EXPECT_TRUE(isTransparent(render(sprite))) << "an empty frame draws nothing";
}

TEST(DrawableSpriteComponent, DrawsTheCurrentDrawableAtItsPositionWithItsOpacity)
{
    vj::DrawableSpriteComponent sprite("needle", 3, 1);
    sprite.setSize(20, 20);
    EXPECT_EQ(sprite.getFrame(), 1);
    juce::Image red(juce::Image::ARGB, 4, 4, true);
    red.clear(red.getBounds(), juce::Colours::red);
    sprite.setFrameImage(1, red, {10.0f, 5.0f}, 0.5f);
    // The sprite has three frames, so index 7 does not exist and the call must change nothing.
    sprite.setFrameImage(7, red, {0.0f, 0.0f}, 1.0f);

    const auto image = render(sprite, 1.0f);
    EXPECT_NEAR(image.getPixelAt(11, 6).getAlpha(), 128, 1);
    EXPECT_EQ(image.getPixelAt(9, 6).getAlpha(), 0);
    EXPECT_EQ(sprite.getFrameBounds(1), juce::Rectangle<float>(10.0f, 5.0f, 4.0f, 4.0f));
    EXPECT_EQ(sprite.getFrameBounds(0), juce::Rectangle<float>());
    EXPECT_EQ(sprite.getFramePosition(1), juce::Point<float>(10.0f, 5.0f));
    EXPECT_EQ(sprite.getFramePosition(9), juce::Point<float>());
}

TEST(DrawableSpriteComponent, TheBoundsOfAllFramesJoinTheNonEmptyOnes)
{
    vj::DrawableSpriteComponent sprite("s", 3, 0);
    EXPECT_TRUE(sprite.getAllFramesBounds().isEmpty());
    juce::Image image(juce::Image::ARGB, 4, 2, true);
    sprite.setFrameImage(0, image, {1.0f, 1.0f}, 1.0f);
    sprite.setFrameImage(2, image, {10.0f, 5.0f}, 1.0f);
    // The frames span 1 to 5 by 1 to 3 and 10 to 14 by 5 to 7, so together they reach from (1, 1)
    // to (14, 7), which is 13 x 6. Had the empty frame 1 been counted, the box would start at the
    // origin.
    EXPECT_EQ(sprite.getAllFramesBounds(), juce::Rectangle<float>(1.0f, 1.0f, 13.0f, 6.0f));
}

TEST(DrawableSpriteComponent, OwnedDrawablesAreDeletedWhenReplacedAndBorrowedOnesStayAlive)
{
    // Lives outside the block so that it outlasts the sprite, which must not delete it.
    CountedDrawable borrowed;
    {
        vj::DrawableSpriteComponent sprite("s", 2, 0);
        sprite.setFrameDrawable(0, new CountedDrawable, true, {}, 1.0f);
        EXPECT_EQ(CountedDrawable::alive, 2);
        sprite.setFrameDrawable(0, &borrowed, false, {}, 1.0f);
        EXPECT_EQ(CountedDrawable::alive, 1) << "the owned one is gone";
        sprite.setFrameDrawable(1, new CountedDrawable, true, {}, 1.0f);
        sprite.setFrameDrawable(0, nullptr, false, {}, 1.0f);
        // Frame 5 does not exist, yet ownership was handed over, so the sprite has to delete the
        // drawable at once.
        sprite.setFrameDrawable(5, new CountedDrawable, true, {}, 1.0f);
        EXPECT_EQ(CountedDrawable::alive, 2) << "a drawable handed over for a missing frame is not leaked";
    }
    EXPECT_EQ(CountedDrawable::alive, 1);
}

TEST(DrawableSpriteComponent, SettingTheDrawableAFrameAlreadyHoldsKeepsItAlive)
{
    CountedDrawable borrowed;
    {
        vj::DrawableSpriteComponent sprite("s", 1, 0);
        sprite.setSize(20, 20);
        auto* owned = new CountedDrawable;
        sprite.setFrameDrawable(0, owned, true, {}, 1.0f);
        // Passing the pointer the frame already holds updates only position and opacity. Deleting
        // the old drawable before storing the new one would leave the frame with a dangling
        // pointer.
        sprite.setFrameDrawable(0, owned, true, {1.0f, 2.0f}, 0.5f);
        EXPECT_EQ(CountedDrawable::alive, 2);
        sprite.setFrameDrawable(0, owned, false, {}, 1.0f);
        EXPECT_EQ(CountedDrawable::alive, 2) << "the frame goes on owning what it owned";
        EXPECT_EQ(sprite.getFramePosition(0), juce::Point<float>());
        render(sprite);

        // A different drawable does replace the owned one, which is deleted here; the raw pointer
        // must not be used after this.
        sprite.setFrameDrawable(0, &borrowed, false, {}, 1.0f);
        EXPECT_EQ(CountedDrawable::alive, 1);
        sprite.setFrameDrawable(0, &borrowed, false, {}, 1.0f);
        EXPECT_EQ(CountedDrawable::alive, 1);
    }
    EXPECT_EQ(CountedDrawable::alive, 1) << "the borrowed one outlives the sprite";
}
