#include "vj/core/base/Folders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Every data folder of the framework lives below a fresh temporary folder for this run.
    const auto dataRoot = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getNonexistentChildFile("vantor-test-data", {}, false);
    dataRoot.createDirectory();
    vj::setDataRootForTesting(dataRoot);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    dataRoot.deleteRecursively();
    return result;
}
