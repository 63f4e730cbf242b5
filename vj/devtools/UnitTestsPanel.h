#pragma once

#include "vj/core/base/LambdaThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace vj
{

/** Developer panel listing every registered juce::UnitTest with a tick box; runs the ticked ones
    on its own thread "testRunnerThread" and reports the totals in an alert "Test results".

    Some tests hand work to the message thread and wait for it, so the panel never waits for its
    runner on the message thread: a press of "Run selected tests" during a run is kept and starts
    when the run has ended, and destroying the panel during a run ends that run after its current
    test, without waiting; the finished thread is deleted on the message thread later. */
class UnitTestsPanel : public juce::Component
{
public:
    UnitTestsPanel();
    ~UnitTestsPanel() override;

    void resized() override;

    /** Whether the runner thread is running tests. */
    bool isRunning() const;

private:
    struct Row
    {
        std::unique_ptr<juce::ToggleButton> tickBox;
        juce::UnitTest* test = nullptr;
    };

    struct RunRequest
    {
        juce::Array<juce::UnitTest*> tests;
        bool assertOnFailure = false;
    };

    void toggleAllRows_();
    void requestRun_();
    void startRun_(const RunRequest& request);
    void runEnded_(int passes, int failures);

    std::map<juce::String, Row> rows;
    juce::Component list;
    juce::Viewport viewport;
    juce::TextButton selectAllButton{"Select all"};
    juce::TextButton runButton{"Run selected tests"};
    juce::ToggleButton assertOnFailuresBox{"Assert on failures"};
    std::unique_ptr<LambdaThread> runnerThread;
    std::unique_ptr<RunRequest> pendingRun;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UnitTestsPanel)
};

/** Opens a new panel in a modal dialog "Available unit tests" that deletes itself when closed. */
void showUnitTestsDialog();

} // namespace vj
