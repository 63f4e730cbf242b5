/*
 * Renders JUCE sliders, buttons and sprites through the box look-and-feels and compares the pixels
 * with the images of the box they draw from. A test opens a Box, builds a look-and-feel on it,
 * attaches that to a widget and then sets a value or state before rendering. The box's hit-test
 * mask is the other shared input: it gives widgets their size, hit area and bounds. Look-and-feels
 * must be detached from a widget before they are destroyed, which the wrapper destructors or
 * explicit resets take care of.
 */
#include "vj/gui/box/ButtonLaF.h"
#include "vj/gui/box/FaderLaF.h"
#include "vj/gui/box/FaderThumbLaF.h"
#include "vj/gui/box/KnobLaF.h"
#include "vj/gui/box/SpriteComponent.h"
#include "vj/gui/box/SwitchLaF.h"
#include "vj/gui/box/WithBoxHitTest.h"

#include "vj/gui/box/BoxTestHelpers.h"
#include "vj/gui/box/WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace vj::testing;
using vj::box::Box;

namespace
{
/** The image key of a frame as the generator names it. */
juce::String frameKey(int index)
{
    // Pads to three digits, so frame 7 becomes "007".
    return juce::String(index).paddedLeft('0', 3);
}

/** A slider of the frames' size drawn by the look-and-feel, at a value in 0..1. */
struct Knob
{
    Knob(juce::LookAndFeel& lookAndFeel, Box& box, juce::Slider::SliderStyle style)
    {
        slider.setSliderStyle(style);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange(0.0, 1.0);
        slider.setLookAndFeel(&lookAndFeel);
        // Frame 0 stands for the size of the whole sequence, so the box needs at least one frame
        // for the slider to get a usable size.
        const auto size = box.getFrame(0).getBounds();
        slider.setSize(size.getWidth(), size.getHeight());
    }
    // JUCE expects that no component still uses a look-and-feel when it is destroyed, so the
    // slider lets go of it here.
    ~Knob() { slider.setLookAndFeel(nullptr); }

    vj::box::WithBoxHitTest<juce::Slider> slider;
};

// A text button sized by the box's hit-test image and drawn by the look-and-feel. renderIn forces
// the button state directly, so hover and press can be rendered without mouse events; the
// look-and-feel must outlive the wrapper or be detached earlier.
struct Button
{
    Button(juce::LookAndFeel& lookAndFeel, Box& box)
    {
        button.setLookAndFeel(&lookAndFeel);
        const auto size = box.getHitTestImage().getBounds();
        button.setSize(size.getWidth(), size.getHeight());
    }
    ~Button() { button.setLookAndFeel(nullptr); }

    juce::Image renderIn(juce::Button::ButtonState state)
    {
        button.setState(state);
        return render(button);
    }

    vj::box::WithBoxHitTest<juce::TextButton> button;
};
} // namespace

TEST(BoxLookAndFeels, KnobsAndFadersDrawTheFrameNearestToTheirPosition)
{
    Box box(fixtureBoxFile("knob_61"));
    ASSERT_EQ(box.getNumFrames(), 61);
    vj::box::KnobLaF knobLaF(box, vj::box::KnobLaF::Options().withoutPreloadFrames());
    vj::box::FaderLaF faderLaF(box, vj::box::FaderLaF::Options());
    Knob knob(knobLaF, box, juce::Slider::RotaryHorizontalVerticalDrag);
    Knob fader(faderLaF, box, juce::Slider::LinearVertical);

    // With 61 frames the index is value * 60 rounded to the nearest: 0.992 gives 59.52 and so 60,
    // 0.0084 gives 0.504 and so 1, and 0.0082 gives 0.492 and so 0. Truncation would fail the
    // 0.992 and 0.0084 cases.
    const struct
    {
        double value;
        int frame;
    } cases[] = {{0.0, 0}, {0.5, 30}, {0.992, 60}, {0.0084, 1}, {0.0082, 0}, {1.0, 60}};
    for (const auto& c : cases)
    {
        for (auto* widget : {&knob, &fader})
        {
            widget->slider.setValue(c.value, juce::dontSendNotification);
            const auto rendering = render(widget->slider);
            EXPECT_TRUE(shows(rendering, box.getImage(frameKey(c.frame))))
                << "value " << c.value << " should show frame " << c.frame;
        }
    }
}

