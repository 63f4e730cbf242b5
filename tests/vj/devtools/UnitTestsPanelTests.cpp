/*
 * Checks a panel that lists the registered JUCE unit tests as tick boxes and runs the ticked ones,
 * driving it with mouse events in a window on the desktop. Test objects are constructed ahead of
 * the panel, since a juce::UnitTest puts itself on JUCE's global list in its constructor and
 * leaves it in its destructor. The checks run on the message thread and pump its loop with runFor
 * and runUntil while a run proceeds on another thread. A run's outcome is read from the text of
 * the alert it puts up, so the fixture clears leftover alerts after each test.
 */
#include "vj/devtools/CompareVersionStringsTest.h"
#include "vj/devtools/UnitTestsPanel.h"
#include "vj/gui/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

using vj::testing::runFor;
using vj::testing::runUntil;

/** A test that waits for its gate to open and then needs the message thread, as the processor
    behaviour test does. */
class GatedTest : public juce::UnitTest
{
public:
    explicit GatedTest(const juce::String& name) : juce::UnitTest(name, {}) {}

    void runTest() override
    {
        beginTest("gated");
        // Waits without a timeout, so a test that starts a run of this object has to signal the
        // gate, or the running thread stays here for good.
        gate.wait(-1);
        // Blocks the calling thread until the message thread has run the function. If the message
        // thread were itself waiting for the run to end, neither could go on, which is what the
        // tests using this class would show as a hang.
        const bool onMessageThread = juce::MessageManager::getInstance()->callFunctionOnMessageThread(
                                         [](void*) -> void* {
                                             // The manager's address serves as a non-null "yes",
                                             // since the callback can return no more than a
                                             // pointer.
                                             return juce::MessageManager::existsAndIsCurrentThread()
                                                        ? juce::MessageManager::getInstance()
                                                        : nullptr;
                                         },
                                         nullptr) != nullptr;
        expect(onMessageThread);
        // Counted last, so a count of 2 means that two runs have passed both the gate and the
        // message thread call.
        ++completedRuns;
    }

    // Manual reset: one signal leaves the gate open, so a second queued run passes it without
    // another signal.
    juce::WaitableEvent gate{true};
    // Atomic because the running thread adds to it while the test's thread polls it.
    std::atomic<int> completedRuns{0};
};

/** A test that counts its runs and passes twice. */
class CountingTest : public juce::UnitTest
{
public:
    explicit CountingTest(const juce::String& name) : juce::UnitTest(name, {}) {}
    void runTest() override
    {
        // JUCE files passes and failures under the test begun last, so this has to come before the
        // first expect.
        beginTest("counting");
        expect(true);
        expect(true);
        ++runs;
    }
    std::atomic<int> runs{0};
};

/** The descriptions ("title. text") of the alerts on screen, which are dismissed. */
juce::StringArray takeAlerts()
{
    juce::StringArray texts;
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counts down because a dismissed component drops out of the active ones, which would shift
    // the indices still to be visited if the loop counted up.
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(i)))
        {
            texts.add(alert->getDescription());
            alert->exitModalState(0);
        }
    // Dismissal is completed by a later message, so the loop runs briefly before the caller looks
    // for modal windows again.
    runFor(20);
    return texts;
}

/** A panel on the virtual display, in a window of its own. */
struct PanelWindow
{
    PanelWindow()
    {
        panel = std::make_unique<vj::UnitTestsPanel>();
        // The window takes its size from the panel but does not own it; the panel member is
        // declared after the window and so is destroyed first.
        window.setContentNonOwned(panel.get(), true);
        window.setTopLeftPosition(20, 20);
        window.setVisible(true);
        runFor(30);
    }

    juce::ToggleButton& tickBox(const juce::String& name)
    {
        // The result is dereferenced at once, so the name has to be that of a row in the panel.
        return *vj::testing::findButtonWithText<juce::ToggleButton>(*panel, name);
    }
    juce::Button& button(const juce::String& text)
    {
        return *vj::testing::findButtonWithText<juce::Button>(*panel, text);
    }

