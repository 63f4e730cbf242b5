/*
 * Runs the current setup and lets replaced ones sound on in spillover slots, whose outputs are
 * added to the current one's. A new setup is staged by setPendingSetup and put in place by
 * installPendingSetup, which pushes the old one into a spillover slot and whatever that displaces
 * towards deletion. process works in pieces no longer than the prepared buffers, so prepare must
 * have covered the layout beforehand. Setups to be deleted go to a garbage queue, or to a linked
 * list when the queue refuses them, so the processing path does not delete them itself.
 * AudioThreadCall separately lets one thread have a callback run from the audio thread and wait
 * for it.
 */
#include "vj/core/SetupSlotMixer.h"

#include "vj/core/base/AudioUtilities.h"

#include <algorithm>

namespace vj
{
namespace
{
constexpr int initialChannels = 2;
// Upper limit for a replaced setup that never reports that it can be retired.
constexpr float maxSecondsInSpillover = 10.0f;

/** Slot assignments of the whole process, in order; smaller serials were assigned earlier. */
std::atomic<int> slotSerialCounter{0};

/** Grows a buffer to at least the given size and clears it; it never shrinks. Allocates. */
void growTo(juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    if (buffer.getNumChannels() >= channels && buffer.getNumSamples() >= samples)
        return;
    // Each dimension keeps its larger value: a 2 x 512 buffer asked for 1 x 1024 becomes 2 x 1024.
    buffer.setSize(juce::jmax(buffer.getNumChannels(), channels),
                   juce::jmax(buffer.getNumSamples(), samples));
    buffer.clear();
}

} // namespace

//==============================================================================
SetupSlotMixer::Slot::Slot(SwapHooks* core_, const juce::String& name_)
    : core(core_), name(name_), output(initialChannels, kInitialSamples)
{
    output.clear();
}

SetupSlotMixer::Slot::~Slot()
{
    delete setup;
}

// Ownership of the previous setup passes to the caller, which must delete or place it; null means
// the slot was empty. The new serial marks this as the latest assignment, and the spillover time
// starts again from zero.
PluginSetup* SetupSlotMixer::Slot::assign(PluginSetup* newSetup) noexcept
{
    active.store(newSetup != nullptr);
    serial = slotSerialCounter.fetch_add(1) + 1;
    secondsAlive = 0.0f;
    auto* previous = setup;
    setup = newSetup;
    return previous;
}

//==============================================================================
void SetupSlotMixer::AudioThreadCall::serviceFromAudioThread(juce::AudioProcessor* processor,
                                                             bool fromProcessBlock)
{
    // Recorded for every processed block, even when no call is pending, because callAndWait uses
    // it to decide who runs the callback.
    if (fromProcessBlock)
        audioRunning.exchange(true);
    if (processor != target.load())
        return;
    // The exchange claims the request, so the callback runs once even if the audio thread and the
    // waiting thread both get here.
    if (!pending.exchange(false))
        return;
    if (callback)
        callback(processor);
    target.exchange(nullptr);
    // Set last, so the waiting thread does not leave before the callback has returned.
    done.exchange(true);
}

void SetupSlotMixer::AudioThreadCall::callAndWait(juce::AudioProcessor* processor)
{
    jassert(processor != nullptr);
    target.exchange(processor);
    done.exchange(false);
    // Raised last: a service call that sees it also finds the target set and the old done flag
    // cleared.
    pending.exchange(true);

    const auto start = juce::Time::getMillisecondCounter();
    while (!done.load())
    {
        if (audioRunning.load())
        {
            juce::Thread::sleep(10);
            const auto elapsed = (int)(juce::Time::getMillisecondCounter() - start);
            // No block has served the request in time, so audio is taken as stopped and the next
            // round runs the callback on this thread. A block arriving in between sets the flag
            // again and the waiting goes on.
            if (elapsed >= timeoutMs && !done.load())
                audioRunning.exchange(false);
        }
        else
        {
            // JUCE's plug-in wrappers hold this lock around processBlock, so the callback does not
            // overlap a block.
            const juce::ScopedLock lock(processor->getCallbackLock());
            serviceFromAudioThread(processor, false);
        }
    }
}

//==============================================================================
SetupSlotMixer::SetupSlotMixer(SwapHooks* core, int spilloverSlotCount)
    : currentSlot(core, "currentSlot"), inputCopy(initialChannels, kInitialSamples),
      silence(initialChannels, kInitialSamples), bufferChannels(initialChannels),
      bufferSamples(kInitialSamples)
{
    for (int i = 0; i < spilloverSlotCount; ++i)
        spilloverSlots.push_back(std::make_unique<Slot>(core, juce::String::formatted("spilloverSlot%d", i)));
    inputCopy.clear();
    silence.clear();
}

SetupSlotMixer::~SetupSlotMixer()
{
    swapCall.callback = nullptr;
    pendingSetup.reset();
    delete currentSlot.assign(nullptr);

    garbage.clearPending();
    garbage.handleNotification();
    // The link is read before the setup is deleted, because it is stored inside the setup.
    while (waitingForGarbage != nullptr)
        delete std::exchange(waitingForGarbage, waitingForGarbage->nextRetired);

    while (!spilloverSlots.empty())
        spilloverSlots.pop_back();
}

void SetupSlotMixer::prepare(int numChannels, int maxBlockSize)
{
    // Sizes only grow, and all buffers share them; process relies on this when it checks a layout
    // against bufferChannels and cuts pieces by bufferSamples.
    bufferChannels = juce::jmax(bufferChannels, numChannels);
    bufferSamples = juce::jmax(bufferSamples, maxBlockSize);
    for (auto* buffer : {&inputCopy, &silence, &currentSlot.output})
        growTo(*buffer, bufferChannels, bufferSamples);
    for (auto& slot : spilloverSlots)
        growTo(slot->output, bufferChannels, bufferSamples);
}

void SetupSlotMixer::setPendingSetup(std::unique_ptr<PluginSetup> setup)
{
    // A setup staged earlier and not yet installed is deleted here, on the calling thread.
    pendingSetup = std::move(setup);
}

int SetupSlotMixer::getNumWaitingForGarbage() const noexcept
{
    int count = 0;
    for (auto* setup = waitingForGarbage; setup != nullptr; setup = setup->nextRetired)
        ++count;
    return count;
}

//==============================================================================
void SetupSlotMixer::installPendingSetup(SwapHooks* core) noexcept
{
    if (pendingSetup == nullptr)
        return;

    auto* incoming = pendingSetup.get();
    // The first hook runs while the old setup is still in its slot, the second after the exchange;
    // the old one is null on the first installation.
    if (core != nullptr)
        core->setupWillBeSwapped(swapMode, incoming);
    auto* old = currentSlot.assign(pendingSetup.release());
    if (core != nullptr)
        core->setupSwapped(swapMode, old);

    if (old == nullptr)
        return;
    old->markDismissed();

    if (spilloverSlots.empty())
    {
        queueForDeletion(old);
        return;
    }
    if (auto* displaced = chooseSpilloverSlot().assign(old))
        queueForDeletion(displaced);
}

// Prefers a free slot, otherwise the one assigned longest ago: of serials 4 and 7 it gives up 4.
// There must be at least one spillover slot, which the caller checks.
SetupSlotMixer::Slot& SetupSlotMixer::chooseSpilloverSlot() noexcept
{
    Slot* oldest = nullptr;
    for (auto& slot : spilloverSlots)
    {
        if (!slot->isActive())
            return *slot;
        if (oldest == nullptr || slot->serial < oldest->serial)
            oldest = slot.get();
    }
    return *oldest;
}

void SetupSlotMixer::retire(Slot& slot) noexcept
{
    queueForDeletion(slot.assign(nullptr));
}

void SetupSlotMixer::queueForDeletion(PluginSetup* setup) noexcept
{
    if (setup == nullptr)
        return;
    flushWaitingSetups();
    // The queue is tried only when nothing is left waiting; otherwise the setup joins the list.
    // The link lives in the setup, so this needs no allocation.
    if (waitingForGarbage == nullptr && garbage.add(setup))
        return;
    setup->nextRetired = waitingForGarbage;
    waitingForGarbage = setup;
}

void SetupSlotMixer::flushWaitingSetups() noexcept
{
    while (waitingForGarbage != nullptr)
    {
        auto* setup = waitingForGarbage;
        auto* next = setup->nextRetired;
        setup->nextRetired = nullptr;
        // Once queued the setup may be deleted at once (on the message thread): read nothing after.
        if (!garbage.add(setup))
        {
            // Refused, so the link is restored; the head has not moved and the list is as before.
            setup->nextRetired = next;
            return;
        }
        waitingForGarbage = next;
    }
}

//==============================================================================
void SetupSlotMixer::process(float* const* channels, int numChannels, int numSamples,
                             const juce::AudioProcessor::BusesLayout& layout, float sampleRate) noexcept
{
    flushWaitingSetups();

    const int numIn = countBusChannels(layout, true);
    const int numOut = countBusChannels(layout, false);
    if (numIn > numChannels || numOut > numChannels || juce::jmax(numIn, numOut) > bufferChannels)
    {
        // A layout the buffers were not prepared for: running the setups would need allocation.
        for (int channel = 0; channel < juce::jmin(numOut, numChannels); ++channel)
            juce::FloatVectorOperations::clear(channels[channel], numSamples);
        return;
    }

    int offset = 0;
    // A block of 1200 samples with buffers of 512 runs as 512, 512 and 176. The test comes last so
    // that an empty block still reaches the setups once.
    do
    {
        const int piece = juce::jmin(numSamples - offset, bufferSamples);
        processPiece(channels, offset, piece, numIn, numOut, layout, sampleRate);
        offset += piece;
    } while (offset < numSamples);
}

void SetupSlotMixer::prepareSlot(Slot& slot, const float* const* input, int numSamples,
                                 float sampleRate) noexcept
{
    slot.input = input;
    slot.numSamples = numSamples;
    slot.sampleRate = sampleRate;
}

void SetupSlotMixer::processThroughSlots(float* const* channels, int offset, int numSamples, int numIn,
                                         int numOut, const juce::AudioProcessor::BusesLayout& layout,
                                         float sampleRate) noexcept
{
    // Results are written to the same host channels later, so the input is copied first and every
    // slot sees the original.
    if (numSamples > 0)
        for (int channel = 0; channel < numIn; ++channel)
            inputCopy.copyFrom(channel, 0, channels[channel] + offset, numSamples);

    const float* const* liveInput = inputCopy.getArrayOfReadPointers();
    if (currentSlot.isActive())
        prepareSlot(currentSlot, liveInput, numSamples, sampleRate);

    for (auto& slot : spilloverSlots)
    {
        if (!slot->isActive())
            continue;
        auto& setup = *slot->setup;
        // A setup made for another layout or sample rate cannot be mixed into this block, so its
        // tail is cut.
        if (setup.getBusesLayout() != layout || setup.getSampleRate() != sampleRate)
        {
            retire(*slot);
            continue;
        }
        // With silence as input, an old setup plays out its tail without taking in new sound.
        prepareSlot(*slot, feedSpilloverWithSilence ? silence.getArrayOfReadPointers() : liveInput,
                    numSamples, sampleRate);
    }

    auto run = [](Slot& slot, bool isSpillover)
    {
        if (!slot.isActive())
            return;
        // Counts processed audio, not clock time: 480 samples at 48000 Hz add 0.01 s. The test
        // avoids a division by zero.
        if (isSpillover && slot.sampleRate > 0.0f)
            slot.secondsAlive += (float)slot.numSamples / slot.sampleRate;
        // Asking for write pointers also removes the buffer's cleared mark, which the mixing below
        // tests.
        slot.setup->process(slot.output.getArrayOfWritePointers(), slot.input, slot.numSamples);
    };
    run(currentSlot, false);
    for (auto& slot : spilloverSlots)
        run(*slot, true);

    if (numSamples > 0)
    {
        for (int channel = 0; channel < numOut; ++channel)
        {
            float* destination = channels[channel] + offset;
            // Still marked as cleared means the current slot has not run since its buffer was
            // cleared, so the host's input is replaced by silence.
            if (currentSlot.output.hasBeenCleared())
                juce::FloatVectorOperations::clear(destination, numSamples);
            else
                juce::FloatVectorOperations::copy(destination, currentSlot.output.getReadPointer(channel),
                                                  numSamples);
            for (auto& slot : spilloverSlots)
                if (slot->isActive() && !slot->output.hasBeenCleared())
                    juce::FloatVectorOperations::add(destination, slot->output.getReadPointer(channel),
                                                     numSamples);
        }
    }
}

void SetupSlotMixer::processPiece(float* const* channels, int offset, int numSamples, int numIn, int numOut,
                                  const juce::AudioProcessor::BusesLayout& layout, float sampleRate) noexcept
{
    // A lone setup processes the host's channels in place: nothing is copied in or out.
    const bool alone = offset == 0 && numSamples > 0 && currentSlot.isActive() &&
                       std::none_of(spilloverSlots.begin(), spilloverSlots.end(),
                                    [](const std::unique_ptr<Slot>& slot) { return slot->isActive(); });
    if (alone)
        currentSlot.setup->process(channels, channels, numSamples);
    else
        processThroughSlots(channels, offset, numSamples, numIn, numOut, layout, sampleRate);

    // Looks for finished setups about ten times a second: at 48000 Hz the count starts at 4800,
    // and with 512-sample blocks it falls below zero on the tenth.
    retireCountdown -= numSamples;
    if (retireCountdown < 0)
    {
        for (auto& slot : spilloverSlots)
            if (slot->isActive() &&
                (slot->secondsAlive >= maxSecondsInSpillover || slot->setup->canBeRetired()))
                retire(*slot);
        retireCountdown = (int)(sampleRate / 10.0f);
    }
}

} // namespace vj
