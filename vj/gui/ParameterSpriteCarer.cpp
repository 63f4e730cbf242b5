#include "vj/gui/ParameterSpriteCarer.h"

#include "vj/core/PluginCore.h"

namespace vj
{

ParameterSpriteCarer::ParameterSpriteCarer(PluginCore& coreToUse, const ParameterRef& parameterToShow,
                                           AbstractSpriteComponent& spriteToSet)
    : SingleParameterWidgetCarer(coreToUse, parameterToShow), sprite(spriteToSet)
{
}

void ParameterSpriteCarer::setInverted(bool shouldBeInverted)
{
    if (shouldBeInverted == inverted)
        return;
    inverted = shouldBeInverted;
    refresh();
}

void ParameterSpriteCarer::updateWidget()
{
    if (!hasParameterName())
        return;
    const int last = juce::jmax(0, sprite.getNumFrames() - 1);
    const float value = core.getParameterValue(parameter);
    int frame = std::isfinite(value) ? juce::jlimit(0, last, (int)value) : 0;
    if (inverted)
        frame = last - frame;
    sprite.setFrame(frame);
}

} // namespace vj
