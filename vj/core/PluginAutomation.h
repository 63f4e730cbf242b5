#pragma once

#include "vj/core/ParameterRef.h"
#include "vj/core/base/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vj
{

class PluginCore;

/** One host-visible parameter: the bridge between the host's normalised value
    and a parameter of the core's current setup, kept for the core's life.

    Host values may arrive on any thread. Off the message thread they are only
    stored (an atomic) and a real-time-safe notifier is raised, so the audio
    thread never locks, allocates or posts; the message thread then applies the
    latest value once. While the plug-in itself has a gesture open on the
    parameter, host values are stored and not applied (the values the plug-in
    sends come back through setValue). Offline rendering applies a value on the
    render thread at once and, by default, once more on the message thread. */
class PluginAutomation : public juce::AudioProcessorParameterWithID
{
public:
    PluginAutomation(PluginCore& core, const juce::String& parameterId, const juce::String& hostName,
                     float defaultValue);
    ~PluginAutomation() override;

    float getValue() const override { return value.load(); }
    void setValue(float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    float getValueForText(const juce::String& text) const override;

    /** Whether this automation stands for the parameter. */
    virtual bool matches(const ParameterRef& ref) const = 0;
    /** Sends the parameter's current value to the host (setValueNotifyingHost). */
    virtual void sendValueToHost() = 0;
    virtual void coreValueChanged(const ParameterRef&, bool /*changed*/) { sendValueToHost(); }
    /** Hands the stored value to the core. */
    virtual void applyHostValue(bool changed) = 0;
    virtual void addedToCore() {}

    void beginGesture();
    void endGesture();
    int getGestureDepth() const { return gestureDepth.load(); }
    void notifyCoreChange(const ParameterRef& ref, bool changed);
    void applyNow(bool changed) { applyHostValue(changed); }
    juce::String describe() const;

    void setIgnoreUnchangedFromHost(bool b) { ignoreUnchangedFromHost = b; }
    void setForwardOnlyChangesToHost(bool b) { forwardOnlyChangesToHost = b; }
    void setDeferOffMessageThread(bool b) { deferOffMessageThread = b; }
    void setOfflineBehaviour(bool applyAtOnce, bool keepPending)
    {
        applyAtOnceWhenOffline = applyAtOnce;
        keepPendingAfterOfflineApply = keepPending;
    }

    /** Whether a deferred host value waits for the message thread. */
    bool hasPendingHostValue() const { return asyncCaller.isPending(); }

    /** Hands a deferred host value to the core now, so a state written next holds it. On the
        message thread it is applied once and waits no longer; on another thread it is applied
        as offline rendering applies it, and the message thread applies it once more. */
    void applyPendingHostValue();

    /** Drops a deferred host value: a host state set after it replaces it. */
    void discardPendingHostValue() noexcept { asyncCaller.discard(); }

protected:
    PluginCore& core;

private:
    class ActionFromHostAsyncCaller : public RealtimeSafeNotifier
    {
    public:
        explicit ActionFromHostAsyncCaller(PluginAutomation& a) : automation(a) {}
        void markPending(bool changed) noexcept;
        void handleNotification() override;
        bool takeChanged() noexcept { return pendingChanged.exchange(false); }
        void discard() noexcept
        {
            clearPending();
            pendingChanged.store(false);
        }

    private:
        PluginAutomation& automation;
        std::atomic<bool> pendingChanged{false};
    };

    void route_(bool changed);

    const float defaultValue;
    std::atomic<float> value;
    bool ignoreUnchangedFromHost = true;
    bool forwardOnlyChangesToHost = true;
    bool deferOffMessageThread = true;
    bool applyAtOnceWhenOffline = true;
    bool keepPendingAfterOfflineApply = true;
    std::atomic<int> gestureDepth{0};
    std::atomic<bool> gestureJustEnded{false};
    ActionFromHostAsyncCaller asyncCaller;
};

} // namespace vj
