#pragma once

#include <juce_events/juce_events.h>

namespace vj
{

/** A juce::ChangeListener base of the framework's own, for a class that already is a
    juce::ChangeListener through a library base (as juce::AudioDeviceSelectorComponent is): the
    class can register this base with broadcasters of its own without touching the library's
    registrations. changeListenerCallback stays abstract; one override serves both bases and
    tells the broadcasters apart by its argument. */
class DummyChangeListener : public juce::ChangeListener
{
};

} // namespace vj