TEST(BoxLookAndFeels, TheProductKnobsDrawFromTheirOwnFrames)
{
    Box box(builtBoxFile("master_knob_001"));
    ASSERT_EQ(box.getNumFrames(), 101);
    vj::box::KnobLaF lookAndFeel(box, Box::PreloadFrames::immediately, -1);
    Knob knob(lookAndFeel, box, juce::Slider::RotaryHorizontalVerticalDrag);
    // With 101 frames the factor is 100: 0.996 gives 99.6, which rounds to frame 100, and 0.25
    // gives exactly frame 25.
    knob.slider.setValue(0.996, juce::dontSendNotification);
    EXPECT_TRUE(shows(render(knob.slider), box.getImage("100")));
    knob.slider.setValue(0.25, juce::dontSendNotification);
    EXPECT_TRUE(shows(render(knob.slider), box.getImage("025")));
}

TEST(BoxLookAndFeels, ABoxWithOneFrameAlwaysDrawsItAndOneWithoutFramesDrawsNothing)
{
    const auto folder = freshFolder("one-frame");
    // The only image is numbered 7, yet it is reached as frame 0: frames are indexed by their
    // position in the sequence and not by the number in their name.
    const auto file = writeFile(folder.getChildFile("one.box"), zipData({{"7@2x.png", pngData(20, 20)}}));
    Box one(file), none{juce::File()};
    vj::box::KnobLaF oneLaF(one, Box::PreloadFrames::immediately, -1);
    vj::box::KnobLaF noneLaF(none, Box::PreloadFrames::immediately, -1);
    Knob knob(oneLaF, one, juce::Slider::RotaryHorizontalVerticalDrag);
    for (double value : {0.0, 0.7, 1.0})
    {
        knob.slider.setValue(value, juce::dontSendNotification);
        EXPECT_TRUE(shows(render(knob.slider), one.getFrame(0)));
    }
    knob.slider.setLookAndFeel(&noneLaF);
    // The box without frames offers no size of its own, so the slider gets an explicit one to
    // leave an area that can be checked for transparency.
    knob.slider.setSize(10, 10);
    EXPECT_TRUE(isTransparent(render(knob.slider)));
    knob.slider.setLookAndFeel(nullptr);
}

TEST(BoxLookAndFeels, ADisabledWidgetIsDrawnAtTheAlphaOfItsDisabledColour)
{
    Box box(fixtureBoxFile("knob_61"));
    vj::box::KnobLaF lookAndFeel(box, Box::PreloadFrames::immediately, -1);
    Knob knob(lookAndFeel, box, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setValue(0.5, juce::dontSendNotification);
    const auto& frame = box.getImage(frameKey(30));

    knob.slider.setEnabled(false);
    EXPECT_TRUE(shows(render(knob.slider), frame, 0.5f));
    // Only the alpha of the colour matters, not its hue: red at 0.25 draws the frame at a quarter
    // opacity, and the opaque green below draws it unchanged. With no colour set, the alpha is
    // 0.5.
    knob.slider.setColour(vj::box::LookAndFeelBase::disabledColourId, juce::Colours::red.withAlpha(0.25f));
    EXPECT_TRUE(shows(render(knob.slider), frame, 0.25f));
    knob.slider.setColour(vj::box::LookAndFeelBase::disabledColourId, juce::Colours::green);
    EXPECT_TRUE(shows(render(knob.slider), frame));

    // A parent's state counts: the widget is disabled inside a disabled parent.
    knob.slider.setEnabled(true);
    // Removing the colour brings back the default alpha of 0.5. Otherwise the opaque green would
    // still apply and the parent's disabled state could not be seen in the rendering.
    knob.slider.removeColour(vj::box::LookAndFeelBase::disabledColourId);
    juce::Component parent;
    parent.addAndMakeVisible(knob.slider);
    parent.setEnabled(false);
    EXPECT_TRUE(shows(render(knob.slider), frame, 0.5f));
}

TEST(BoxLookAndFeels, APushButtonFallsBackFromOverToReleasedAndShowsReleasedWhenDisabled)
{
    Box box(fixtureBoxFile("push_button"));
    vj::box::ButtonLaF lookAndFeel(box, -1);
    Button b(lookAndFeel, box);
    const auto& released = box.getImage("released");
    const auto& pressed = box.getImage("pressed");

    EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonNormal), released));
    // The state is hover, but the expected image is the released one, because this box has no
    // image for hovering.
    EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonOver), released));
    EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonDown), pressed));
    b.button.setEnabled(false);
    EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonNormal), released, 0.5f));
}

