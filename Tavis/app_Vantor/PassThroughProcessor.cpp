/*
 * Lets audio through by leaving the input channels of the buffer untouched, and saves and restores
 * a small ValueTree as XML.
 */
#include "Tavis/app_Vantor/PassThroughProcessor.h"

#include "Tavis/app_Vantor/ProductInfo.h"

PassThroughProcessor::PassThroughProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    state.setProperty("version", ProductInfo::version, nullptr);
}

const juce::String PassThroughProcessor::getName() const
{
    return ProductInfo::name;
}

// Mono to stereo is refused because both sides must match. A pair of disabled buses matches too,
// but is neither mono nor stereo, so it is refused as well.
bool PassThroughProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void PassThroughProcessor::prepareToPlay(double, int) {}

void PassThroughProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    midi.clear();
    // Channels beyond the inputs may hold leftover data, so they are silenced.
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
}

void PassThroughProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void PassThroughProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Unreadable data or a foreign tag leaves the current state alone. An accepted state replaces
    // the whole tree, including the version set in the constructor.
    if (auto xml = getXmlFromBinary(data, sizeInBytes))
        if (xml->hasTagName(state.getType()))
            state = juce::ValueTree::fromXml(*xml);
}
