#include "Tavis/app_Vantor/PassThroughProcessor.h"

// Entry point every plug-in format wrapper calls to create the product's processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PassThroughProcessor();
}
