#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** An analogue meter needle: a line that turns about a pivot, optionally with a shadow line
    beside it. The owner sets the angle from its meter value; angle 0 points right and positive
    angles turn counter-clockwise on screen. */
class NeedleMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        needleColourId = 0x20002010,
        shadowColourId = 0x20002011,
    };

    explicit NeedleMeter(const juce::String& name);

    void setAngle(float radians);
    void setNeedle(juce::Point<float> pivot, float length, float thickness);
    /** A thickness of 0 draws no shadow. */
    void setShadow(juce::Point<float> offset, float thickness);

    float getAngle() const { return angle; }
    /** The needle's free end in the component's coordinates. */
    juce::Point<float> getNeedleEnd() const;

    void paint(juce::Graphics& g) override;

private:
    juce::Point<float> pivot;
    float length = 0.0f;
    float thickness = 0.0f;
    float shadowThickness = 0.0f;
    juce::Point<float> shadowOffset;
    float angle = 0.0f;
};

} // namespace vj
