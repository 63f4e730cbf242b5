/*
 * Moves three kinds of host work towards the message thread: MIDI, parameter changes by index and
 * state blobs. Each has its own queue, lock and wake-up: the host-side method appends under the
 * lock and triggers, and the matching drain hands the entries to a virtual handler of the derived
 * class. Parameter changes may also be performed at once on the calling thread. Saving state is
 * not queued; it calls writeState directly.
 */
#include "vj/core/ProAudioProcessor.h"

#include "vj/core/base/MessageThread.h"

namespace vj
{

namespace
{
// Up to this many actions can wait before push_back has to reallocate while the lock is held.
constexpr int kReservedActions = 1544;
constexpr int kStateKindFromHost = 2;

bool shouldRunAtOnce(const juce::AudioProcessor& processor)
{
    // An offline render does not wait for the message thread, so a deferred change could land many
    // blocks late.
    return isOnMessageThread(true, false) || processor.isNonRealtime();
}
} // namespace

ProAudioProcessor::Settings::Settings()
    : buses(BusesProperties()
                .withInput("Input", juce::AudioChannelSet::stereo())
                .withOutput("Output", juce::AudioChannelSet::stereo()))
{
}

ProAudioProcessor::Settings ProAudioProcessor::Settings::withName(const juce::String& n) const
{
    // Working on a copy lets the calls be chained on a temporary and leaves the original settings
    // unchanged.
    auto s = *this;
    s.name = n;
    return s;
}

ProAudioProcessor::Settings ProAudioProcessor::Settings::withAcceptsMidi(bool b) const
{
    auto s = *this;
    s.acceptsMidi = b;
    return s;
}

ProAudioProcessor::Settings ProAudioProcessor::Settings::withProducesMidi(bool b) const
{
    auto s = *this;
    s.producesMidi = b;
    return s;
}

ProAudioProcessor::Settings ProAudioProcessor::Settings::withBuses(const BusesProperties& b) const
{
    auto s = *this;
    s.buses = b;
    return s;
}

ProAudioProcessor::ProAudioProcessor(const Settings& settings)
    : juce::AudioProcessor(settings.buses), name(settings.name), acceptsMidiFlag(settings.acceptsMidi),
      producesMidiFlag(settings.producesMidi)
{
    stateNotifier.onNotify = [this] { drainStates_(); };
}

ProAudioProcessor::ProAudioProcessor(const juce::String& n, bool acceptsMidi, bool producesMidi)
    : ProAudioProcessor(Settings().withName(n).withAcceptsMidi(acceptsMidi).withProducesMidi(producesMidi))
{
}

ProAudioProcessor::~ProAudioProcessor()
{
    // The derived part is already destroyed here, so a late wake-up would reach handlers that no
    // longer exist. Work still queued is dropped.
    stateNotifier.onNotify = nullptr;
    midiUpdater.cancelPendingUpdate();
    hostUpdater.cancelPendingUpdate();
}

void ProAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    writeState(destData, kStateKindFromHost);
}

void ProAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    {
        const juce::ScopedLock sl(stateLock);
        // The bytes are copied because the host's pointer need not stay valid after this call.
        pendingStates.emplace_back(juce::MemoryBlock(data, static_cast<size_t>(sizeInBytes)),
                                   kStateKindFromHost);
    }
    stateNotifier.trigger();
}

void ProAudioProcessor::drainStates_()
{
    // Takes one blob at a time, oldest first, and releases the lock before readState, so the host
    // can add more during a slow read. Blobs added meanwhile are picked up by the same loop.
    for (;;)
    {
        std::pair<juce::MemoryBlock, int> entry;
        {
            const juce::ScopedLock sl(stateLock);
            if (pendingStates.empty())
                return;
            entry = std::move(pendingStates.front());
            pendingStates.pop_front();
        }
        readState(entry.first.getData(), static_cast<int>(entry.first.getSize()), entry.second);
    }
}

