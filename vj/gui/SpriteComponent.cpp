/*
 * Paints the frame selected through the base class from its own copy of the frame set, passing on
 * the enabled state for dimming.
 */
#include "vj/gui/SpriteComponent.h"

namespace vj
{

SpriteComponent::SpriteComponent(const juce::String& componentName, const SpriteFrames& frames)
    : AbstractSpriteComponent(componentName), frames_(frames)
{
}

void SpriteComponent::paint(juce::Graphics& g)
{
    frames_.drawFrame(g, getFrame(), isEnabled());
}

} // namespace vj
