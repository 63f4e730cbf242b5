#pragma once

#include "vj/gui/SingleParameterWidgetCarer.h"
#include "vj/gui/box/AbstractSpriteComponent.h"

namespace vj
{

/** Shows a stepped parameter's index as the frame of a sprite (limited to its frames), optionally
    in reversed order. The reference must name an existing parameter. */
class ParameterSpriteCarer : public SingleParameterWidgetCarer
{
public:
    ParameterSpriteCarer(PluginCore& core, const ParameterRef& parameter, AbstractSpriteComponent& sprite);

    /** Turns reversed frame order on. */
    void setReversed();

    void updateWidget() override;

private:
    AbstractSpriteComponent& sprite;
    bool reversed = false;
};

} // namespace vj
