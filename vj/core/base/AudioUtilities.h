#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vj
{

/** "IN = { Stereo, }, OUT = { Stereo, }" for a stereo effect: each bus's channel-set description
    followed by ", ". */
juce::String busesLayoutToText(const juce::AudioProcessor::BusesLayout& layout);

/** Total channels of all input buses (inputs true) or of all output buses. */
int countBusChannels(const juce::AudioProcessor::BusesLayout& layout, bool inputs) noexcept;

/** Zeroes channels first to end - 1 (clipped to the buffer) unless the buffer is marked clear.
    Real-time safe. */
void clearChannels(juce::AudioBuffer<float>& buffer, int first, int end);

/** Copies channel first - 1 into each channel first to end - 1 (clipped to the buffer) and marks
    the buffer as not clear. Nothing when first < 1, first >= end or the buffer has no samples.
    Real-time safe. */
void duplicateChannel(juce::AudioBuffer<float>& buffer, int first, int end);

/** One line describing the message for logs, followed by its channel and time stamp. */
juce::String midiMessageToText(const juce::MidiMessage& message);

} // namespace vj
