#include "vj/core/HostEventsReceiver.h"

#include <algorithm>

namespace vj
{

HostEventsReceiver::HostEventsReceiver() : midiSlots(std::make_unique<MidiSlot[]>(kMidiSlots)) {}

HostEventsReceiver::~HostEventsReceiver() = default;

template <typename SlotType>
int HostEventsReceiver::claim_(SlotType* slots, int count, std::atomic<int>& lastIndex) noexcept
{
    const int start = juce::jlimit(0, count - 1, lastIndex.load(std::memory_order_relaxed));
    int index = start;
    do
    {
        int expected = kFree;
        if (slots[index].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
        {
            lastIndex.store(index, std::memory_order_relaxed);
            return index;
        }
        index = (index + 1) % count;
    } while (index != start);
    return -1;
}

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
    slot.state.store(kQueued, std::memory_order_release);
}

void HostEventsReceiver::pushMidi(juce::MidiBuffer& buffer) noexcept
{
    if (buffer.getNumEvents() == 0)
        return;

    const int index = claim_(midiSlots.get(), kMidiSlots, lastMidiSlot);
    if (index < 0)
    {
        droppedMidi.fetch_add(1, std::memory_order_relaxed);
        return;
    }

    auto& slot = midiSlots[(size_t)index];
    slot.buffer.clear();
    slot.buffer.swapWith(buffer);
    publish_(slot);
    deliver_();
}

void HostEventsReceiver::pushState(const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return;

    int index = claim_(stateSlots.data(), kStateSlots, lastStateSlot);
    if (index < 0)
    {
        droppedStates.fetch_add(1, std::memory_order_relaxed);
        index = reclaimOldestState_();
        if (index < 0)
            return;
    }

    auto& slot = stateSlots[(size_t)index];
    slot.block.replaceAll(data, (size_t)size);
    publish_(slot);
    deliver_();
}

bool HostEventsReceiver::copyNewestPendingState(juce::MemoryBlock& destination)
{
    for (;;)
    {
        int newest = -1;
        std::uint64_t newestSequence = 0;
        for (int i = 0; i < kStateSlots; ++i)
        {
            if (stateSlots[(size_t)i].state.load(std::memory_order_acquire) != kQueued)
                continue;
            const auto seq = stateSlots[(size_t)i].sequence.load(std::memory_order_relaxed);
            if (newest < 0 || seq > newestSequence)
            {
                newest = i;
                newestSequence = seq;
            }
        }
        if (newest < 0)
            return false;

        // Held as if performed while copying, so no push refills it and no drain hands it on.
        auto& slot = stateSlots[(size_t)newest];
        int expected = kQueued;
        if (!slot.state.compare_exchange_strong(expected, kPerforming, std::memory_order_acquire))
            continue;
        destination = slot.block;
        slot.state.store(kQueued, std::memory_order_release);
        trigger(); // a drain that ran meanwhile passed it by
        return true;
    }
}

void HostEventsReceiver::deliver_()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    const bool now = mm == nullptr || mm->isThisTheMessageThread() ||
                     mm->currentThreadHasLockedMessageManager() ||
                     (processor != nullptr && processor->isNonRealtime());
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
    const std::lock_guard<std::recursive_mutex> guard(drainLock);

    for (;;)
    {
        std::vector<std::pair<std::uint64_t, Slot*>> order;
        order.reserve(kStateSlots + 64);

        for (int i = 0; i < kStateSlots; ++i)
            if (stateSlots[(size_t)i].state.load(std::memory_order_acquire) == kQueued)
                order.emplace_back(stateSlots[(size_t)i].sequence.load(std::memory_order_relaxed),
                                   &stateSlots[(size_t)i]);
        for (int i = 0; i < kMidiSlots; ++i)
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
            if (slot->sequence.load(std::memory_order_relaxed) != sequence)
            {
                // Refilled since the scan; keep its new place in the order.
                slot->state.store(kQueued, std::memory_order_release);
                continue;
            }

            if (delegate != nullptr)
            {
                if (slot >= &stateSlots[0] && slot <= &stateSlots[kStateSlots - 1])
                    delegate->handleStateFromHost(static_cast<StateSlot*>(slot)->block);
                else
                    performMidi_(static_cast<MidiSlot*>(slot)->buffer);
            }
            slot->state.store(kFree, std::memory_order_release);
        }
    }
}

} // namespace vj
