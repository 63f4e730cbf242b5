#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One factory preset: a name and the parameter values (in units) that differ from the defaults. */
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

/** One bank of factory presets, all made for one revision of the compressor. */
struct FactoryBank
{
    juce::String name;
    int revision; // the item value of the "revision" parameter
    std::vector<FactoryPreset> presets;
};

/** The factory banks the installation ships, in bank order. */
const std::vector<FactoryBank>& factoryBanks();
