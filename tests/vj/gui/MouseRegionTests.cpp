/*
 * Checks how mouse regions, auto-hiding controls and the waiting wheel react to the pointer, to
 * time and to visibility. Region tests move the pointer over a desktop window and then ask the
 * region to update itself. Auto-hide tests hand made-up mouse events straight to the manager, so
 * they don't depend on where the pointer is. Delays, fades and animation run on real timers, for
 * which the tests run the message loop for a set time or until a condition holds.
 */
#include "WidgetTestSupport.h"

#include "vj/gui/AutoHideManager.h"
#include "vj/gui/MouseRegion.h"
#include "vj/gui/WaitingWheel.h"

#include <gtest/gtest.h>

namespace
{

using vj::testing::runFor;
using vj::testing::runUntil;

struct MouseRegionTest : ::testing::Test
{
    MouseRegionTest()
    {
        // The strip fills the left half of the window and belongs to the region. The other
        // component fills the right half and doesn't, so x = 50 is inside and x = 150 outside.
        strip.setBounds(0, 0, 100, 200);
        window.addAndMakeVisible(strip);
        other.setBounds(100, 0, 100, 200);
        window.addAndMakeVisible(other);
        region.addComponent(&strip, {});
        region.onEnter = [this] { ++entries; };
        region.onExit = [this] { ++exits; };
    }

    void pointerTo(int x, int y)
    {
        vj::testing::movePointerTo(window.localPointToGlobal(juce::Point<int>(x, y)));
        // Updating directly makes the result available at once, instead of when the region next
        // notices the pointer.
        region.update(true);
    }

    vj::testing::DesktopWindow window{{100, 100, 200, 200}};
    juce::Component strip, other;
    // Declared after the components it watches, so it is destroyed before them.
    vj::MouseRegion region{"strip"};
    int entries = 0, exits = 0;
};

TEST_F(MouseRegionTest, ReportsEntryAndExitAtOnceWithoutDelays)
{
    pointerTo(150, 50);
    EXPECT_FALSE(region.isInside());
    pointerTo(50, 50);
    EXPECT_TRUE(region.isInside());
    EXPECT_EQ(entries, 1);
    pointerTo(60, 60);
    EXPECT_EQ(entries, 1) << "moving inside reports nothing new";
    pointerTo(150, 50);
    EXPECT_EQ(exits, 1);
}

TEST_F(MouseRegionTest, AnExitDelayIgnoresBriefExcursions)
{
    region.setExitDelay(200);
    pointerTo(50, 50);
    ASSERT_EQ(entries, 1);

    pointerTo(150, 50);
    pointerTo(50, 50);
    // Waits longer than the exit delay of 200 ms, so an exit still pending from the brief
    // excursion would have shown up by now.
    runFor(300);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(region.isInside());

    pointerTo(150, 50);
    const auto left = juce::Time::getMillisecondCounter();
    EXPECT_EQ(exits, 0);
    // During the delay the region still counts as inside, and the state changes together with the
    // report.
    EXPECT_TRUE(region.isInside());
    EXPECT_TRUE(runUntil([&] { return exits == 1; }, 2000));
    EXPECT_GE(juce::Time::getMillisecondCounter() - left, 180u) << "the timer may fire a few ms early";
    // Another full delay passes to show that one departure is reported only once.
    runFor(300);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(region.isInside());
}

TEST_F(MouseRegionTest, HiddenOrDeletedComponentsDoNotCount)
{
    strip.setVisible(false);
    pointerTo(50, 50);
    EXPECT_FALSE(region.isInside());

    auto doomed = std::make_unique<juce::Component>();
    doomed->setBounds(100, 0, 100, 200);
    window.addAndMakeVisible(*doomed);
    region.addComponent(doomed.get(), {});
    pointerTo(150, 50);
    EXPECT_TRUE(region.isInside());
    // Deleted without being taken out of the region first. The pointer hasn't moved, so the next
    // update must find out by itself that nothing is there.
    doomed.reset();
    region.update(true);
    EXPECT_FALSE(region.isInside());
}

TEST_F(MouseRegionTest, ListenersHearEntriesAndExits)
{
    struct Recorder : vj::MouseRegion::Listener
    {
        void mouseRegionEntered(vj::MouseRegion& r) override { events << "enter " << r.getName() << ";"; }
        void mouseRegionExited(vj::MouseRegion& r) override { events << "exit " << r.getName() << ";"; }
        juce::String events;
    } recorder;
    region.addListener(&recorder);
    pointerTo(50, 50);
    pointerTo(150, 50);
    // The recorder is local to the test while the region lives on in the fixture, so it has to be
    // unregistered before it goes out of scope.
    region.removeListener(&recorder);
    EXPECT_EQ(recorder.events, "enter strip;exit strip;");
}

struct AutoHideTest : ::testing::Test
{
    AutoHideTest()
    {
        area.setBounds(0, 0, 100, 100);
        control.setBounds(10, 10, 20, 20);
        area.addAndMakeVisible(control);
        window.addAndMakeVisible(area);
        manager.addControl(&control);
    }
    ~AutoHideTest() override { window.removeChildComponent(&area); }

