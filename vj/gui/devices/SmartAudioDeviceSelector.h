#pragma once

#include "vj/core/base/DummyChangeListener.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace vj
{

/** JUCE's audio-device selector, sized to its contents: its height leaves as much room below the
    lowest control as above the highest one. The height is the lowest control's bottom (at least
    100) plus the space above the highest control (at most 100).

    JUCE's selector sets its own height at the end of every layout, so every layout here ends with a
    fit. Whenever the device manager reports a change, the selector runs the library's own refresh
    (the device type shown, the device panel, the MIDI lists), lays itself out again and refits: it
    listens to the manager through its own DummyChangeListener base as well as through the
    registration JUCE's selector makes, and the one change callback below serves both in place of
    the library's. A control that changes its own size outside a layout (the
    device panel showing or hiding its advanced settings) is followed by a layout and a fit too. */
class SmartAudioDeviceSelector : public juce::AudioDeviceSelectorComponent, public DummyChangeListener
{
public:
    SmartAudioDeviceSelector(juce::AudioDeviceManager& manager, int minInputChannels, int maxInputChannels,
                             int minOutputChannels, int maxOutputChannels, bool showMidiInputs,
                             bool showMidiOutputs, bool showChannelsAsStereoPairs, bool hideAdvancedOptions);
    ~SmartAudioDeviceSelector() override;

    /** Sets the height to the lowest child's bottom plus the space above the highest child. */
    void fitHeight();

    void resized() override;
    void childBoundsChanged(juce::Component* child) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    bool layingOut = false;
    bool fitting = false;
};

} // namespace vj
