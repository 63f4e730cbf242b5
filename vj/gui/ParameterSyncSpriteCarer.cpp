/*
 * Picks one of two sprite frames from the parameter's synced state, leaving a sprite without
 * frames alone.
 */
#include "vj/gui/ParameterSyncSpriteCarer.h"

namespace vj
{

ParameterSyncSpriteCarer::ParameterSyncSpriteCarer(PluginCore& c, const ParameterRef& p,
                                                   AbstractSpriteComponent& s)
    : SingleParameterWidgetCarer(c, p), sprite(s)
{
}

void ParameterSyncSpriteCarer::updateWidget()
{
    const int frames = sprite.getNumFrames();
    if (frames <= 0)
        return;
    // The limit keeps a sprite with a single frame on frame 0 even when synced.
    sprite.setFrame(juce::jlimit(0, frames - 1, core.isParameterSynced(parameter) ? 1 : 0));
}

} // namespace vj