TEST(BoxLookAndFeels, AnUpDownSwitchShowsMidWhilePressedAndItsDisabledImageAtFullOpacity)
{
    Box box(fixtureBoxFile("toggle_with_disabled"));
    vj::box::SwitchLaF lookAndFeel(box, vj::box::SwitchLaF::upDown, -1);
    Button b(lookAndFeel, box);
    b.button.setClickingTogglesState(true);
    for (bool on : {false, true})
    {
        b.button.setToggleState(on, juce::dontSendNotification);
        // The previous pass ends with the button disabled, so it has to be enabled again before
        // the normal, over and down states are rendered.
        b.button.setEnabled(true);
        EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonNormal), box.getImage(on ? "up" : "down")));
        EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonOver), box.getImage(on ? "up" : "down")));
        EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonDown), box.getImage("mid")));
        b.button.setEnabled(false);
        // Compared at full opacity: a box with its own disabled image shows that image instead of
        // fading the current one, and the toggle state no longer matters.
        EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonNormal), box.getImage("disabled")));
    }
}

TEST(BoxLookAndFeels, SwitchImagesPreferTheUnderscoreFormsAndOtherTypesShowNothing)
{
    Box box(fixtureBoxFile("switch_over_forms"));
    vj::box::SwitchLaF onOff(box, vj::box::SwitchLaF::onOff, -1);
    const auto& on = onOff.getStateImages(true);
    // Comparing juce::Image objects tests whether they share the same pixel data, not whether the
    // pixels look alike, so this shows which box image was picked.
    EXPECT_TRUE(on.over.getImage() == box.getImage("on_over").getImage());
    EXPECT_TRUE(on.pressed.getImage() == box.getImage("on_over").getImage())
        << "no pressed image: the over one";
    EXPECT_TRUE(on.disabled.isNull());

    Button b(onOff, box);
    b.button.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonOver), box.getImage("on_over")));
    b.button.setToggleState(false, juce::dontSendNotification);
    // The over form exists for the on state, but it is not borrowed for the off state, which falls
    // back to its plain image.
    EXPECT_TRUE(shows(b.renderIn(juce::Button::buttonOver), box.getImage("off")));

    // The cast produces a type value for which the look-and-feel shows no image, so the button
    // renders fully transparent.
    vj::box::SwitchLaF unknown(box, (vj::box::SwitchLaF::Type)8, -1);
    b.button.setLookAndFeel(&unknown);
    EXPECT_TRUE(isTransparent(b.renderIn(juce::Button::buttonNormal)));
    // This look-and-feel was declared after the button and is destroyed before it, so waiting for
    // the wrapper's destructor would be too late.
    b.button.setLookAndFeel(nullptr);
}

