#pragma once

#include "vj/core/ParameterRef.h"
#include "vj/core/base/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>

namespace vj
{

class PluginCore;

/** One host-visible parameter: the bridge between the host's normalised value
    and a parameter of the core's current setup, kept for the core's life.

    Host values may arrive on any thread. What the host reads back (getValue) is
    always the last value it set, a host state gave, or the plug-in published,
    at once on every thread. Each host value carries a stamp from the core's
    clock, stored with it in one lock-free atomic, so the core can tell values
    set before a state load from values set after it, and which values the
    setup has not taken in yet (a state written meanwhile holds the host's).
    Off the message thread a value is only stored and a real-time-safe
    notifier raised, so the audio thread never locks, allocates or posts; the
    message thread then applies the latest value once. While the plug-in itself
    has a gesture open on the parameter, host values are stored and not
    applied. Offline rendering applies a value on the render thread at once
    and, by default, once more on the message thread. */
class PluginAutomation : public juce::AudioProcessorParameterWithID
{
public:
    PluginAutomation(PluginCore& core, const juce::String& parameterId, const juce::String& hostName,
                     float defaultValue);
    ~PluginAutomation() override;

    float getValue() const override { return unpack_(packed.load()).value; }
    void setValue(float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    float getValueForText(const juce::String& text) const override;

    /** Whether this automation stands for the parameter. */
    virtual bool matches(const ParameterRef& ref) const = 0;
    /** The parameter it stands for, when it stands for one of the setup's. */
    virtual const ParameterRef* getParameterRef() const { return nullptr; }
    /** Sends the parameter's current value to the host (publishValue). */
    virtual void sendValueToHost() = 0;
    virtual void coreValueChanged(const ParameterRef&, bool /*changed*/) { sendValueToHost(); }
    /** Hands the stored value to the core. */
    virtual void applyHostValue(bool changed) = 0;
    virtual void addedToCore() {}

    void beginGesture();
    void endGesture();
    int getGestureDepth() const { return gestureDepth.load(); }
    void notifyCoreChange(const ParameterRef& ref, bool changed);
    /** Hands the host value to the core and notes its stamp as held. */
    void applyNow(bool changed);
    juce::String describe() const;

    void setIgnoreUnchangedFromHost(bool b) { ignoreUnchangedFromHost = b; }
    void setForwardOnlyChangesToHost(bool b) { forwardOnlyChangesToHost = b; }
    void setDeferOffMessageThread(bool b) { deferOffMessageThread = b; }
    void setOfflineBehaviour(bool applyAtOnce, bool keepPending)
    {
        applyAtOnceWhenOffline = applyAtOnce;
        keepPendingAfterOfflineApply = keepPending;
    }

    /** Message thread: hands a deferred host value to the core now. */
    void applyPendingHostValue();

    /** A host value and the stamp of the host call that set it. */
    struct HostValue
    {
        float value;
        std::uint32_t stamp;
    };
    HostValue getHostValue() const noexcept { return unpack_(packed.load()); }

    /** Whether the setup holds the host value of that stamp (or a value the plug-in published
        over it); a value the host set meanwhile is not. Any thread. */
    bool coreHolds(const HostValue& v) const noexcept { return appliedStamp.load() == v.stamp; }

    /** Any thread: a host state sets the value, which the host reads from now on; a host value
        set before it is dropped. The message thread loads the state later. */
    void takeStateValue(float normalised, std::uint32_t stamp) noexcept;

    /** Message thread, after a state load whose reference stamp is given: a host value set after
        the load began (or after the host state was set) is applied over the loaded state; an older
        one is dropped, and the loaded value is published to the host. */
    void settleAfterLoad(std::uint32_t reference);

    /** Audio thread, at a block's start: the host value the engine is to hear, when the audio thread
        has not handed it over yet, it is later than the stamp `floor` (what a state load settles
        itself) and no gesture of the plug-in is open. */
    std::optional<float> takeForAudioThread(std::uint32_t floor) noexcept;

    /** Whether stamp a is later than stamp b on the core's clock, which wraps. */
    static bool isLater(std::uint32_t a, std::uint32_t b) noexcept { return (std::int32_t)(a - b) > 0; }

protected:
    /** The plug-in's own value for the host: stored unless a host value arrived meanwhile, and then
        announced to the host (sendValueChangedMessageToListeners). After a state load it replaces
        only the host value the load settles, and an unchanged value is not announced again, so a
        host never hears an older value over one it has just set. Message thread. */
    void publishValue(float normalised);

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
    /** applyNow; on the message thread it leaves the engine to the audio thread where that takes the
        host values itself. */
    void applyLeavingEngine_(bool changed);
    void discardPendingHostValue_() noexcept { asyncCaller.discard(); }

    static std::uint64_t pack_(float value, std::uint32_t stamp) noexcept
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return (std::uint64_t)stamp << 32 | bits;
    }
    static HostValue unpack_(std::uint64_t packedValue) noexcept
    {
        const auto bits = (std::uint32_t)packedValue;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return {value, (std::uint32_t)(packedValue >> 32)};
    }

    const float defaultValue;
    std::atomic<std::uint64_t> packed;
    std::atomic<std::uint32_t> appliedStamp{0};
    /** The stamp of the host value the engine has had from the audio thread, or that it is not to
        have (one set during a gesture of the plug-in). */
    std::atomic<std::uint32_t> engineStamp{0};
    /** While a load settles: the stamp of the host value it settles (message thread only). */
    std::optional<std::uint32_t> settledStamp;
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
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
