/*
 * Tests look-and-feels that draw buttons and sliders from sets of image frames. Each frame gets
 * its own solid colour, so rendering a widget and reading its centre pixel tells which frame was
 * chosen and at what opacity. shownFrame() does that reading, and expectButtonStates() runs it
 * over a table of button states. The button and slider classes are compared with
 * SpriteLookAndFeel, which picks frames differently in some cases. Other tests cover hit areas,
 * geometry queries and the factories that build look-and-feels from repository images.
 */
#include "vj/gui/SpriteButtonLaF.h"
#include "vj/gui/SpriteLookAndFeel.h"
#include "vj/gui/SpriteSliderLaF.h"

#include "vj/gui/box/Box.h"
#include "vj/gui/box/StuffRepository.h"

#include "vj/gui/box/WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace vj::testing;

namespace
{
// The position in this array is the frame number, so the colours must stay distinct. Sets with
// more than eight frames wrap round, and their expected numbers are taken modulo 8.
const juce::Colour frameColours[] = {juce::Colours::red,   juce::Colours::green,  juce::Colours::blue,
                                     juce::Colours::cyan,  juce::Colours::yellow, juce::Colours::magenta,
                                     juce::Colours::white, juce::Colours::orange};

vj::ScaledImage solid(juce::Colour colour, int size = 8)
{
    auto image = vj::ScaledImage::createBlank(size, size, 2);
    image.clear(image.getBounds(), colour);
    return image;
}

/** The index of the frame colour a rendering shows at its centre, and that pixel's alpha. */
std::pair<int, int> shownFrame(juce::Component& widget)
{
    // The rendering has two pixels per unit, so the widget's width and height, used as pixel
    // coordinates, hit its centre. For an 8 x 8 widget that is pixel (8, 8) of 16 x 16.
    const auto pixel = render(widget).getPixelAt(widget.getWidth(), widget.getHeight());
    if (pixel.getAlpha() == 0)
        return {-1, 0};
    // A faded pixel is matched in two ways: by its channels as they are, and by its channels
    // divided by alpha. A red of 128 at alpha 128, for instance, gives 128 x 255 / 128 = 255. The
    // result -1 means nothing was painted, -2 a colour outside the table.
    for (int i = 0; i < 8; ++i)
        if (pixel.withAlpha((juce::uint8)255).getARGB() == frameColours[i].getARGB() ||
            juce::Colour(pixel.getRed() * 255 / pixel.getAlpha(), pixel.getGreen() * 255 / pixel.getAlpha(),
                         pixel.getBlue() * 255 / pixel.getAlpha())
                    .getARGB() == frameColours[i].getARGB())
            return {i, pixel.getAlpha()};
    return {-2, pixel.getAlpha()};
}

// One row of the table: the button state to set up, then the frame and the alpha it must show.
struct StateCase
{
    bool on, enabled, highlighted, down;
    int frame;
    int alpha;
};

void expectButtonStates(juce::LookAndFeel& lookAndFeel, std::initializer_list<StateCase> cases)
{
    juce::TextButton button;
    button.setLookAndFeel(&lookAndFeel);
    button.setSize(8, 8);
    for (const auto& c : cases)
    {
        button.setToggleState(c.on, juce::dontSendNotification);
        button.setEnabled(c.enabled);
        // Pressed wins over mouse-over when a row sets both. The state is set after setEnabled(),
        // because JUCE works out a button's state again when its enablement changes.
        button.setState(c.down          ? juce::Button::buttonDown
                        : c.highlighted ? juce::Button::buttonOver
                                        : juce::Button::buttonNormal);
        const auto [frame, alpha] = shownFrame(button);
        EXPECT_EQ(frame, c.frame) << "on " << c.on << " enabled " << c.enabled << " over " << c.highlighted
                                  << " down " << c.down;
        EXPECT_NEAR(alpha, c.alpha, 1);
    }
    button.setLookAndFeel(nullptr);
}
} // namespace

TEST(SpriteButtonLaF, MissingStateFramesFallBackAndDisabledButtonsAreDrawnAtHalfOpacity)
{
    // Frames 0 to 3 serve the off state and 4 upwards the on state, with mouse-over one and
    // pressed two above the base. Only the bases exist here, so each state falls back to 0 or 4.
    // The last two rows are disabled and expect half of 255.
    vj::SpriteButtonLaF onlyBase;
    onlyBase.setFrame(0, solid(frameColours[0]), {});
    onlyBase.setFrame(4, solid(frameColours[4]), {});
    expectButtonStates(onlyBase, {{false, true, true, false, 0, 255},
                                  {false, true, true, true, 0, 255},
                                  {true, true, false, true, 4, 255},
                                  {true, false, false, false, 4, 128},
                                  {false, false, true, true, 0, 128}});

    vj::SpriteButtonLaF withOver;
    for (int i : {0, 1, 4, 5})
        withOver.setFrame(i, solid(frameColours[i]), {});
    vj::SpriteFrames set(8);
    for (int i : {0, 1, 4, 5})
        set.setFrame(i, solid(frameColours[i]));
    vj::SpriteLookAndFeel standAlone(set);
    // Pressed falls back to mouse-over in the button look-and-feel, to the base frame in the other.
    expectButtonStates(withOver, {{false, true, false, true, 1, 255}, {true, true, true, false, 5, 255}});
    expectButtonStates(standAlone, {{false, true, false, true, 0, 255},
                                    {true, true, true, false, 5, 255},
                                    {true, false, false, false, 4, 128}});
}