TEST(BoxLookAndFeels, ClicksFollowTheHitTestMask)
{
    Box knobBox(builtBoxFile("a_knob_001"));
    Box switchBox(builtBoxFile("solo"));
    Box sprite(builtBoxFile("vu_knob_002"));
    vj::box::KnobLaF knobLaF(knobBox, Box::PreloadFrames::immediately, -1);
    vj::box::SwitchLaF switchLaF(switchBox, vj::box::SwitchLaF::onOff, -1);

    Knob knob(knobLaF, knobBox, juce::Slider::RotaryHorizontalVerticalDrag);
    Button button(switchLaF, switchBox);
    button.button.setClickingTogglesState(true);
    vj::box::SpriteComponent led(sprite, Box::PreloadFrames::onFirstFrameRequest);
    EXPECT_EQ(led.getBounds(), sprite.getHitTestImage().getBounds()) << "a sprite takes its mask's size";

    juce::Component parent;
    parent.setSize(400, 400);
    // A component starts out invisible, and getComponentAt finds nothing in an invisible parent.
    parent.setVisible(true);
    const juce::Point<int> origin(50, 60);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&knob.slider, &button.button, &led})
    {
        parent.addAndMakeVisible(*c);
        // The three widgets share one origin, so a mask point becomes a parent point by adding
        // (50, 60). Since they overlap, the loop below shows just one of them at a time.
        c->setTopLeftPosition(origin);
    }
    struct
    {
        juce::Component& widget;
        const vj::ScaledImage& mask;
    } widgets[] = {{knob.slider, knobBox.getHitTestImage()},
                   {button.button, switchBox.getHitTestImage()},
                   {led, sprite.getHitTestImage()}};
    for (auto& w : widgets)
    {
        for (auto& other : widgets)
            other.widget.setVisible(&other.widget == &w.widget);
        // One point inside the mask and one outside it are taken from each widget's own mask. The
        // assertions stop the test on a negative x, so a failed search cannot pass as a real
        // position.
        const auto in = findMaskPoint(w.mask, true), out = findMaskPoint(w.mask, false);
        ASSERT_GE(in.x, 0);
        ASSERT_GE(out.x, 0);
        EXPECT_EQ(parent.getComponentAt(origin + in), &w.widget);
        EXPECT_EQ(parent.getComponentAt(origin + out), &parent);
    }

    // A synthesized click where the mask is transparent goes to the parent, not the switch.
    for (auto& other : widgets)
        other.widget.setVisible(&other.widget == &button.button);
    // Delivers a click the way the parent would route it: getComponentAt picks the target, so the
    // mask decides who receives the event, and the point is converted to the target's coordinates.
    // Calling mouseDown and mouseUp directly needs no window or message loop. Both are required,
    // because a JUCE button toggles on release by default.
    auto click = [&](juce::Point<int> p)
    {
        auto* target = parent.getComponentAt(p);
        const auto local = target->getLocalPoint(&parent, p).toFloat();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent down(source, local, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, target, target, now, local, now, 1, false);
        target->mouseDown(down);
        target->mouseUp(down.withNewPosition(local));
    };
    // Here the target is the parent itself, whose default mouse handlers do nothing, so the switch
    // stays off.
    click(origin + findMaskPoint(switchBox.getHitTestImage(), false));
    EXPECT_FALSE(button.button.getToggleState());
    click(origin + findMaskPoint(switchBox.getHitTestImage(), true));
    EXPECT_TRUE(button.button.getToggleState());

    // Without a mask every point inside the widget hits, unless the widget itself refuses it.
    Box none{juce::File()};
    vj::box::SwitchLaF masklessLaF(none, vj::box::SwitchLaF::onOff, -1);
    button.button.setLookAndFeel(&masklessLaF);
    EXPECT_TRUE(button.button.hitTest(0, 0));
    button.button.setLookAndFeel(nullptr);
    struct Refusing : juce::TextButton
    {
        bool hitTest(int, int) override { return false; }
    };
    // The widget's own hitTest has the last word: even with no mask to exclude the point, its
    // refusal stands.
    vj::box::WithBoxHitTest<Refusing> refusing;
    refusing.setLookAndFeel(&masklessLaF);
    EXPECT_FALSE(refusing.hitTest(0, 0));
    refusing.setLookAndFeel(nullptr);
}

