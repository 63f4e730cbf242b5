// The VST2 entry point: JUCE's (built as juceVSTPluginMain), entered under a FormatEntryGuard.
// JUCE's legacy "main" symbol, which hosts older than VST 2.4 look for, goes to JUCE's directly.
#include "Tavis/app_Vantor/FormatEntryGuard.h"

#include <cstdint>

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffect.h>
}

#undef VSTPluginMain

extern "C" Vst2::AEffect* juceVSTPluginMain(Vst2::audioMasterCallback host);

extern "C" __attribute__((visibility("default"))) Vst2::AEffect* VSTPluginMain(Vst2::audioMasterCallback host)
{
    const FormatEntryGuard guard;
    return juceVSTPluginMain(host);
}
