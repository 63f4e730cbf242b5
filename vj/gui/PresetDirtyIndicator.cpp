/*
 * Draws a filled circle inside a component, placed by justification flags.
 */
#include "vj/gui/PresetDirtyIndicator.h"

namespace vj
{

PresetDirtyIndicator::PresetDirtyIndicator(const juce::String& name) : juce::Component(name) {}

void PresetDirtyIndicator::setJustification(int flags)
{
    justification = flags;
    repaint();
}

juce::Rectangle<float> PresetDirtyIndicator::getDotArea() const
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    // In a 30 by 10 component size is 10, so x is 10 when centred, 20 when right and 0 otherwise;
    // no height is spare, so y is 0 whatever the flags.
    const float size = juce::jmin(width, height);
    float x = 0.0f, y = 0.0f;
    if ((justification & juce::Justification::horizontallyCentred) != 0)
        x = (width - size) * 0.5f;
    else if ((justification & juce::Justification::right) != 0)
        x = width - size;
    if ((justification & juce::Justification::verticallyCentred) != 0)
        y = (height - size) * 0.5f;
    else if ((justification & juce::Justification::bottom) != 0)
        y = height - size;
    return {x, y, size, size};
}

void PresetDirtyIndicator::paint(juce::Graphics& g)
{
    // The true lets a colour set on a parent component apply when this one has none.
    g.setColour(findColour(indicatorColourId, true));
    g.fillEllipse(getDotArea());
}

} // namespace vj