TEST(BoxLookAndFeels, HitAreasAndBoundsComeFromTheMask)
{
    Box box(fixtureBoxFile("fader_thumb"));
    vj::box::ButtonLaF lookAndFeel(box, -1);
    juce::Component widget, parent;
    parent.addChildComponent(widget);
    widget.setBounds(100, 200, 30, 50);
    widget.setLookAndFeel(&lookAndFeel);

    // The mask image measures 30 x 50 and its opaque part is (5, 12, 20, 26). The hit area uses
    // the full image size, while the hit-test bounds use the opaque part, offset by the widget's
    // position: 100 + 5 and 200 + 12. The free functions answer in the widget's local coordinates,
    // so they leave the position out.
    EXPECT_EQ(lookAndFeel.getHitAreaAt({7, 9}), juce::Rectangle<int>(7, 9, 30, 50));
    EXPECT_EQ(lookAndFeel.getHitTestBoundsFor(widget), juce::Rectangle<int>(105, 212, 20, 26));
    EXPECT_EQ(lookAndFeel.getHitTestBoundsAt({1, 2}), juce::Rectangle<int>(6, 14, 20, 26));
    EXPECT_EQ(vj::box::getHitTestBoundsOf(widget), juce::Rectangle<int>(5, 12, 20, 26));
    EXPECT_EQ(vj::box::getBoxHitTestBounds(widget), std::optional<juce::Rectangle<int>>({5, 12, 20, 26}));

    Box none{juce::File()};
    vj::box::ButtonLaF masklessLaF(none, -1);
    widget.setLookAndFeel(&masklessLaF);
    // Without a mask, the variants that take a position return an empty rectangle there, while
    // those that take a widget fall back to the widget's own bounds.
    EXPECT_EQ(masklessLaF.getHitAreaAt({7, 9}), juce::Rectangle<int>(7, 9, 0, 0));
    EXPECT_EQ(masklessLaF.getHitTestBoundsFor(widget), widget.getBounds());
    EXPECT_EQ(masklessLaF.getHitTestBoundsAt({1, 2}), juce::Rectangle<int>(1, 2, 0, 0));
    EXPECT_EQ(vj::box::getHitTestBoundsOf(widget), widget.getLocalBounds());
    widget.setLookAndFeel(nullptr);
    // With no box look-and-feel attached the result is empty, which lets callers tell this case
    // from real bounds.
    EXPECT_FALSE(vj::box::getBoxHitTestBounds(widget).has_value());
}

