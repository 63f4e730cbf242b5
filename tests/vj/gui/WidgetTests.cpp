// The framework's widgets under real mouse events: the pro slider, the buttons and the indicators.

#include "GuiTestSupport.h"

#include "vj/gui/ParameterSpriteCarer.h"
#include "vj/gui/ParameterSyncSpriteCarer.h"
#include "vj/gui/PresetDirtyIndicator.h"
#include "vj/gui/ProSlider.h"
#include "vj/gui/RichTextButton.h"
#include "vj/gui/TallyButton.h"

namespace vj::test
{
namespace
{
using Mods = juce::ModifierKeys;

// Leaves the pointer visible during drags, so these tests do not switch the shared mouse source to
// unbounded movement. The cursor test turns hiding back on for itself.
ProSlider::Options knobOptions()
{
    ProSlider::Options options;
    options.hideMouseWhileDragging = false;
    return options;
}

// A slider in its own window, set to 0.5 without notification. The expected values in these tests
// follow from a plain drag of 250 pixels covering the whole range from 0 to 1.
struct Knob
{
    explicit Knob(const ProSlider::Options& options = knobOptions()) : slider("knob", options), window(slider)
    {
        slider.setBounds(20, 20, 60, 60);
        slider.setValue(0.5, juce::dontSendNotification);
    }

    // Drags vertically from the centre, first half way and then the full distance. Negative is
    // upwards and raises the value: -50 adds 50 / 250 = 0.2.
    void dragBy(float dy, int mods = 0)
    {
        const auto c = window.centreOf(slider);
        window.press(c, mods);
        window.drag(c + juce::Point<float>(0, dy * 0.5f), mods);
        window.drag(c + juce::Point<float>(0, dy), mods);
        window.release(c + juce::Point<float>(0, dy), mods);
    }

