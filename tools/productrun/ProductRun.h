#pragma once

#include "Tavis/app_Vantor/Core.h"
#include "Tavis/app_Vantor/Editor.h"

#include <memory>

/** The product as the build-time picture tools run it, without a host: its data folders laid out
    below the tool's output folder as the installer lays them out, the plug-in prepared for stereo,
    and its editor. The editor goes before the plug-in. */
struct ProductRun
{
    /** Lays out the data folders below output ("data-root"), starts the plug-in and opens its
        editor; false, with the reason on std::cerr, when any of it fails. */
    bool start(const juce::File& output, double sampleRate, int blockSize);

    std::unique_ptr<juce::AudioProcessor> processor;
    Core* core = nullptr;
    std::unique_ptr<juce::Component> content;
    Editor* editor = nullptr;
};
