/*
 * Binds widget drawing and hit-testing to one box. Hit-test queries go to the box's mask image and
 * bounds each time, so nothing is cached here, while the drawing helpers are static and work from
 * the image they are given. The free functions at the end reach the same bounds from a component,
 * through whichever look-and-feel it currently uses. The box is held by reference and must outlive
 * this object, whose destructor may still call it.
 */
#include "vj/gui/box/LookAndFeelBase.h"

namespace vj::box
{

LookAndFeelBase::LookAndFeelBase(Box& box, int unloadDelaySeconds)
    : box_(box), unloadDelaySeconds_(unloadDelaySeconds)
{
    setColour(disabledColourId, juce::Colours::black.withAlpha(0.5f));
}

LookAndFeelBase::~LookAndFeelBase()
{
    // Zero also schedules an unload; only a negative delay skips it.
    if (unloadDelaySeconds_ >= 0)
        box_.scheduleUnload(unloadDelaySeconds_);
}

bool LookAndFeelBase::hitTest(juce::Component&, int x, int y)
{
    const auto& mask = box_.getHitTestImage();
    return mask.isNull() || mask.hitTest(x, y);
}

juce::Rectangle<int> LookAndFeelBase::getHitAreaAt(juce::Point<int> topLeft) const
{
    const auto& mask = box_.getHitTestImage();
    return {topLeft.x, topLeft.y, mask.getWidth(), mask.getHeight()};
}

juce::Rectangle<int> LookAndFeelBase::getHitTestBoundsFor(const juce::Component& component) const
{
    if (const auto bounds = box_.getHitTestBounds())
        return *bounds + component.getPosition();
    return component.getBounds();
}

juce::Rectangle<int> LookAndFeelBase::getHitTestBoundsAt(juce::Point<int> point) const
{
    if (const auto bounds = box_.getHitTestBounds())
        return *bounds + point;
    return {point.x, point.y, 0, 0};
}

void LookAndFeelBase::drawWidgetImage(juce::Graphics& g, const juce::Component& widget,
                                      const ScaledImage& image, bool isDisabledImage,
                                      juce::Point<int> position)
{
    if (image.isNull())
        return;
    // The saved state keeps the opacity set below from leaking into later drawing.
    const juce::Graphics::ScopedSaveState save(g);
    const bool full = widget.isEnabled() || isDisabledImage;
    g.setOpacity(full ? 1.0f : widget.findColour(disabledColourId).getFloatAlpha());
    image.drawAt(g, position.x, position.y);
}

int LookAndFeelBase::chooseFrame(float position, int numFrames)
{
    if (numFrames <= 0)
        return -1;
    if (numFrames == 1)
        return 0;
    // Adding 0.5 makes the truncating cast round to nearest: with 5 frames, position 0.6 gives 4 *
    // 0.6 + 0.5 = 2.9, so frame 2.
    const float frame = (float)(numFrames - 1) * position + 0.5f;
    // Checked before the conversion: a NaN or far-out position must not reach an int cast.
    if (!(frame >= 0.0f && frame < (float)numFrames))
        return -1;
    return (int)frame;
}

std::optional<juce::Rectangle<int>> getBoxHitTestBounds(juce::Component& component)
{
    if (auto* lookAndFeel = dynamic_cast<LookAndFeelBase*>(&component.getLookAndFeel()))
        return lookAndFeel->getBox().getHitTestBounds();
    return std::nullopt;
}

juce::Rectangle<int> getHitTestBoundsOf(juce::Component& component)
{
    if (const auto bounds = getBoxHitTestBounds(component))
        return *bounds;
    return component.getLocalBounds();
}

} // namespace vj::box
