#pragma once

#include "vj/core/LockFreeGarbageCollection.h"
#include "vj/core/PluginSetup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vj
{
/**
    Owns the current processing setup of a plug-in core and replaces it without a lock on the audio thread.

    A new setup is parked as pending and installed at the start of the next audio block (AudioThreadCall),
    or by the waiting message thread under the processor's callback lock when no block comes. The setup it
    replaces moves to a spillover slot, where it goes on sounding, fed with silence, until a retirement
    test lets it go (every tenth of a second of audio: when its canBeRetired() answers true, after
    10 seconds, or at once when the block's layout or sample rate no longer match it).

    Setups leave the audio thread through a lock-free garbage queue and are deleted on the message
    thread; when that queue is full they wait on a chain of the mixer's own and are queued later, so
    process() never frees, allocates or locks. While no spillover slot sounds, the current setup
    processes the host's channels in place. Its buffers start small (stereo, kInitialSamples) and
    grow to the channels and block size that prepare() gives; a host block longer than them is
    processed in pieces.

    Threads: process() and, normally, installPendingSetup() on the audio thread; everything else on the
    message thread. The slots' fields belong to whichever thread runs the mixer at the time: the audio
    thread, or the message thread while it holds the processor's callback lock.
*/
class SetupSlotMixer
{
public:
    /** The plug-in core's hooks around an installation, called on the thread that installs. */
    class SwapHooks
    {
    public:
        virtual ~SwapHooks() = default;
        virtual void setupWillBeSwapped(int swapMode, PluginSetup* newSetup) = 0;
        virtual void setupSwapped(int swapMode, PluginSetup* oldSetup) = 0;
    };

    /** A place for one setup and the buffers it processes into. */
    class Slot
    {
    public:
        Slot(SwapHooks* core, const juce::String& name);
        ~Slot();

        /** Stores the setup (none empties the slot) under the next process-wide serial and answers the
            previous setup, which the caller now owns. */
        [[nodiscard]] PluginSetup* assign(PluginSetup* newSetup) noexcept;
        bool isActive() const noexcept { return active.load(); }
        PluginSetup* getSetup() const noexcept { return setup; }
        const juce::String& getName() const noexcept { return name; }
        /** Smaller serials were assigned earlier. */
        int getSerial() const noexcept { return serial; }
        float getSecondsAlive() const noexcept { return secondsAlive; }

    private:
        friend class SetupSlotMixer;

        SwapHooks* core;
        juce::String name;
        std::atomic<bool> active{false};
        PluginSetup* setup = nullptr;
        int serial = 0;
        float secondsAlive = 0.0f;
        const float* const* input = nullptr;
        int numSamples = 0;
        float sampleRate = 44100.0f;
        juce::AudioBuffer<float> output;

        JUCE_DECLARE_NON_COPYABLE(Slot)
    };

    /**
        Runs a function once on the audio thread, at the start of the next block, while the message thread
        waits. When no block comes within timeoutMs the message thread runs it itself under the
        processor's callback lock, and keeps doing so until blocks arrive again.
    */
    class AudioThreadCall
    {
    public:
        /** Set once by the owner: installs the pending setup. */
        std::function<void(juce::AudioProcessor*)> callback;
        int timeoutMs = 250;

        /** Message thread: blocks until the callback has run once for this processor. */
        void callAndWait(juce::AudioProcessor* processor);
        /** Called at the start of every processBlock with the host's processor and true. */
        void serviceFromAudioThread(juce::AudioProcessor* processor, bool fromProcessBlock);

        bool isAudioRunning() const noexcept { return audioRunning.load(); }

    private:
        std::atomic<juce::AudioProcessor*> target{nullptr};
        std::atomic<bool> pending{false};
        std::atomic<bool> done{true};
        std::atomic<bool> audioRunning{true};
    };

    static constexpr int garbageCapacity = 64;
    /** Buffer length before the first prepare(). */
    static constexpr int kInitialSamples = 512;
    using Garbage = LockFreeGarbageCollection<PluginSetup, garbageCapacity>;

    SetupSlotMixer(SwapHooks* core, int spilloverSlotCount);
    ~SetupSlotMixer();

    /** Message thread, not while process() runs: grows every buffer to hold blocks of this size. */
    void prepare(int numChannels, int maxBlockSize);

    /** Audio thread, once per host block, in place on the host's channels: runs the current setup and
        every spillover setup and sums their outputs. */
    void process(float* const* channels, int numChannels, int numSamples,
                 const juce::AudioProcessor::BusesLayout& layout, float sampleRate) noexcept;

    /** Message thread, while no installation is under way: parks the setup that the next installation
        makes current, deleting one parked before. */
    void setPendingSetup(std::unique_ptr<PluginSetup> setup);
    bool hasPendingSetup() const noexcept { return pendingSetup != nullptr; }
    void setSwapMode(int mode) noexcept { swapMode = mode; }
    int getSwapMode() const noexcept { return swapMode; }

    /** Makes the pending setup current; without a core (the first installation) no hooks are called. */
    void installPendingSetup(SwapHooks* core) noexcept;

    void setFeedSpilloverWithSilence(bool shouldFeedSilence) noexcept
    {
        feedSpilloverWithSilence = shouldFeedSilence;
    }

    PluginSetup* getCurrentSetup() const noexcept { return currentSlot.getSetup(); }
    const Slot& getCurrentSlot() const noexcept { return currentSlot; }
    int getNumSpilloverSlots() const noexcept { return (int)spilloverSlots.size(); }
    const Slot& getSpilloverSlot(int index) const { return *spilloverSlots[(size_t)index]; }
    AudioThreadCall& getSwapCall() noexcept { return swapCall; }
    Garbage& getGarbage() noexcept { return garbage; }
    /** Retired setups waiting for room in the garbage queue. */
    int getNumWaitingForGarbage() const noexcept;

private:
    void processPiece(float* const* channels, int offset, int numSamples, int numIn, int numOut,
                      const juce::AudioProcessor::BusesLayout& layout, float sampleRate) noexcept;
    /** processPiece for every slot that sounds, each through buffers of its own. */
    void processThroughSlots(float* const* channels, int offset, int numSamples, int numIn, int numOut,
                             const juce::AudioProcessor::BusesLayout& layout, float sampleRate) noexcept;
    void prepareSlot(Slot& slot, const float* const* input, int numSamples, float sampleRate) noexcept;
    void retire(Slot& slot) noexcept;
    void queueForDeletion(PluginSetup* setup) noexcept;
    void flushWaitingSetups() noexcept;
    Slot& chooseSpilloverSlot() noexcept;

    std::vector<std::unique_ptr<Slot>> spilloverSlots;
    int retireCountdown = 0;
    Garbage garbage;
    Slot currentSlot;
    juce::AudioBuffer<float> inputCopy;
    bool feedSpilloverWithSilence = true;
    juce::AudioBuffer<float> silence;
    std::unique_ptr<PluginSetup> pendingSetup;
    int swapMode = 1;
    AudioThreadCall swapCall;

    /** Chain (through PluginSetup::nextRetired) of retired setups that found the garbage queue full. */
    PluginSetup* waitingForGarbage = nullptr;
    int bufferChannels = 0;
    int bufferSamples = 0;

    JUCE_DECLARE_NON_COPYABLE(SetupSlotMixer)
};

} // namespace vj