TEST(BoxLookAndFeels, AFaderThumbMovesWithTheValueAndTakesClicksOnItsTrack)
{
    Box box(fixtureBoxFile("fader_thumb"));
    // The cap covers (5, 12, 20, 26) of a 30 x 50 image: centre 12 + 13 = 25.
    vj::box::FaderThumbLaF lookAndFeel(box, vj::box::FaderThumbLaF::Options().withHitAreaOutset(2, 1));
    EXPECT_EQ(lookAndFeel.getThumbCentre(), 25);
    // The cap leaves 12 rows above and below it and 5 columns on either side. The outset of 2
    // vertically and 1 horizontally takes these down to 10 and 4.
    EXPECT_EQ(lookAndFeel.getThumbMargins(), juce::BorderSize<int>(10, 4, 10, 4));

    juce::Slider fader(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.setLookAndFeel(&lookAndFeel);
    fader.setRange(0.0, 1.0);
    fader.setSize(30, 150);
    const auto layout = lookAndFeel.getSliderLayout(fader);
    // The track runs between the thumb centre's extreme positions: it starts at 25 and is 150 - 50
    // = 100 long, so the whole thumb stays inside the slider at both ends.
    EXPECT_EQ(layout.sliderBounds, juce::Rectangle<int>(0, 25, 30, 100));
    EXPECT_TRUE(layout.textBoxBounds.isEmpty());

    const auto& thumb = lookAndFeel.getThumb();
    for (const auto& [value, top] : {std::pair{1.0, 0}, std::pair{0.0, 100}, std::pair{0.5, 50}})
    {
        fader.setValue(value, juce::dontSendNotification);
        const auto rendering = render(fader);
        // The rendering has two pixels per unit, so the 30 x 50 thumb covers 60 x 100 pixels and
        // starts at row top * 2. At value 0.5 that is row 100, and everything above it must be
        // empty.
        const auto placed = rendering.getClippedImage({0, top * 2, 60, 100});
        EXPECT_LE(maxDifference(placed, thumb.getImage()), 2) << "value " << value;
        EXPECT_TRUE(isTransparent(rendering.getClippedImage({0, 0, 60, top * 2}))) << "value " << value;
    }

    // The margins of 10 and 4 leave x from 4 to 25 and y from 10 to 139 in the 30 x 150 slider.
    // The right and bottom edges, 26 and 140, are already outside.
    EXPECT_TRUE(lookAndFeel.hitTest(fader, 4, 10));
    EXPECT_FALSE(lookAndFeel.hitTest(fader, 3, 10));
    EXPECT_FALSE(lookAndFeel.hitTest(fader, 4, 9));
    EXPECT_TRUE(lookAndFeel.hitTest(fader, 25, 139));
    EXPECT_FALSE(lookAndFeel.hitTest(fader, 26, 139));
    EXPECT_FALSE(lookAndFeel.hitTest(fader, 25, 140));

    // A thumb drawn at 50 and then at 80 covers its own 50 rows from 50 on, and 30 more.
    EXPECT_EQ(lookAndFeel.getThumbSweepAreaBetween(fader, 75.0f, 105.0f),
              juce::Rectangle<int>(0, 50, 30, 80));
    // This variant takes the thumb's top and a movement: from 50 up by 20 covers rows 30 to 99,
    // which is 50 + 20 = 70 rows.
    EXPECT_EQ(lookAndFeel.getThumbSweepArea(fader, 50, -20), juce::Rectangle<int>(0, 30, 30, 70));

    lookAndFeel.setThumbCentre(0);
    // The centre only shifts where the track starts; its length is still the slider height less
    // the thumb height, 150 - 50.
    EXPECT_EQ(lookAndFeel.getSliderLayout(fader).sliderBounds, juce::Rectangle<int>(0, 0, 30, 100));
    fader.setLookAndFeel(nullptr);
}

TEST(BoxLookAndFeels, ALookAndFeelWithAnUnloadDelayDropsItsBoxImagesOnceItIsGone)
{
    Box box(fixtureBoxFile("push_button"));
    {
        vj::box::ButtonLaF keeping(box, -1);
    }
    EXPECT_TRUE(box.isDecoded("released"));
    {
        vj::box::ButtonLaF holding(box, -1);
        // Declared last and so destroyed first, while the other look-and-feel still holds the
        // images. Swapping the two declarations would leave no other holder at the moment of the
        // drop.
        vj::box::ButtonLaF dropping(box, 0);
    }
    EXPECT_TRUE(box.isDecoded("released")) << "a look-and-feel that lives on still holds its copy";
    {
        // Now there is no other holder, and the delay of 0 drops the images during destruction, so
        // the check below needs no waiting.
        vj::box::ButtonLaF dropping(box, 0);
    }
    EXPECT_FALSE(box.isDecoded("released"));
}

TEST(BoxLookAndFeels, ASpriteComponentDrawsTheCurrentBoxFrame)
{
    Box box(builtBoxFile("vu_meter_001"));
    vj::box::SpriteComponent sprite(box);
    ASSERT_EQ(sprite.getNumFrames(), box.getNumFrames());
    sprite.setFrame(171);
    EXPECT_TRUE(shows(render(sprite), box.getFrame(171)));
    sprite.setEnabled(false);
    EXPECT_TRUE(shows(render(sprite), box.getFrame(171), 0.5f));

    Box none{juce::File()};
    vj::box::SpriteComponent empty(none);
    empty.setSize(10, 10);
    // With zero frames every index is outside the sequence, so the request is ignored and the
    // frame stays 0.
    empty.setFrame(3);
    EXPECT_EQ(empty.getFrame(), 0);
    EXPECT_TRUE(isTransparent(render(empty)));
}
