#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** The dot shown while the current preset has unsaved changes. It has no state of its own: its
    owner shows and hides it. */
class PresetDirtyIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        indicatorColourId = 0x20002390
    };

    explicit PresetDirtyIndicator(const juce::String& name);

    /** Where the dot sits inside the bounds: juce::Justification flags. */
    void setJustification(int flags);
    int getJustification() const noexcept { return justification; }

    /** The dot's square: a side of min(width, height), placed by the justification. */
    juce::Rectangle<float> getDotArea() const;

    void paint(juce::Graphics& g) override;

private:
    int justification = juce::Justification::left | juce::Justification::top;
};

} // namespace vj
