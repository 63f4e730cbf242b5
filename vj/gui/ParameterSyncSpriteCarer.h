#pragma once

#include "vj/gui/SingleParameterWidgetCarer.h"
#include "vj/gui/box/AbstractSpriteComponent.h"

namespace vj
{

/** Shows a syncable parameter's synced mode as sprite frame 1 (synced) or 0. The reference must name
    an existing parameter. */
class ParameterSyncSpriteCarer : public SingleParameterWidgetCarer
{
public:
    ParameterSyncSpriteCarer(PluginCore& core, const ParameterRef& parameter,
                             AbstractSpriteComponent& sprite);

    void updateWidget() override;

private:
    AbstractSpriteComponent& sprite;
};

} // namespace vj