    /** Clicks a button with synthesized mouse events through the window. */
    void click(juce::Button& target)
    {
        const auto centre = window.getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        vj::testing::clickAt(window, centre);
        runFor(10);
    }

    juce::DocumentWindow window{"panel", juce::Colours::white, 0, true};
    std::unique_ptr<vj::UnitTestsPanel> panel;
};

class UnitTestsPanelTest : public ::testing::Test
{
protected:
    // Asking for the singleton creates it if need be, so its row is there for the test that ticks
    // it.
    void SetUp() override { vj::CompareVersionStringsTest::getInstance(); }
    // Several tests wait for the number of modal components to rise above zero; an alert left by
    // the previous test would end that wait too early.
    void TearDown() override { takeAlerts(); }
};

TEST_F(UnitTestsPanelTest, ListsEveryRegisteredTestByNameAndSizesItselfToTheList)
{
    CountingTest extra("zz counting");
    PanelWindow ui;

    juce::StringArray names;
    // Tests that share a name get one row between them, and the sort is case-sensitive, so this
    // list gives the expected row order.
    for (auto* test : juce::UnitTest::getAllTests())
        names.addIfNotAlreadyThere(test->getName());
    names.sort(false);

    int row = 0;
    for (const auto& name : names)
    {
        auto& box = ui.tickBox(name);
        EXPECT_FALSE(box.getToggleState()) << name;
        EXPECT_EQ(box.getY(), 22 * row++) << name;
    }
    EXPECT_EQ(ui.panel->getWidth(), 300);
    // With 2 names the panel is 144 high: rows fill 0 to 44, "Select all" ends at 90, the run
    // button at 117, and the last tick box covers 122 to 144.
    EXPECT_EQ(ui.panel->getHeight(), 22 * names.size() + 100);
    EXPECT_TRUE(ui.button("Assert on failures").getToggleState());

    // From the bottom: the tick box, the run button, "Select all", each 22 high with their gaps.
    EXPECT_EQ(ui.button("Assert on failures").getBounds(),
              juce::Rectangle<int>(0, ui.panel->getHeight() - 22, 300, 22));
    EXPECT_EQ(ui.button("Run selected tests").getBottom(), ui.panel->getHeight() - 27);
    EXPECT_EQ(ui.button("Select all").getBottom(), ui.panel->getHeight() - 54);
}

TEST_F(UnitTestsPanelTest, SelectAllTicksEveryRowAndASecondPressUnticksThemAgain)
{
    CountingTest a("a counting"), b("b counting");
    PanelWindow ui;
    // One row is ticked beforehand, so the first press has to tick the rest without inverting this
    // one.
    ui.tickBox("a counting").setToggleState(true, juce::dontSendNotification);

    ui.click(ui.button("Select all"));
    for (auto* test : juce::UnitTest::getAllTests())
        EXPECT_TRUE(ui.tickBox(test->getName()).getToggleState()) << test->getName();

    ui.click(ui.button("Select all"));
    for (auto* test : juce::UnitTest::getAllTests())
        EXPECT_FALSE(ui.tickBox(test->getName()).getToggleState()) << test->getName();
}

TEST_F(UnitTestsPanelTest, RunningWithNothingTickedReportsZeroInEveryCount)
{
    PanelWindow ui;
    ui.click(ui.button("Run selected tests"));
    ASSERT_TRUE(runUntil(
        [&] {
            return !ui.panel->isRunning() &&
                   juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
        },
        5000));
    EXPECT_EQ(takeAlerts(), juce::StringArray("Test results. 0 tests performed, 0 passed, 0 failed"));
}

