#include "vj/core/PluginAutomation.h"

#include "vj/core/PluginCore.h"
#include "vj/core/base/MessageThread.h"

namespace vj
{

PluginAutomation::PluginAutomation(PluginCore& c, const juce::String& parameterId,
                                   const juce::String& hostName, float defaultVal)
    : juce::AudioProcessorParameterWithID(juce::ParameterID(parameterId, 0), hostName), core(c),
      defaultValue(defaultVal), value(defaultVal), asyncCaller(*this)
{
}

PluginAutomation::~PluginAutomation() = default;

float PluginAutomation::getValueForText(const juce::String& text) const
{
    return static_cast<float>(text.getDoubleValue());
}

void PluginAutomation::setValue(float newValue)
{
    const bool changed = value.exchange(newValue) != newValue;
    route_(changed);
}

void PluginAutomation::route_(bool changed)
{
    if (gestureDepth.load() > 0)
        return;

    const bool justEnded = gestureJustEnded.exchange(false);
    if (!justEnded && !changed && ignoreUnchangedFromHost)
        return;

    if (deferOffMessageThread && !isOnMessageThread(true, false))
    {
        asyncCaller.markPending(changed);

        auto* processor = core.getCachedEffectiveProcessor();
        if (processor == nullptr || !processor->isNonRealtime())
            return;

        // Offline: give the message thread one chance, then apply here.
        juce::Thread::yield();
        if (!asyncCaller.isPending() || !applyAtOnceWhenOffline)
            return;
        applyHostValue(changed);
        if (!keepPendingAfterOfflineApply)
            asyncCaller.clearPending();
        return;
    }

    applyNow(changed);
}

void PluginAutomation::applyPendingHostValue()
{
    if (!asyncCaller.isPending())
        return;
    if (!isOnMessageThread(true, true))
    {
        applyHostValue(true);
        return;
    }
    asyncCaller.clearPending();
    applyNow(asyncCaller.takeChanged());
}

void PluginAutomation::ActionFromHostAsyncCaller::markPending(bool changed) noexcept
{
    if (changed)
        pendingChanged.store(true);
    trigger();
}

void PluginAutomation::ActionFromHostAsyncCaller::handleNotification()
{
    automation.applyNow(pendingChanged.exchange(false));
}

void PluginAutomation::beginGesture()
{
    if (gestureDepth.fetch_add(1) == 0)
        beginChangeGesture();
}

void PluginAutomation::endGesture()
{
    int depth = gestureDepth.load();
    while (depth > 0 && !gestureDepth.compare_exchange_weak(depth, depth - 1))
    {
    }
    if (depth == 1)
    {
        endChangeGesture();
        gestureJustEnded.store(true);
    }
}

void PluginAutomation::notifyCoreChange(const ParameterRef& ref, bool changed)
{
    if (changed || !forwardOnlyChangesToHost)
        coreValueChanged(ref, changed);
}

juce::String PluginAutomation::describe() const
{
    return "auto:" + getName(1024) + " value:" + juce::String(getValue()) +
           " gestures:" + juce::String(getGestureDepth());
}

} // namespace vj
