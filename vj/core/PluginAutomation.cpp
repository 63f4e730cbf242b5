#include "vj/core/PluginAutomation.h"

#include "vj/core/PluginCore.h"
#include "vj/core/base/MessageThread.h"

namespace vj
{

PluginAutomation::PluginAutomation(PluginCore& c, const juce::String& parameterId,
                                   const juce::String& hostName, float defaultVal)
    : juce::AudioProcessorParameterWithID(juce::ParameterID(parameterId, 0), hostName), core(c),
      defaultValue(defaultVal), packed(pack_(defaultVal, 0)), asyncCaller(*this)
{
}

PluginAutomation::~PluginAutomation() = default;

float PluginAutomation::getValueForText(const juce::String& text) const
{
    return static_cast<float>(text.getDoubleValue());
}

void PluginAutomation::setValue(float newValue)
{
    // An unchanged value keeps its stamp: it is no newer than what the core already holds.
    const bool changed = getValue() != newValue;
    if (changed)
        packed.store(pack_(newValue, core.nextHostValueStamp()));
    route_(changed);
}

void PluginAutomation::applyNow(bool changed)
{
    const auto taken = getHostValue();
    applyHostValue(changed);
    appliedStamp.store(taken.stamp);
}

void PluginAutomation::takeStateValue(float normalised, std::uint32_t stamp) noexcept
{
    discardPendingHostValue_();
    packed.store(pack_(normalised, stamp));
}

void PluginAutomation::publishValue(float normalised)
{
    auto current = packed.load();
    for (;;)
    {
        const auto held = unpack_(current);
        // After a load only over the host value the load settles, never over a newer one.
        if (settledStamp.has_value() && held.stamp != *settledStamp)
            return;
        if (held.value == normalised)
        {
            if (!settledStamp.has_value())
                break;
            return;
        }
        // The stamp stays: a host value that arrives meanwhile fails the exchange and wins.
        if (packed.compare_exchange_weak(current, pack_(normalised, held.stamp)))
            break;
        if (unpack_(current).stamp != held.stamp)
            return;
    }
    sendValueChangedMessageToListeners(normalised);
}

void PluginAutomation::settleAfterLoad(std::uint32_t reference)
{
    const auto before = getHostValue();
    if (isLater(before.stamp, reference))
    {
        // Whether or not the notifier already applied it, the load has just overwritten it.
        discardPendingHostValue_();
        applyNow(true);
        return;
    }

    discardPendingHostValue_();
    beginGesture();
    settledStamp = before.stamp;
    sendValueToHost();
    settledStamp.reset();
    endGesture();

    // A host value that arrived inside that gesture was only stored: it is newer than the load.
    const auto after = getHostValue();
    if (after.stamp != before.stamp)
        applyNow(true);
    else
        appliedStamp.store(after.stamp);
}

std::optional<float> PluginAutomation::takeForAudioThread(std::uint32_t floor) noexcept
{
    const auto v = getHostValue();
    if (v.stamp == engineStamp.load() || !isLater(v.stamp, floor) || gestureDepth.load() > 0)
        return std::nullopt;
    engineStamp.store(v.stamp);
    return v.value;
}

void PluginAutomation::applyLeavingEngine_(bool changed)
{
    // Only the message thread: a host thread that applies a value (offline) hands the engine the
    // value itself, before the block it sets it for.
    const auto* ref = getParameterRef();
    if (ref != nullptr && isOnMessageThread(false, false))
        core.applyHostValueLeavingEngine(*ref, [&] { applyNow(changed); });
    else
        applyNow(changed);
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
        applyNow(changed);
        if (!keepPendingAfterOfflineApply)
            asyncCaller.clearPending();
        return;
    }

    applyLeavingEngine_(changed);
}

void PluginAutomation::applyPendingHostValue()
{
    if (!asyncCaller.clearPending())
        return;
    applyLeavingEngine_(asyncCaller.takeChanged());
}

void PluginAutomation::ActionFromHostAsyncCaller::markPending(bool changed) noexcept
{
    if (changed)
        pendingChanged.store(true);
    trigger();
}

void PluginAutomation::ActionFromHostAsyncCaller::handleNotification()
{
    automation.applyLeavingEngine_(pendingChanged.exchange(false));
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
        // A host value stored during the gesture was not applied: the engine keeps the plug-in's.
        engineStamp.store(getHostValue().stamp);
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
