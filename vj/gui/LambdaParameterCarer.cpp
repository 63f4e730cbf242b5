/*
 * Turns widget updates into calls of an optional function, passing the carer itself.
 */
#include "vj/gui/LambdaParameterCarer.h"

namespace vj
{

LambdaParameterCarer::LambdaParameterCarer(PluginCore& c, const ParameterRef& p)
    : SingleParameterWidgetCarer(c, p)
{
}

void LambdaParameterCarer::updateWidget()
{
    if (onUpdate)
        onUpdate(*this);
}

} // namespace vj