TEST(SpriteSliderLaF, SlidersMapTheirPositionOntoTheFrames)
{
    vj::SpriteSliderLaF sliderLaF(10);
    vj::SpriteFrames set(10);
    for (int i = 0; i < 10; ++i)
    {
        sliderLaF.setFrame(i, solid(frameColours[i % 8]), {});
        set.setFrame(i, solid(frameColours[i % 8]));
    }
    vj::SpriteLookAndFeel standAlone(set);

    // The two classes round differently over ten frames. The bucket frame is the value times 10,
    // rounded down and held at 9; the nearest frame is the value times 9, rounded. So 0.94 gives
    // 9.4, frame 9, against 8.46, frame 8, and 0.08 gives frame 0 against frame 1.
    const struct
    {
        double value;
        int bucketFrame, nearestFrame;
    } cases[] = {{0.08, 0, 1}, {1.0, 9, 9}, {0.0, 0, 0}, {0.55, 5, 5}, {0.94, 9, 8}};
    // JUCE draws linear and rotary sliders through separate look-and-feel methods, so both need
    // the same mapping.
    for (auto style : {juce::Slider::LinearHorizontal, juce::Slider::RotaryHorizontalVerticalDrag})
    {
        juce::Slider slider(style, juce::Slider::NoTextBox);
        slider.setRange(0.0, 1.0);
        slider.setSize(8, 8);
        for (const auto& c : cases)
        {
            slider.setValue(c.value, juce::dontSendNotification);
            slider.setLookAndFeel(&sliderLaF);
            EXPECT_EQ(shownFrame(slider).first, c.bucketFrame % 8) << c.value;
            slider.setLookAndFeel(&standAlone);
            EXPECT_EQ(shownFrame(slider).first, c.nearestFrame % 8) << c.value;
        }
        slider.setEnabled(false);
        EXPECT_NEAR(shownFrame(slider).second, 128, 1);
        slider.setLookAndFeel(nullptr);
    }
}

TEST(SpriteSliderLaF, ASingleFrameSetAlwaysDrawsItsFrameFromTheRealKnob)
{
    vj::box::Box box(fixtureBoxFile("knob_61"));
    vj::SpriteSliderLaF knobLaF(61);
    for (int i = 0; i < box.getNumFrames(); ++i)
        knobLaF.setFrame(i, box.getFrame(i), {});
    vj::SpriteFrames single(1);
    single.setFrame(0, box.getFrame(17));
    vj::SpriteLookAndFeel singleLaF(single);

    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    slider.setSize(48, 48);
    slider.setValue(0.5, juce::dontSendNotification);
    slider.setLookAndFeel(&knobLaF);
    // With 61 frames the middle value gives 0.5 x 61 = 30.5, rounded down to frame 30.
    EXPECT_TRUE(shows(render(slider), box.getFrame(30)));
    slider.setLookAndFeel(&singleLaF);
    // A set of one frame has nothing to choose from, so both ends and the middle of the range must
    // show it.
    for (double value : {0.0, 0.5, 1.0})
    {
        slider.setValue(value, juce::dontSendNotification);
        EXPECT_TRUE(shows(render(slider), box.getFrame(17)));
    }
    slider.setLookAndFeel(nullptr);
}

TEST(SpriteLookAndFeel, TakesItsHitAreaFromTheFrameSet)
{
    vj::SpriteFrames rectangle(1), circle(1), other(1);
    rectangle.hitShape = 0;
    rectangle.hitRectangle = {5, 5, 10, 10};
    circle.hitShape = 1;
    circle.hitEllipse = {0.0f, 0.0f, 20.0f, 20.0f};
    other.hitShape = 7;
    // Both base classes have a hitTest(), so the calls below name SettableHitArea to get the one
    // under test.
    struct HitWidget : juce::Component, vj::SettableHitArea
    {
    } widget;
    widget.setSize(40, 40);
    // The rectangle covers 5 to 14, so x = 15 is the first miss on its right. The circle has its
    // centre at (10, 10) and radius 10: (10, 0) lies on the rim, while (18, 18) is about 11.3
    // away, inside the bounding box but outside the circle.
    const struct
    {
        vj::SpriteFrames& frames;
        juce::Point<int> hit, miss;
    } cases[] = {{rectangle, {5, 5}, {15, 5}}, {circle, {10, 0}, {18, 18}}};
    for (const auto& c : cases)
    {
        vj::SpriteLookAndFeel lookAndFeel(c.frames);
        widget.setLookAndFeel(&lookAndFeel);
        EXPECT_TRUE(widget.SettableHitArea::hitTest(c.hit.x, c.hit.y));
        EXPECT_FALSE(widget.SettableHitArea::hitTest(c.miss.x, c.miss.y));
        // The widget outlives this round's look-and-feel, so it has to let go of it before the
        // round ends.
        widget.setLookAndFeel(nullptr);
    }
    // Shape 7 is neither the rectangle nor the ellipse, and the hit mode then stays at asking the
    // look-and-feel.
    vj::SpriteLookAndFeel everywhere(other);
    EXPECT_EQ(everywhere.getHitMode(), vj::SettableHitArea::askLookAndFeel);
}

