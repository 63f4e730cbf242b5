#pragma once

#include "vj/core/base/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vj
{

/** Moves host MIDI and host state blobs off the host's threads and performs
    them on the message thread through a delegate (the plug-in core).

    Events go into preallocated slots: MIDI buffers of 1024 bytes each (about
    a hundred short messages), into which the host's events are copied
    without allocating, so the host's own buffer keeps its storage; and 16
    state blobs, which are copied on the host's state thread. There are
    enough MIDI slots for every block of kMidiSecondsHeld seconds of audio
    (kMinMidiSlots to kMaxMidiSlots): prepare sizes them from the sample rate
    and block size and never shrinks them.
    A slot is claimed by an atomic compare-exchange and published with a
    sequence number; the message thread performs published slots in sequence
    order. Pushing takes no lock and posts no message: a real-time-safe
    notifier (two atomic stores) wakes the message thread. Pushes made on the
    message thread, without a message manager or while the processor renders
    offline are performed at once on the pushing thread.

    When all 16 state slots are waiting, the oldest waiting state is replaced
    by the new one (a later state supersedes an earlier one) and counted as
    dropped; a full MIDI pool, or a host block with more MIDI than a slot
    holds, drops the new buffer and counts it. */
class HostEventsReceiver : private RealtimeSafeNotifier
{
public:
    static constexpr int kMinMidiSlots = 128;
    static constexpr int kMaxMidiSlots = 2048;
    static constexpr double kMidiSecondsHeld = 5.0;
    static constexpr int kStateSlots = 16;
    static constexpr int kMidiSlotBytes = 1024;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void handleMidiFromHost(const juce::MidiMessage&) {}
        /** The tag is the one the state was pushed with. */
        virtual void handleStateFromHost(const juce::MemoryBlock&, std::uint32_t /*tag*/) {}
    };

    HostEventsReceiver();
    ~HostEventsReceiver() override;

    void setDelegate(Delegate* d) { delegate = d; }

    /** Consulted for its non-realtime flag. */
    void setProcessor(juce::AudioProcessor* p) { processor = p; }

    /** Sizes the MIDI slots for blocks of up to maximumBlockSize samples. Only while the host
        does not process. */
    void prepare(double sampleRate, int maximumBlockSize);

    int getMidiSlotCount() const noexcept { return midiSlotCount.load(std::memory_order_acquire); }

    /** Audio thread: takes the buffer's events, leaving the buffer empty with its storage. */
    void pushMidi(juce::MidiBuffer& buffer) noexcept;

    /** Host state thread: queues a copy of the bytes, with a tag the delegate receives back. */
    void pushState(const void* data, int size, std::uint32_t tag = 0);

    /** Performs every published event, oldest first. Message thread (or the
        pushing thread in the cases described above). */
    void drain();

    int getDroppedMidiCount() const noexcept { return droppedMidi.load(); }
    int getDroppedStateCount() const noexcept { return droppedStates.load(); }

private:
    enum SlotState : int
    {
        kFree = 0,
        kFilling = 1,
        kQueued = 2,
        kPerforming = 3,
    };

    struct Slot
    {
        std::atomic<int> state{kFree};
        std::atomic<std::uint64_t> sequence{0};
    };

    struct MidiSlot : Slot
    {
        juce::MidiBuffer buffer;
    };

    struct StateSlot : Slot
    {
        juce::MemoryBlock block;
        std::uint32_t tag = 0;
    };

    template <typename SlotType>
    static int claim_(SlotType* slots, int count, std::atomic<int>& lastIndex) noexcept;
    int reclaimOldestState_() noexcept;
    void publish_(Slot& slot) noexcept;
    void deliver_();
    void handleNotification() override;
    void performMidi_(const juce::MidiBuffer& buffer);

    Delegate* delegate = nullptr;
    juce::AudioProcessor* processor = nullptr;

    std::unique_ptr<MidiSlot[]> midiSlots; // kMaxMidiSlots, the first midiSlotCount with storage
    std::atomic<int> midiSlotCount{0};
    std::array<StateSlot, kStateSlots> stateSlots;
    std::atomic<int> lastMidiSlot{-1};
    std::atomic<int> lastStateSlot{-1};
    std::atomic<std::uint64_t> nextSequence{1};
    std::atomic<int> droppedMidi{0};
    std::atomic<int> droppedStates{0};

    /** Serialises delegate calls between the message thread and an offline
        render thread; never taken by a real-time audio thread. */
    std::recursive_mutex drainLock;

    JUCE_DECLARE_NON_COPYABLE(HostEventsReceiver)
};

} // namespace vj