    // Must stay declared before the window, which is constructed around it and so has to be
    // destroyed first.
    ProSlider slider;
    TestWindow window;
};

TEST(ProSlider, CtrlClickResetsOnlyWithADefaultAndCtrlDragMoves)
{
    Knob knob;
    knob.window.click(knob.window.centreOf(knob.slider), Mods::ctrlModifier);
    EXPECT_DOUBLE_EQ(knob.slider.getValue(), 0.5) << "no default yet";

    knob.slider.setDefaultValue(0.2);
    knob.window.click(knob.window.centreOf(knob.slider), Mods::ctrlModifier);
    EXPECT_DOUBLE_EQ(knob.slider.getValue(), 0.2);

    knob.window.click(knob.window.centreOf(knob.slider), Mods::ctrlModifier, Mods::rightButtonModifier);
    // The value is at the default of 0.2 before the drag, and 50 pixels upwards add another 0.2.
    // Ctrl therefore resets on a click but does not block a drag.
    knob.dragBy(-50.0f, Mods::ctrlModifier);
    EXPECT_NEAR(knob.slider.getValue(), 0.4, 1e-9);
}

TEST(ProSlider, ShiftDragsTenTimesFinerAndSwitchesDuringTheDrag)
{
    Knob knob;
    // With shift, 50 pixels count as 5, so the value rises by 0.02 instead of 0.2.
    knob.dragBy(-50.0f, Mods::shiftModifier);
    EXPECT_NEAR(knob.slider.getValue(), 0.52, 1e-9);

    // 25 pixels plain, 50 more with shift, 10 more without: the value goes on from where it is.
    knob.slider.setValue(0.5, juce::dontSendNotification);
    const auto c = knob.window.centreOf(knob.slider);
    knob.window.press(c);
    knob.window.drag(c + juce::Point<float>(0, -25));
    EXPECT_NEAR(knob.slider.getValue(), 0.6, 1e-9);
    // The finer rate applies only to the movement made while shift is down: 0.6 + 50 / 2500 =
    // 0.62. Rescaling the whole 75 pixels from the press would make the value jump back to 0.53.
    // The last 10 plain pixels then add 0.04.
    knob.window.drag(c + juce::Point<float>(0, -50), Mods::shiftModifier);
    knob.window.drag(c + juce::Point<float>(0, -75), Mods::shiftModifier);
    EXPECT_NEAR(knob.slider.getValue(), 0.62, 1e-9) << "shift pressed during the drag";
    knob.window.drag(c + juce::Point<float>(0, -85));
    EXPECT_NEAR(knob.slider.getValue(), 0.66, 1e-9) << "and released again";
    knob.window.release(c + juce::Point<float>(0, -85));
}

TEST(ProSlider, SnapsInsideRangesUnlessAltIsHeldWhileDragging)
{
    struct Case
    {
        int mods;
        double expected;
    };
    // Both drags end at 0.47, inside the range from 0.45 to 0.55. Without a modifier the value
    // goes to the snap point 0.5, and with Alt it stays.
    for (const auto c : {Case{0, 0.5}, Case{Mods::altModifier, 0.47}})
    {
        Knob knob;
        knob.slider.setValue(0.3, juce::dontSendNotification);
        knob.slider.addSnapRange(0.5, 0.45, 0.55);
        knob.dragBy(-42.5f, c.mods); // 0.3 + 42.5 / 250
        EXPECT_NEAR(knob.slider.getValue(), c.expected, 1e-9);
    }
    Knob knob;
    knob.slider.addSnapRangeAround(0.5, 0.1);
    // This drag makes Alt the last modifier the slider has been sent. The two calls below then
    // differ only in the drag mode they pass.
    knob.dragBy(-10.0f, Mods::altModifier);
    EXPECT_DOUBLE_EQ(knob.slider.snapValue(0.47, juce::Slider::notDragging), 0.5)
        << "a value set while not dragging snaps whatever the modifiers";
    EXPECT_DOUBLE_EQ(knob.slider.snapValue(0.47, juce::Slider::absoluteDrag), 0.47);
}

TEST(ProSlider, AnInvertedKnobTurnsTheOtherWay)
{
    ProSlider slider("knob", ProSlider::Options());
    slider.setValue(0.25);
    slider.setInverted(true);
    // Inverting mirrors the position and leaves the value alone: 0.25 sits at 1 - 0.25 = 0.75 of
    // the length, and the way back gives 0.25 again.
    EXPECT_DOUBLE_EQ(slider.valueToProportionOfLength(0.25), 0.75);
    EXPECT_DOUBLE_EQ(slider.proportionOfLengthToValue(0.75), 0.25);

    auto options = knobOptions();
    options.inverted = true;
    Knob knob(options);
    // The same upward drag that adds 0.2 to a normal knob takes 0.2 away here.
    knob.dragBy(-50.0f);
    EXPECT_NEAR(knob.slider.getValue(), 0.3, 1e-9);
}

TEST(ProSlider, TheCursorHidesDuringADragAndNeverStaysHidden)
{
    auto options = knobOptions();
    options.hideMouseWhileDragging = true;
    options.restoreMousePositionAfterDrag = true;
    Knob knob(options);
    // Unbounded movement on this source is what the test reads as a hidden cursor. The source is
    // shared by the whole desktop, so a drag that left it switched on would affect later tests as
    // well.
    auto source = juce::Desktop::getInstance().getMainMouseSource();

    const auto c = knob.window.centreOf(knob.slider);
    // The display's pointer moves with the events, as a user's would.
    const auto pressOnScreen = knob.slider.localPointToGlobal(knob.slider.getLocalBounds().getCentre());
    // The events sent to the window carry their own positions, so the real pointer is moved
    // separately. Without that, the check that it returns to the press position would prove
    // nothing.
    juce::Desktop::setMousePosition(pressOnScreen);
    knob.window.press(c);
    juce::Desktop::setMousePosition(pressOnScreen + juce::Point<int>(0, -40));
    // 40 pixels upwards add 40 / 250 = 0.16, which gives the 0.66 checked after the release.
    knob.window.drag(c + juce::Point<float>(0, -40));
    EXPECT_TRUE(source.isUnboundedMouseMovementEnabled());
    knob.window.release(c + juce::Point<float>(0, -40));
    EXPECT_FALSE(source.isUnboundedMouseMovementEnabled()) << "the cursor shows again";
    EXPECT_NEAR(knob.slider.getValue(), 0.66, 1e-9);
    EXPECT_EQ(juce::Desktop::getMousePosition(), pressOnScreen) << "the pointer is back where the drag began";

    // Without the restore the pointer stays where the drag left it.
    knob.slider.setHideMouseNoRestore(true);
    knob.window.press(c);
    juce::Desktop::setMousePosition(pressOnScreen + juce::Point<int>(0, 20));
    knob.window.drag(c + juce::Point<float>(0, 20));
    knob.window.release(c + juce::Point<float>(0, 20));
    EXPECT_FALSE(source.isUnboundedMouseMovementEnabled());
    EXPECT_EQ(juce::Desktop::getMousePosition(), pressOnScreen + juce::Point<int>(0, 20));
}

// A component that is also a drag container, because the slider looks for a container among its
// parents.
struct DropTarget : juce::Component, juce::DragAndDropContainer
{
};

TEST(ProSlider, ARightDragInsideADragContainerCarriesTheSliderName)
{
    DropTarget container;
    container.setBounds(0, 0, 200, 200);
    ProSlider slider("threshold", knobOptions());
    slider.setBounds(20, 20, 60, 60);
    slider.setValue(0.5, juce::dontSendNotification);
    container.addAndMakeVisible(slider);
    TestWindow window(container);
    // No description is passed, so the drag carries the slider's name instead.
    slider.setDragSource(true, {}, {});

    const auto c = window.at(container, slider.getBounds().getCentre());
    // The right button starts a drag and drop here. The value has to stay at 0.5, where an
    // ordinary drag of 30 pixels would have brought it to 0.62.
    window.press(c, 0, Mods::rightButtonModifier);
    window.drag(c + juce::Point<float>(0, -30));
    EXPECT_TRUE(container.isDragAndDropActive());
    EXPECT_EQ(container.getCurrentDragDescription().toString(), "threshold");
    window.release(c + juce::Point<float>(0, -30));
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.5);