TEST_F(UnitTestsPanelTest, RunsTheTickedTestsOnItsOwnThreadAndAddsUpTheirResults)
{
    CountingTest ticked("counting ticked"), unticked("counting unticked");
    PanelWindow ui;
    // This box starts ticked, so the click turns it off.
    ui.click(ui.button("Assert on failures"));
    ui.click(ui.tickBox("counting ticked"));
    ui.click(ui.tickBox("vj::Compare version strings"));
    ui.click(ui.button("Run selected tests"));

    ASSERT_TRUE(runUntil(
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 5000));
    // The ticked counting test contributes 2 passes, which leaves 10 for the version string test;
    // the unticked one would have raised the total to 14.
    EXPECT_EQ(takeAlerts(), juce::StringArray("Test results. 12 tests performed, 12 passed, 0 failed"));
    EXPECT_EQ(ticked.runs, 1);
    EXPECT_EQ(unticked.runs, 0);
}

TEST_F(UnitTestsPanelTest, ARunPressedDuringARunStartsAfterItWithoutHoldingTheMessageThread)
{
    GatedTest gated("gated");
    PanelWindow ui;
    ui.click(ui.button("Assert on failures"));
    ui.click(ui.tickBox("gated"));
    ui.click(ui.button("Run selected tests"));
    ASSERT_TRUE(runUntil([&] { return ui.panel->isRunning(); }, 2000));

    // If this click waited for the first run, it would never return, because the gate is opened
    // further down on this same thread.
    ui.click(ui.button("Run selected tests")); // returns while the first run still waits at its gate
    EXPECT_EQ(gated.completedRuns, 0);

    gated.gate.signal();
    ASSERT_TRUE(runUntil([&] { return gated.completedRuns == 2 && !ui.panel->isRunning(); }, 10000));
    // The second alert may come after the run has ended. The result is not checked here because
    // the comparison below fails anyway if an alert is missing.
    runUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 2; }, 2000);
    EXPECT_EQ(takeAlerts(), juce::StringArray({"Test results. 1 tests performed, 1 passed, 0 failed",
                                               "Test results. 1 tests performed, 1 passed, 0 failed"}));
}

TEST_F(UnitTestsPanelTest, ClosingThePanelDuringARunEndsTheRunAfterTheCurrentTestWithoutWaitingForIt)
{
    // Both tests are declared outside the inner block, so they outlive the panel while the run
    // still uses them.
    GatedTest gated("a gated");
    CountingTest later("b counting");
    {
        PanelWindow ui;
        ui.click(ui.button("Assert on failures"));
        ui.click(ui.tickBox("a gated"));
        ui.click(ui.tickBox("b counting"));
        ui.click(ui.button("Run selected tests"));
        ASSERT_TRUE(runUntil([&] { return ui.panel->isRunning(); }, 2000));
    } // the panel and its window close while the gated test waits

    gated.gate.signal();
    ASSERT_TRUE(runUntil([&] { return gated.completedRuns == 1; }, 5000));
    // Leaves time for a wrongly continued run to start the second test or show an alert.
    runFor(100);
    EXPECT_EQ(later.runs, 0);
    EXPECT_TRUE(takeAlerts().isEmpty());
}

TEST_F(UnitTestsPanelTest, TheDialogOpensCentredWithThePanelAndClosesOnEscape)
{
    vj::showUnitTestsDialog();
    runFor(50);

    juce::DialogWindow* dialog = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* d = dynamic_cast<juce::DialogWindow*>(juce::Desktop::getInstance().getComponent(i)))
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Available unit tests");
    auto* panel = dynamic_cast<vj::UnitTestsPanel*>(dialog->getContentComponent());
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(panel->getWidth(), 300) << panel->getHeight();
    EXPECT_TRUE(dialog->isCurrentlyModal());

    const auto image = panel->createComponentSnapshot(panel->getLocalBounds());
    const auto file = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                          .getSiblingFile("unit-tests-panel.png");
    // A FileOutputStream starts at the end of an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);

    // Becomes null when the dialog is deleted, so the wait below can tell that it is gone without
    // touching it.
    juce::Component::SafePointer<juce::Component> safe(dialog);
    static_cast<juce::Component*>(dialog)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(runUntil([&] { return safe == nullptr; }, 2000));
}

} // namespace
