/*
 * Lists the registered JUCE tests as tick boxes and runs the ticked ones on a background thread,
 * so the message thread stays free for tests that need it. A click on the run button becomes a
 * request that starts at once or waits for the current run. Results return through an asynchronous
 * call to the message thread, which reports them and starts the waiting request. A panel closed
 * during a run hands its thread to a shared list, and that same call later deletes it.
 */
#include "vj/devtools/UnitTestsPanel.h"

namespace vj
{

namespace
{
constexpr int kRowHeight = 22;
constexpr int kPanelWidth = 300;

juce::LookAndFeel& panelLookAndFeel()
{
    static juce::LookAndFeel_V2 lookAndFeel;
    return lookAndFeel;
}

/** Runner threads of destroyed panels, kept until their run has ended. Message thread only. */
juce::OwnedArray<LambdaThread>& finishingRunners()
{
    static juce::OwnedArray<LambdaThread> runners;
    return runners;
}

void deleteFinishedRunner(LambdaThread* runner)
{
    auto& runners = finishingRunners();
    // The pointer is only compared here, not dereferenced: a panel destroyed after its thread had
    // ended, but before this call arrived, has already deleted the runner itself.
    if (!runners.contains(runner))
        return;
    // The call that leads here is posted from the thread's own function, which may still be
    // returning, so wait for it before deleting the thread.
    runner->stopThread(10000);
    runners.removeObject(runner);
}

/** Stops between tests once its thread is asked to exit. */
class ThreadAwareRunner : public juce::UnitTestRunner
{
public:
    explicit ThreadAwareRunner(juce::Thread& thread) : thread(thread) {}
    bool shouldAbortTests() override { return thread.threadShouldExit(); }

private:
    juce::Thread& thread;
};
} // namespace

UnitTestsPanel::UnitTestsPanel() : runnerThread(std::make_unique<LambdaThread>("testRunnerThread"))
{
    setLookAndFeel(&panelLookAndFeel());

    for (auto* test : juce::UnitTest::getAllTests())
    {
        auto tickBox = std::make_unique<juce::ToggleButton>(test->getName());
        list.addAndMakeVisible(*tickBox);
        rows[test->getName()] = Row{std::move(tickBox), test};
    }

    int i = 0;
    for (auto& [name, row] : rows)
        row.tickBox->setBounds(0, kRowHeight * i++, kPanelWidth, kRowHeight);
    list.setSize(kPanelWidth, kRowHeight * (int)rows.size());
    // The panel keeps ownership of the list; the viewport must not delete it.
    viewport.setViewedComponent(&list, false);

    selectAllButton.onClick = [this] { toggleAllRows_(); };
    runButton.onClick = [this] { requestRun_(); };
    assertOnFailuresBox.setToggleState(true, juce::dontSendNotification);

    addAndMakeVisible(viewport);
    addAndMakeVisible(selectAllButton);
    addAndMakeVisible(runButton);
    addAndMakeVisible(assertOnFailuresBox);
    // Set last, because it triggers resized(), which lays out the children and rows made above.
    // The buttons and gaps take 3 * 22 + 20 = 86 of the extra 100 pixels, so the list fits without
    // scrolling at this size.
    setSize(kPanelWidth, list.getHeight() + 100);
}

UnitTestsPanel::~UnitTestsPanel()
{
    if (runnerThread->isThreadRunning())
    {
        // The current test may be waiting for the message thread: leave the thread to end by itself.
        runnerThread->signalThreadShouldExit();
        finishingRunners().add(runnerThread.release());
    }
    // The shared look-and-feel outlives the panel, so detach from it before the component goes.
    setLookAndFeel(nullptr);
}

void UnitTestsPanel::resized()
{
    auto area = getLocalBounds();
    assertOnFailuresBox.setBounds(area.removeFromBottom(kRowHeight));
    area.removeFromBottom(5);
    runButton.setBounds(area.removeFromBottom(kRowHeight));
    area.removeFromBottom(5);
    selectAllButton.setBounds(area.removeFromBottom(kRowHeight));
    area.removeFromBottom(10);
    viewport.setBounds(area);

    // Leaves room for the vertical scroll bar, so that it doesn't force a horizontal one.
    const int width = getWidth() - viewport.getScrollBarThickness();
    for (auto& [name, row] : rows)
        row.tickBox->setSize(width, row.tickBox->getHeight());
    list.setSize(width, list.getHeight());
}

bool UnitTestsPanel::isRunning() const
{
    return runnerThread->isThreadRunning();
}

void UnitTestsPanel::toggleAllRows_()
{
    // One unticked row is enough to make the click tick everything; only a fully ticked list is
    // cleared.
    bool allTicked = true;
    for (auto& [name, row] : rows)
        allTicked = allTicked && row.tickBox->getToggleState();
    for (auto& [name, row] : rows)
        row.tickBox->setToggleState(!allTicked, juce::dontSendNotification);
}

void UnitTestsPanel::requestRun_()
{
    RunRequest request;
    for (auto& [name, row] : rows)
        if (row.tickBox->getToggleState())
            request.tests.add(row.test);
    request.assertOnFailure = assertOnFailuresBox.getToggleState();

    if (runnerThread->isThreadRunning())
        pendingRun = std::make_unique<RunRequest>(std::move(request));
    else
        startRun_(request);
}

void UnitTestsPanel::startRun_(const RunRequest& request)
{
    runnerThread->stopThread(10000); // a thread that has ended its run; returns at once
    auto* thread = runnerThread.get();
    // The request is copied into the lambda, so later changes to the tick boxes don't affect this
    // run. The safe pointer becomes null if the panel is deleted, while the raw thread pointer
    // stays usable during the run because the panel or the shared list owns it.
    runnerThread->start(
        [thread, request, panel = juce::Component::SafePointer<UnitTestsPanel>(this)]
        {
            ThreadAwareRunner runner(*thread);
            runner.setAssertOnFailure(request.assertOnFailure);
            // Seed 0 lets JUCE choose a random seed for the run.
            runner.runTests(request.tests, 0);

            int passes = 0, failures = 0;
            for (int i = 0; i < runner.getNumResults(); ++i)
            {
                passes += runner.getResult(i)->passes;
                failures += runner.getResult(i)->failures;
            }
            // The panel may be touched on the message thread only, so the test thread passes just
            // the totals.
            juce::MessageManager::callAsync(
                [panel, thread, passes, failures]
                {
                    if (auto* owner = panel.getComponent())
                        owner->runEnded_(passes, failures);
                    else
                        deleteFinishedRunner(thread);
                });
        });
}

void UnitTestsPanel::runEnded_(int passes, int failures)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, "Test results",
                                           juce::String(passes + failures) + " tests performed, " +
                                               juce::String(passes) + " passed, " + juce::String(failures) +
                                               " failed");
    if (pendingRun != nullptr)
    {
        // Empties the slot before starting, so the request runs once and a new click can queue
        // another.
        const auto request = std::move(pendingRun);
        startRun_(*request);
    }
}

void showUnitTestsDialog()
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Available unit tests";
    // The dialog owns the panel, so closing it runs the destructor that deals with an active run.
    options.content.setOwned(new UnitTestsPanel());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.componentToCentreAround = nullptr;
    options.launchAsync();
}

} // namespace vj
