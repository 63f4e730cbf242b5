/*
 * Turns the parameter's index into a frame number, mirrored when reversed, and leaves a sprite
 * without frames alone.
 */
#include "vj/gui/ParameterSpriteCarer.h"

namespace vj
{

ParameterSpriteCarer::ParameterSpriteCarer(PluginCore& c, const ParameterRef& p, AbstractSpriteComponent& s)
    : SingleParameterWidgetCarer(c, p), sprite(s)
{
}

void ParameterSpriteCarer::setReversed()
{
    if (reversed)
        return;
    reversed = true;
    refresh();
}

void ParameterSpriteCarer::updateWidget()
{
    const int frames = sprite.getNumFrames();
    if (frames <= 0)
        return;
    const int index = juce::jlimit(0, frames - 1, core.getParameterIndex(parameter));
    // With 5 frames, index 7 is limited to 4, which reversed gives frame 0.
    sprite.setFrame(reversed ? frames - 1 - index : index);
}

} // namespace vj
