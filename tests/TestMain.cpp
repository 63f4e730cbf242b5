#include "vj/core/base/Folders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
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