TEST(SpriteLaF, GeometryQueriesAndPlacementFollowTheSpriteOrTheComponent)
{
    vj::SpriteButtonLaF sprite;
    sprite.setFrame(0, solid(juce::Colours::red, 10), {2, 3});
    sprite.setFrame(4, solid(juce::Colours::red, 4), {20, 1});
    sprite.setFrame(2, vj::ScaledImage(), {50, 50});
    sprite.setPivot({12, 7});
    sprite.setRadius(6.5f);
    sprite.setArea({1, 2, 3, 4});
    // The two real images span 2 to 12 by 3 to 13 and 20 to 24 by 1 to 5, which join to 22 x 12
    // from (2, 1). Frame 2 has a position but a null image, so it must not stretch the bounds to
    // 50.
    EXPECT_EQ(sprite.getFramesBounds(), juce::Rectangle<int>(2, 1, 22, 12));

    juce::Component plain;
    // Without a sprite look-and-feel the component's own size answers: the centre of 101 x 50 is
    // (50, 25) in whole numbers, and the radius is half the shorter side.
    plain.setSize(101, 50);
    EXPECT_EQ(vj::getSpritePivot(plain), juce::Point<int>(50, 25));
    EXPECT_FLOAT_EQ(vj::getSpriteRadius(plain), 25.0f);
    EXPECT_EQ(vj::getSpriteArea(plain), plain.getLocalBounds());
    EXPECT_EQ(vj::getSpriteBounds(plain), plain.getLocalBounds());
    juce::LookAndFeel_V2 other;
    EXPECT_EQ(vj::getSpritePivot(other), juce::Point<int>());
    EXPECT_FLOAT_EQ(vj::getSpriteRadius(other), 0.0f);
    EXPECT_TRUE(vj::getSpriteArea(other).isEmpty());
    EXPECT_TRUE(vj::getSpriteBounds(other).isEmpty());

    plain.setLookAndFeel(&sprite);
    EXPECT_EQ(vj::getSpritePivot(plain), juce::Point<int>(12, 7));
    EXPECT_FLOAT_EQ(vj::getSpriteRadius(plain), 6.5f);
    EXPECT_EQ(vj::getSpriteArea(plain), juce::Rectangle<int>(1, 2, 3, 4));
    // The pivot (12, 7) lands on (100, 100), so the component starts at (88, 93). Its size runs
    // from its own origin to the far edges of the frames, 2 + 22 = 24 and 1 + 12 = 13, so the
    // frames keep their offsets.
    vj::placeSpriteAt(plain, {100, 100});
    EXPECT_EQ(plain.getBounds(), juce::Rectangle<int>(88, 93, 24, 13));
    plain.setLookAndFeel(nullptr);
}

TEST(SpriteButtonLaF, FactoriesBuildSwitchesAndPushButtonsFromRepositoryImages)
{
    vj::StuffRepository repository;
    repository.addImage("/images/sw/on", solid(frameColours[4]));
    repository.addImage("/images/sw/mid", solid(frameColours[2]));
    repository.addImage("/images/push/released", solid(frameColours[0]));

    EXPECT_EQ(vj::createSpriteSwitchLaF(repository, "sw", 5), nullptr);
    EXPECT_EQ(vj::createSpriteSwitchLaF(repository, "sw", 0), nullptr) << "neither up nor down";
    // The trailing slash makes no difference to the lookup. Frame 0 stays empty, while the one
    // middle image fills the pressed frame of both the off and the on state.
    const auto onOff = vj::createSpriteSwitchLaF(repository, "sw/", 4);
    ASSERT_NE(onOff, nullptr);
    EXPECT_TRUE(onOff->getFrame(0).image.isNull());
    // JUCE images compare equal when they share pixel data, so the frames must refer to the
    // repository's images and not to copies.
    EXPECT_EQ(onOff->getFrame(4).image.getImage(), repository.getImage("sw/on").getImage());
    EXPECT_EQ(onOff->getFrame(2).image.getImage(), repository.getImage("sw/mid").getImage());
    EXPECT_EQ(onOff->getFrame(6).image.getImage(), repository.getImage("sw/mid").getImage());

    EXPECT_EQ(vj::createSpritePushButtonLaF(repository, "push"), nullptr) << "pressed is missing";
    repository.addImage("/images/push/pressed", solid(frameColours[2]));
    const auto push = vj::createSpritePushButtonLaF(repository, "push");
    ASSERT_NE(push, nullptr);
    expectButtonStates(*push, {{false, true, false, false, 0, 255}, {false, true, false, true, 2, 255}});
}
