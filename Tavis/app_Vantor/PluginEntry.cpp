#include "Tavis/app_Vantor/Core.h"
#include "vj/core/ScopedTimeLog.h"

// Entry point every plug-in format wrapper calls to create the product's processor. Never null: when
// the shared resources failed, the answer is the silent fallback processor that owns the core.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    const vj::ScopedTimeLog timeLog("plug-in loading");
    auto* core = new Core();
    core->markInitialised();
    return core->getEffectiveProcessor();
}