//==============================================================================
void ProAudioProcessor::queueParameterChange(int index, float value, int kind)
{
    // Queued even when it runs at once, so changes already waiting are performed before it.
    hostUpdater.queue(std::make_unique<HostSetParameter>(index, value, kind));
    if (shouldRunAtOnce(*this))
    {
        // The direct drain below makes the pending wake-up unnecessary.
        hostUpdater.cancelPendingUpdate();
        hostUpdater.handleAsyncUpdate();
    }
    else
    {
        hostUpdater.triggerAsyncUpdate();
    }
}

void HostSetParameter::perform(ProAudioProcessor& processor)
{
    // A change performed from within the handling of another one is dropped, which stops
    // recursion.
    if (processor.isInsideParameterChange())
        return;
    // A change from the host is not reported back to the listeners, through which the host itself
    // is told; other kinds are reported before they are handled.
    if (kind != kFromHost)
        processor.sendParamChangeMessageToListeners(index, value);
    ++processor.parameterChangeDepth;
    processor.handleParameterChange(index, value, kind);
    --processor.parameterChangeDepth;
}

ProAudioProcessor::HostAsyncUpdater::HostAsyncUpdater(ProAudioProcessor& p) : processor(p)
{
    actions.reserve(kReservedActions);
}

void ProAudioProcessor::HostAsyncUpdater::queue(std::unique_ptr<HostAction> action)
{
    const juce::ScopedLock sl(lock);
    actions.push_back(std::move(action));
}

void ProAudioProcessor::HostAsyncUpdater::handleAsyncUpdate()
{
    // A handler that queues a change on the same thread lands here and returns; the outer loop
    // finds the new entry once the current action is done.
    if (performing)
        return;
    performing = true;
    // Walks by index and reads the size again each time, because the vector may grow or reallocate
    // while an action runs. The action's address survives that, since the vector holds pointers.
    for (size_t i = 0;; ++i)
    {
        HostAction* action = nullptr;
        {
            const juce::ScopedLock sl(lock);
            if (i >= actions.size())
                break;
            action = actions[i].get();
        }
        action->perform(processor);
    }
    performing = false;

    std::vector<std::unique_ptr<HostAction>> done;
    {
        const juce::ScopedLock sl(lock);
        done.swap(actions);
        actions.reserve(kReservedActions);
    }
}

//==============================================================================
void ProAudioProcessor::addMidiBuffer(const juce::MidiBuffer& buffer, int blockLength)
{
    if (buffer.isEmpty())
        return;
    {
        const juce::ScopedLock sl(midiLock);
        if (pendingMidi.isEmpty())
            midiOffset = 0;
        // The offset places successive blocks one after another: events at sample 10 of two
        // 512-sample blocks are stored at 10 and 522. It restarts at zero once the queue has been
        // emptied.
        pendingMidi.addEvents(buffer, 0, -1, midiOffset);
        midiOffset += blockLength;
    }
    midiUpdater.triggerAsyncUpdate();
}

void ProAudioProcessor::addMidiMessage(const juce::MidiMessage& message)
{
    {
        const juce::ScopedLock sl(midiLock);
        if (pendingMidi.isEmpty())
            midiOffset = 0;
        // Goes after the blocks queued so far, without advancing the offset.
        pendingMidi.addEvent(message, midiOffset);
    }
    midiUpdater.triggerAsyncUpdate();
}

void ProAudioProcessor::MidiAsyncUpdater::handleAsyncUpdate()
{
    // Held across both the walk and the clear, so a message added by another thread cannot be
    // wiped before it was handled.
    const juce::ScopedLock sl(processor.midiLock);
    for (const auto metadata : processor.pendingMidi)
        processor.handleMidiMessage(metadata.getMessage());
    processor.pendingMidi.clear();
}

void ProAudioProcessor::notifyProListeners(int what)
{
    for (auto* listener : proListeners)
        listener->proAudioProcessorNotification(*this, what);
}

} // namespace vj
