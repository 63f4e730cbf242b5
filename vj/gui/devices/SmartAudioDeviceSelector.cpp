#include "vj/gui/devices/SmartAudioDeviceSelector.h"

namespace vj
{
namespace
{
// JUCE keeps its selector's refresh (device type, device panel, MIDI lists) private, and the one
// change callback here overrides the library's. An explicit instantiation may name a private
// member, so this hands out a pointer to it.
struct RefreshAllControls
{
    friend auto refreshAllControlsMember(RefreshAllControls);
};

template <auto member, typename Tag> struct PrivateMember
{
    friend auto refreshAllControlsMember(Tag) { return member; }
};

template struct PrivateMember<&juce::AudioDeviceSelectorComponent::updateAllControls, RefreshAllControls>;
} // namespace

SmartAudioDeviceSelector::SmartAudioDeviceSelector(juce::AudioDeviceManager& manager, int minInputChannels,
                                                   int maxInputChannels, int minOutputChannels,
                                                   int maxOutputChannels, bool showMidiInputs,
                                                   bool showMidiOutputs, bool showChannelsAsStereoPairs,
                                                   bool hideAdvancedOptions)
    : juce::AudioDeviceSelectorComponent(manager, minInputChannels, maxInputChannels, minOutputChannels,
                                         maxOutputChannels, showMidiInputs, showMidiOutputs,
                                         showChannelsAsStereoPairs, hideAdvancedOptions)
{
    deviceManager.addChangeListener(static_cast<DummyChangeListener*>(this));
    fitHeight();
}

SmartAudioDeviceSelector::~SmartAudioDeviceSelector()
{
    deviceManager.removeChangeListener(static_cast<DummyChangeListener*>(this));
}

void SmartAudioDeviceSelector::fitHeight()
{
    int top = 100;
    int bottom = 100;
    for (auto* child : getChildren())
    {
        top = juce::jmin(top, child->getY());
        bottom = juce::jmax(bottom, child->getBottom());
    }

    // No new layout at the fitted height: JUCE's layout would set its own height again, and it
    // sizes the MIDI input list to the height it is given, so the list would shrink on every fit.
    // The children keep their places.
    const juce::ScopedValueSetter<bool> fittingNow(fitting, true);
    setSize(getWidth(), bottom + top);
}

void SmartAudioDeviceSelector::resized()
{
    if (fitting)
        return;
    const juce::ScopedValueSetter<bool> layingOutNow(layingOut, true);
    juce::AudioDeviceSelectorComponent::resized();
    fitHeight();
}

void SmartAudioDeviceSelector::childBoundsChanged(juce::Component*)
{
    if (!layingOut)
        resized();
}

void SmartAudioDeviceSelector::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The library's refresh shows the new device type, rebuilds the device panel and the MIDI lists
    // and lays them out; the device panel may have grown or shrunk with the new device, so the
    // controls below it move before the height is fitted to them.
    (this->*refreshAllControlsMember(RefreshAllControls{}))();
    resized();
}

} // namespace vj
