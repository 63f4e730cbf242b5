/*
 * Carries MIDI and state from the pushing threads to the delegate through two slot pools that
 * share one sequence counter. A push claims a free slot, fills it and publishes it, then either
 * drains on the spot or raises the notifier, whose callback drains later. A slot's contents belong
 * to the thread whose compare-exchange moved it to filling or performing, until that thread stores
 * the next state. Draining merges both pools by sequence number, so a state and the MIDI around it
 * keep their published order.
 */
#include "vj/core/HostEventsReceiver.h"

#include "vj/core/base/MessageThread.h"

#include <algorithm>
#include <cmath>

namespace vj
{

// All kMaxMidiSlots slot objects exist from the start, so the array never moves and growing the
// count leaves slots in use undisturbed.
HostEventsReceiver::HostEventsReceiver() : midiSlots(std::make_unique<MidiSlot[]>(kMaxMidiSlots))
{
    // A rate of zero gives zero blocks, which the limit raises to kMinMidiSlots, so pushes work
    // before the host has prepared anything.
    prepare(0.0, 1);
}

void HostEventsReceiver::prepare(double sampleRate, int maximumBlockSize)
{
    // At 48000 Hz with blocks of 512 this is 5 * 48000 / 512 = 468.75, rounded up to 469 slots. A
    // block size of zero counts as 1 to avoid dividing by zero.
    const double blocks = std::ceil(kMidiSecondsHeld * sampleRate / juce::jmax(1, maximumBlockSize));
    const int wanted = static_cast<int>(juce::jlimit(double(kMinMidiSlots), double(kMaxMidiSlots), blocks));
    const int current = midiSlotCount.load(std::memory_order_relaxed);
    if (wanted <= current)
        return;
    // Slots past the current count are never claimed: sizing them races with nothing. Each holds
    // exactly kMidiSlotBytes (ensureSize would allocate half as much again).
    for (int i = current; i < wanted; ++i)
    {
        auto& bytes = midiSlots[(size_t)i].buffer.data;
        bytes.resize(kMidiSlotBytes);
        bytes.minimiseStorageOverheads();
        // Drops the size to zero but keeps the storage, which pushMidi relies on to copy without
        // allocating.
        bytes.clearQuick();
    }
    // Stored last and with release, so a thread that reads the new count also sees the storage of
    // the added slots.
    midiSlotCount.store(wanted, std::memory_order_release);
}

HostEventsReceiver::~HostEventsReceiver() = default;

// Searches in a ring from the slot claimed last and answers -1 after one full turn without a free
// one. With 128 slots and a last index of 127, the search goes 127, 0, 1 and on. The initial index
// of -1 is limited to 0.
template <typename SlotType>
int HostEventsReceiver::claim_(SlotType* slots, int count, std::atomic<int>& lastIndex) noexcept
{
    const int start = juce::jlimit(0, count - 1, lastIndex.load(std::memory_order_relaxed));
    int index = start;
    do
    {
        int expected = kFree;
        // Acquire pairs with the release store of kFree in drain: the previous contents are
        // finished with before they are overwritten.
        if (slots[index].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
        {
            lastIndex.store(index, std::memory_order_relaxed);
            return index;
        }
        index = (index + 1) % count;
    } while (index != start);
    return -1;
}

// Answers -1 when no state is waiting, as when the slots are all being filled or performed. If
// drain takes the chosen slot between the scan and the exchange, the scan starts again.
int HostEventsReceiver::reclaimOldestState_() noexcept
{
    // Every slot is taken: take back the waiting state that was published first.
    for (;;)
    {
        int oldest = -1;
        std::uint64_t oldestSequence = 0;
        for (int i = 0; i < kStateSlots; ++i)
        {
            if (stateSlots[(size_t)i].state.load(std::memory_order_acquire) != kQueued)
                continue;
            const auto seq = stateSlots[(size_t)i].sequence.load(std::memory_order_relaxed);
            if (oldest < 0 || seq < oldestSequence)
            {
                oldest = i;
                oldestSequence = seq;
            }
        }
        if (oldest < 0)
            return -1;

        int expected = kQueued;
        if (stateSlots[(size_t)oldest].state.compare_exchange_strong(expected, kFilling,
                                                                     std::memory_order_acquire))
            return oldest;
    }
}

void HostEventsReceiver::publish_(Slot& slot) noexcept
{
    slot.sequence.store(nextSequence.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
    // The release store must come last: whoever reads kQueued with acquire then also sees the
    // sequence number and the contents.
    slot.state.store(kQueued, std::memory_order_release);
}

void HostEventsReceiver::pushMidi(juce::MidiBuffer& buffer) noexcept
{
    if (buffer.getNumEvents() == 0)
        return;

    // The size is in packed bytes, which include each event's position and length, not in events.
    const int index =
        buffer.data.size() <= kMidiSlotBytes ? claim_(midiSlots.get(), getMidiSlotCount(), lastMidiSlot) : -1;
    if (index < 0)
    {
        droppedMidi.fetch_add(1, std::memory_order_relaxed);
        // Emptied on a drop too, so the caller gets back an empty buffer either way.
        buffer.clear();
        return;
    }

    // Copied within the slot's storage: the host's buffer keeps its own, so neither side
    // allocates on the audio thread.
    auto& slot = midiSlots[(size_t)index];
    slot.buffer.data.clearQuick();
    slot.buffer.data.addArray(buffer.data);
    buffer.clear();
    publish_(slot);
    deliver_();
}

void HostEventsReceiver::pushState(const void* data, int size, std::uint32_t tag)
{
    if (data == nullptr || size <= 0)
        return;

    int index = claim_(stateSlots.data(), kStateSlots, lastStateSlot);
    if (index < 0)
    {
        // One state is lost in both outcomes: the oldest waiting one if it can be taken back,
        // otherwise the new one.
        droppedStates.fetch_add(1, std::memory_order_relaxed);
        index = reclaimOldestState_();
        if (index < 0)
            return;
    }

    auto& slot = stateSlots[(size_t)index];
    slot.block.replaceAll(data, (size_t)size);
    slot.tag = tag;
    publish_(slot);
    deliver_();
}

void HostEventsReceiver::deliver_()
{
    const bool now = isOnMessageThread(true, true) || (processor != nullptr && processor->isNonRealtime());
    if (now)
        drain();
    else
        trigger();
}

void HostEventsReceiver::handleNotification()
{
    drain();
}

void HostEventsReceiver::performMidi_(const juce::MidiBuffer& buffer)
{
    for (const auto metadata : buffer)
        delegate->handleMidiFromHost(juce::MidiMessage(metadata.data, metadata.numBytes,
                                                       static_cast<double>(metadata.samplePosition)));
}

void HostEventsReceiver::drain()
{
    // Recursive because a delegate that pushes from its callback on the message thread re-enters
    // drain, where a plain mutex would deadlock.
    const std::lock_guard<std::recursive_mutex> guard(drainLock);

    // Scans again after each pass, so events published while the delegate was running are
    // performed before returning.
    for (;;)
    {
        std::vector<std::pair<std::uint64_t, Slot*>> order;
        order.reserve(kStateSlots + 64);

        for (int i = 0; i < kStateSlots; ++i)
            if (stateSlots[(size_t)i].state.load(std::memory_order_acquire) == kQueued)
                order.emplace_back(stateSlots[(size_t)i].sequence.load(std::memory_order_relaxed),
                                   &stateSlots[(size_t)i]);
        for (int i = 0; i < getMidiSlotCount(); ++i)
            if (midiSlots[(size_t)i].state.load(std::memory_order_acquire) == kQueued)
                order.emplace_back(midiSlots[(size_t)i].sequence.load(std::memory_order_relaxed),
                                   &midiSlots[(size_t)i]);

        if (order.empty())
            return;

        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        for (auto& [sequence, slot] : order)
        {
            int expected = kQueued;
            if (!slot->state.compare_exchange_strong(expected, kPerforming, std::memory_order_acquire))
                continue; // taken back by a newer state
            // A slot scanned as number 5 may have been taken back and republished as 21;
            // performing it now would put it ahead of 6 to 20. The next scan picks it up.
            if (slot->sequence.load(std::memory_order_relaxed) != sequence)
            {
                // Refilled since the scan; keep its new place in the order.
                slot->state.store(kQueued, std::memory_order_release);
                continue;
            }

            // Without a delegate the events are discarded, but their slots are still freed.
            if (delegate != nullptr)
            {
                // Slot has no type tag, so its address tells the pools apart: inside the
                // stateSlots array it is a StateSlot, otherwise a MidiSlot.
                if (slot >= &stateSlots[0] && slot <= &stateSlots[kStateSlots - 1])
                {
                    const auto& state = *static_cast<StateSlot*>(slot);
                    delegate->handleStateFromHost(state.block, state.tag);
                }
                else
                    performMidi_(static_cast<MidiSlot*>(slot)->buffer);
            }
            slot->state.store(kFree, std::memory_order_release);
        }
    }
}

} // namespace vj
