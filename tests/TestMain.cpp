#include "vj/core/base/Folders.h"

#include <csignal>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    // A write to a socket or pipe whose other end has gone returns an error instead of ending the
    // test process, as it does in the hosts that ignore SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    juce::ScopedJuceInitialiser_GUI juce;

    // Every data folder of the framework lives below a fresh temporary folder for this run. The
    // name is unique per process: test processes run in parallel and each deletes its own.
    const auto dataRoot = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile("vantor-test-data-" + juce::Uuid().toString());
    dataRoot.createDirectory();
    vj::setDataRootForTesting(dataRoot);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    dataRoot.deleteRecursively();
    return result;
}
