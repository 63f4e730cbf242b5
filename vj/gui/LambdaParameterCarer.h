#pragma once

#include "vj/gui/SingleParameterWidgetCarer.h"

#include <functional>

namespace vj
{

/** Calls a function instead of updating a widget: on refresh, on changes of its parameter and on
    state loads. */
class LambdaParameterCarer : public SingleParameterWidgetCarer
{
public:
    LambdaParameterCarer(PluginCore& core, const ParameterRef& parameter);

    void updateWidget() override;

    std::function<void(LambdaParameterCarer&)> onUpdate;
};

} // namespace vj
