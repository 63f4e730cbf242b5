/*
 * Shows the box frame selected by the inherited frame number, taking its initial size and its
 * click area from the box's hit-test image; without that image the constructor sets no size and
 * hitTest() accepts each point it is given.
 */
#include "vj/gui/box/SpriteComponent.h"

#include "vj/gui/box/LookAndFeelBase.h"

namespace vj::box
{

SpriteComponent::SpriteComponent(Box& box, std::optional<Box::PreloadFrames> preloadMode) : box_(box)
{
    if (preloadMode)
        box.preloadFrames(*preloadMode);
    if (const auto& mask = box.getHitTestImage(); !mask.isNull())
        setSize(mask.getWidth(), mask.getHeight());
    setColour(LookAndFeelBase::disabledColourId, juce::Colours::black.withAlpha(0.5f));
}

SpriteComponent::SpriteComponent(Box& box, Box::PreloadFrames preloadMode)
    : SpriteComponent(box, std::optional<Box::PreloadFrames>(preloadMode))
{
}

void SpriteComponent::paint(juce::Graphics& g)
{
    // A frame number outside the box's range paints nothing.
    if (juce::isPositiveAndBelow(getFrame(), getNumFrames()))
        LookAndFeelBase::drawWidgetImage(g, *this, box_.getFrame(getFrame()));
}

bool SpriteComponent::hitTest(int x, int y)
{
    const auto& mask = box_.getHitTestImage();
    return mask.isNull() || mask.hitTest(x, y);
}

} // namespace vj::box
