/*
 * Carries one parameter between host and core as a normalised value: sending publishes the core's
 * current value, and applying writes the host's value into the core. A stored reference identifies
 * the parameter in both directions.
 */
#include "Tavis/TavisCore.h"

#include "vj/core/base/MessageThread.h"

namespace
{
vj::Parameter& parameterOf(TavisCore& core, const vj::ParameterRef& ref)
{
    // The parameter must already exist in the current setup, because the result is dereferenced
    // and the assertion only checks debug builds.
    auto* parameter = core.getSetup()->findParameter(ref, false);
    jassert(parameter != nullptr);
    return *parameter;
}
} // namespace

TavisCore::Automation::Automation(TavisCore& owner, const vj::ParameterRef& reference)
    : vj::PluginAutomation(owner, "ta" + reference.name, parameterOf(owner, reference).getLabel(),
                           parameterOf(owner, reference).getDefaultNormalised()),
      tavisCore(owner), ref(reference)
{
}

bool TavisCore::Automation::matches(const vj::ParameterRef& other) const
{
    return other == ref;
}

void TavisCore::Automation::sendValueToHost()
{
    publishValue(tavisCore.getParameterNormalised(ref));
}

void TavisCore::Automation::applyHostValue(bool)
{
    // The value is set on whichever thread this runs; the thread check only decides the notify
    // flag.
    const bool notify = vj::isOnMessageThread(true, false);
    tavisCore.setParameterNormalised(ref, getValue(), notify);
}
