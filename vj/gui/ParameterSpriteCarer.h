#pragma once

#include "vj/gui/SingleParameterWidgetCarer.h"
#include "vj/gui/box/AbstractSpriteComponent.h"

namespace vj
{

/** Shows a parameter as a sprite frame: the value read as an integer, clamped to the frames, counted
    from the last frame when inverted. */
class ParameterSpriteCarer : public SingleParameterWidgetCarer
{
public:
    ParameterSpriteCarer(PluginCore& core, const ParameterRef& parameter, AbstractSpriteComponent& sprite);

    void setInverted(bool shouldBeInverted);
    bool isInverted() const noexcept { return inverted; }
    void updateWidget() override;

private:
    AbstractSpriteComponent& sprite;
    bool inverted = false;
};

} // namespace vj