    Knob loose;
    // With no container above it the slider cannot start a drag and drop, so even the right button
    // turns it: 50 / 250 takes 0.5 to 0.7.
    loose.slider.setDragSource(true, "text", {});
    const auto l = loose.window.centreOf(loose.slider);
    loose.window.press(l, 0, Mods::rightButtonModifier);
    loose.window.drag(l + juce::Point<float>(0, -50));
    loose.window.release(l + juce::Point<float>(0, -50));
    EXPECT_NEAR(loose.slider.getValue(), 0.7, 1e-9) << "without a container the drag moves the value";
}

TEST(ProSlider, ACircleHitAreaLimitsClicksToTheCircle)
{
    Knob knob;
    // The circle has a radius of 20 around the middle of the 60 pixel slider. The corner point (2,
    // 2) is almost 40 pixels from that centre.
    knob.slider.setHitCircle({30.0f, 30.0f}, 20.0f);
    knob.slider.setHitMode(SettableHitArea::circle);
    EXPECT_TRUE(knob.slider.hitTest(30, 30));
    EXPECT_FALSE(knob.slider.hitTest(2, 2));
    // Gives a ctrl-click something to reset to. Without a default the value would stay at 0.5 even
    // if the click did hit.
    knob.slider.setDefaultValue(0.1);
    knob.window.click(knob.window.at(knob.slider, {2, 2}), Mods::ctrlModifier);
    EXPECT_DOUBLE_EQ(knob.slider.getValue(), 0.5) << "a click in the corner misses";
}

TEST(ProSlider, CreateProSliderStepsTheUnitRange)
{
    // Five steps include both ends of the range, so there are four gaps of 1 / 4 = 0.25. The last
    // argument comes back as the base drag sensitivity.
    auto stepped = createProSlider("s", nullptr, juce::Slider::LinearHorizontal, true, 5, 300);
    EXPECT_DOUBLE_EQ(stepped->getInterval(), 0.25);
    EXPECT_EQ(stepped->getBaseDragSensitivity(), 300);
    auto continuous = createProSlider("c", nullptr, juce::Slider::LinearHorizontal, false, 1, 0);
    // An interval of 0 is JUCE's way of saying that the slider has no steps.
    EXPECT_DOUBLE_EQ(continuous->getInterval(), 0.0);
}

//==============================================================================
TEST(RichTextButton, IgnoresTheRightButtonAndShowsNoTextFromOptions)
{
    RichTextButton::Options options;
    options.clickingTogglesState = true;
    RichTextButton button("power", options);
    EXPECT_TRUE(button.getButtonText().isEmpty());
    button.setBounds(10, 10, 40, 20);
    TestWindow window(button);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // The right click must neither call the handler nor flip the toggle state, so the left click
    // after it is the first to count.
    window.click(window.centreOf(button), 0, Mods::rightButtonModifier);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.getToggleState());
    window.click(window.centreOf(button));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button.getToggleState());

    EXPECT_EQ(RichTextButton("n", "Text").getButtonText(), "Text");
}

// Gives each frame its own hue in steps of an eighth, so up to eight frames differ in colour. A
// count of 0 gives a set without frames.
SpriteFrames framesOf(int count)
{
    SpriteFrames frames(count);
    for (int i = 0; i < count; ++i)
    {
        auto image = ScaledImage::createBlank(4, 4, 1);
        image.clear(image.getBounds(), juce::Colour::fromHSV(i / 8.0f, 1.0f, 1.0f, 1.0f));
        frames.setFrame(i, {image, {0, 0}});
    }
    return frames;
}

