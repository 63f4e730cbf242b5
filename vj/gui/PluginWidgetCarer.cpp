/*
 * Registers the carer with the core for as long as it lives.
 */
#include "vj/gui/PluginWidgetCarer.h"

namespace vj
{

PluginWidgetCarer::PluginWidgetCarer(PluginCore& c) : core(c)
{
    core.addListener(this);
}

PluginWidgetCarer::~PluginWidgetCarer()
{
    core.removeListener(this);
}

} // namespace vj