    juce::MouseEvent at(float x, float y, juce::ModifierKeys mods = {})
    {
        // The position is relative to the area, which is 100 by 100, so x = 150 or 120 stands for
        // a point outside it.
        return vj::testing::makeMouseEvent(area, {x, y}, mods, {x, y});
    }

    vj::testing::DesktopWindow window{{100, 100, 150, 150}};
    juce::Component area, control;
    // Starts hidden and with a fade time of 0, which controls added without a time of their own
    // receive.
    vj::AutoHideManager manager{false, 0};
};

TEST_F(AutoHideTest, APressShowsAndLeavingTheComponentHides)
{
    // The first argument chooses what the trigger does: true shows the controls, false hides them.
    manager.setTrigger(true, vj::AutoHideManager::mousePress, &area);
    manager.setTrigger(false, vj::AutoHideManager::pointerOutside, &area);

    manager.mouseUp(at(50, 50));
    EXPECT_FALSE(manager.isShown()) << "a release is not the press trigger";
    manager.mouseDown(at(150, 50, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE(manager.isShown()) << "a press outside the component";
    manager.mouseDown(at(50, 50, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(manager.isShown());
    EXPECT_TRUE(control.isVisible());

    manager.mouseMove(at(60, 60));
    EXPECT_TRUE(manager.isShown());
    manager.mouseExit(at(120, 60));
    EXPECT_FALSE(manager.isShown());
    EXPECT_FALSE(control.isVisible());
}

TEST_F(AutoHideTest, AreasLimitWhereTriggersAct)
{
    // The rectangle narrows the trigger to the top left 20 by 20 pixels, so a release at (50, 50)
    // is ignored although it lies within the component.
    manager.setTrigger(true, vj::AutoHideManager::mouseRelease, &area, juce::Rectangle<int>(0, 0, 20, 20));
    manager.mouseUp(at(50, 50));
    EXPECT_FALSE(manager.isShown());
    manager.mouseUp(at(5, 5));
    EXPECT_TRUE(manager.isShown());

    // If an empty rectangle meant the whole component, the move to (5, 5) would hide the controls.
    manager.setTrigger(false, vj::AutoHideManager::pointerInside, &area, juce::Rectangle<int>());
    manager.mouseMove(at(5, 5));
    EXPECT_TRUE(manager.isShown()) << "an empty rectangle gives no area";
}

TEST_F(AutoHideTest, ControlsFadeOutOverTheirFadeTime)
{
    juce::Component slow;
    slow.setBounds(40, 40, 20, 20);
    area.addAndMakeVisible(slow);
    manager.addControl(&slow, 300);
    EXPECT_EQ(manager.getFadeTime(&slow), 300);
    EXPECT_EQ(manager.getFadeTime(&control), 0);
    // A component that was never added gives -1, which sets it apart from a control that doesn't
    // fade.
    EXPECT_EQ(manager.getFadeTime(&area), -1);

    manager.setShowNow(true);
    EXPECT_TRUE(manager.isShown());
    // The manager counts as hidden at once, and so does the control without a fade. The slow one
    // stays visible until its fade has run.
    manager.setHideNow(true);
    EXPECT_FALSE(control.isVisible());
    EXPECT_FALSE(manager.isShown());
    EXPECT_TRUE(runUntil([&] { return !slow.isVisible(); }, 2000));

    manager.setShowNow(true);
    EXPECT_TRUE(slow.isVisible());
    // The fade lowered the alpha, so showing again must restore it as well as the visibility.
    EXPECT_EQ(slow.getAlpha(), 1.0f);
    manager.setShowNow(true); // unchanged: nothing happens
}

TEST(WaitingWheel, SpinsOnlyWhileStartedAndShowing)
{
    vj::testing::DesktopWindow window({100, 100, 80, 80});
    window.setVisible(false);
    vj::WaitingWheel wheel("waitingWheel");
    wheel.setBounds(0, 0, 40, 40);
    window.addAndMakeVisible(wheel);

    wheel.start();
    // Starting is remembered while the window is hidden, and the animation begins once the wheel
    // can be seen.
    EXPECT_FALSE(wheel.isAnimating());
    window.setVisible(true);
    EXPECT_TRUE(wheel.isAnimating());
    const int phase = wheel.getPhase();
    EXPECT_TRUE(runUntil([&] { return wheel.getPhase() != phase; }, 1000));

    window.setVisible(false);
    EXPECT_FALSE(wheel.isAnimating());
    window.setVisible(true);
    EXPECT_TRUE(wheel.isAnimating());
    // Losing its parent also means the wheel is no longer showing, so the animation stops without
    // a call to stop().
    window.removeChildComponent(&wheel);
    EXPECT_FALSE(wheel.isAnimating());
    window.addAndMakeVisible(wheel);
    wheel.stop();
    EXPECT_FALSE(wheel.isAnimating());
}

TEST(WaitingWheel, AWheelBuiltWithoutSpokesSpinsAndPaintsOne)
{
    // Zero and negative counts are both raised to one spoke.
    for (const int spokes : {0, -5})
    {
        vj::testing::DesktopWindow window({100, 100, 80, 80});
        vj::WaitingWheel wheel("waitingWheel", juce::Colours::black, spokes);
        wheel.setBounds(0, 0, 40, 40);
        window.addAndMakeVisible(wheel);
        wheel.start();
        ASSERT_TRUE(wheel.isAnimating()) << spokes;
        runFor(200);
        // With a single spoke the phase has only the value 0 to return to, however many steps the
        // animation has made.
        EXPECT_EQ(wheel.getPhase(), 0) << spokes;
        EXPECT_EQ(wheel.getSpokeColour(0).getFloatAlpha(), 1.0f) << spokes;
        EXPECT_GT(
            wheel.createComponentSnapshot(wheel.getLocalBounds(), true, 1.0f).getPixelAt(20, 3).getAlpha(),
            250)
            << spokes;
    }
}

TEST(WaitingWheel, SpokesFadeBehindTheBrightestOne)
{
    vj::WaitingWheel wheel("waitingWheel", juce::Colours::black, 12);
    wheel.setBounds(0, 0, 40, 40);
    // Never started, the wheel has phase 0, and spoke n of 12 has alpha (12 - n) / 12, so spoke 6
    // gives 0.5. Colours store alpha in 8 bits, hence the tolerance of 1 / 255.
    for (const auto& [spoke, alpha] : {std::pair{0, 1.0f}, {1, 11.0f / 12.0f}, {6, 0.5f}, {11, 1.0f / 12.0f}})
    {
        SCOPED_TRACE(spoke);
        EXPECT_NEAR(wheel.getSpokeColour(spoke).getFloatAlpha(), alpha, 1.0f / 255.0f);
    }

    // Spoke 0 points straight up from 0.4 r to r; spoke 3 of 12 a quarter turn anticlockwise.
    const auto tip0 = juce::Point<float>(0.0f, -1.0f).transformedBy(wheel.getSpokeTransform(0));
    // The wheel is 40 pixels wide, so the centre is (20, 20) and r is 20. The outer tip of spoke 0
    // lands at (20, 0), and a quarter turn anticlockwise takes it to (0, 20).
    const auto tip3 = juce::Point<float>(0.0f, -1.0f).transformedBy(wheel.getSpokeTransform(3));
    EXPECT_NEAR(tip0.x, 20.0f, 1e-4);
    EXPECT_NEAR(tip0.y, 0.0f, 1e-4);
    EXPECT_NEAR(tip3.x, 0.0f, 1e-4);
    EXPECT_NEAR(tip3.y, 20.0f, 1e-4);

    const auto image = wheel.createComponentSnapshot(wheel.getLocalBounds(), true, 1.0f);
    // Spoke 0 covers y = 0 to 12 at the middle column, as it begins 0.4 * 20 = 8 pixels from the
    // centre. That also leaves the centre itself unpainted.
    EXPECT_GT(image.getPixelAt(20, 3).getAlpha(), 250);
    EXPECT_EQ(image.getPixelAt(20, 20).getAlpha(), 0) << "the hub is empty";
    EXPECT_LT(image.getPixelAt(17, 3).getAlpha(), 40) << "spoke 11 is faint";
}

} // namespace