TEST(TallyButton, ShowsTheNextFrameWhilePressedAndCycles)
{
    TallyButton button("tally", framesOf(4));
    button.setBounds(10, 10, 20, 20);
    TestWindow window(button);
    const auto c = window.centreOf(button);

    // The press only previews the next frame, tally + 1. The tally itself moves on release, after
    // which the frame shown and the tally agree.
    window.press(c);
    EXPECT_EQ(button.getSprite().getFrame(), 1);
    EXPECT_EQ(button.getTally(), 0);
    window.release(c);
    EXPECT_EQ(button.getTally(), 1);
    EXPECT_EQ(button.getSprite().getFrame(), 1);

    // 3 is the last of four frames, so the next click wraps round to 0.
    button.setTally(3);
    window.click(c);
    EXPECT_EQ(button.getTally(), 0);
    EXPECT_EQ(button.getSprite().getFrame(), 0);

    // Without frames there is nothing to cycle through, so a click has to leave the tally at 2.
    TallyButton empty("empty", SpriteFrames(0));
    empty.setTally(2);
    empty.triggerClick();
    // JUCE delivers a triggered click as a message, so it takes effect only once the queue has
    // run. Without this the check below would pass before the click had happened.
    flushMessages();
    EXPECT_EQ(empty.getTally(), 2);
    EXPECT_EQ(empty.getNumFrames(), 0);
}

TEST(PresetDirtyIndicator, PlacesItsDotByTheJustification)
{
    PresetDirtyIndicator dot("dirty");
    dot.setSize(20, 10);
    // The dot is as wide as the component is high, 10 pixels, which leaves 10 of the 20 free. The
    // justification puts 0, 5 or all 10 of them on the left. No height is left over, so the
    // vertical part of bottomRight changes nothing.
    EXPECT_EQ(dot.getDotArea(), juce::Rectangle<float>(0, 0, 10, 10));
    dot.setJustification(juce::Justification::centred);
    EXPECT_EQ(dot.getDotArea(), juce::Rectangle<float>(5, 0, 10, 10));
    dot.setJustification(juce::Justification::bottomRight);
    EXPECT_EQ(dot.getDotArea(), juce::Rectangle<float>(10, 0, 10, 10));

    dot.setColour(PresetDirtyIndicator::indicatorColourId, juce::Colours::black);
    // The dot is still at the right here and covers x 10 to 20, so the first sample hits its
    // middle and the second the empty left half.
    const auto image = dot.createComponentSnapshot(dot.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(15, 5).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(2, 5).getAlpha(), 0);
}

//==============================================================================
struct CountedSprite : AbstractSpriteComponent
{
    // The smallest sprite that the carers can drive: it draws nothing of its own and only reports
    // the frame count it was given.
    explicit CountedSprite(int n) : frames(n) {}
    int getNumFrames() const override { return frames; }
    int frames;
};

TEST_F(GuiTest, SpriteCarersShowTheIndexOrTheSyncedMode)
{
    auto& core = makeCore();
    core.setParameterIndex(ref("mode"), 4, nullptr);
    // Must outlive the carer, which keeps changing its frame whenever the parameter changes.
    CountedSprite sprite(3);
    ParameterSpriteCarer carer(core, ref("mode"), sprite);
    // The index was set before the carer existed, so it has to be read once here. Index 4 is
    // beyond the last of three frames and shows frame 2.
    carer.refresh();
    EXPECT_EQ(sprite.getFrame(), 2) << "limited to the sprite's frames";
    // Reversing counts from the last frame and shows at once, without another refresh: the limited
    // index 2 becomes frame 0. Index 1 then gives 2 - 1 = 1.
    carer.setReversed();
    EXPECT_EQ(sprite.getFrame(), 0);
    core.setParameterIndex(ref("mode"), 1, nullptr);
    EXPECT_EQ(sprite.getFrame(), 1);

    // With no frames there is no last frame to limit the index to, and the sprite must stay at 0.
    CountedSprite none(0);
    ParameterSpriteCarer empty(core, ref("mode"), none);
    empty.refresh();
    EXPECT_EQ(none.getFrame(), 0);

    // This carer follows whether the parameter is synced, not its index: frame 0 is unsynced and
    // frame 1 synced. The later change reaches the sprite without a refresh.
    CountedSprite syncSprite(2);
    ParameterSyncSpriteCarer sync(core, ref("rate"), syncSprite);
    sync.refresh();
    EXPECT_EQ(syncSprite.getFrame(), 0);
    core.setParameterSynced(ref("rate"), true, nullptr);
    EXPECT_EQ(syncSprite.getFrame(), 1);
}

} // namespace
} // namespace vj::test
