/*
 * Keeps dismissed setups sounding until their tails end and then deletes them away from the audio
 * thread. dismiss() puts a setup into an entry, process() mixes the unfinished entries into the
 * output and marks those that are done, and handleNotification() empties the marked entries and
 * deletes their setups. A setup is owned either by an entry or by toDelete, never both, and moves
 * between them under the lock. Deletion itself happens outside the lock, so a slow destructor
 * doesn't make the audio thread miss blocks.
 */
#include "vj/core/PluginSetupDismisser.h"

#include "vj/core/base/AudioUtilities.h"

#include <algorithm>

namespace vj
{
namespace
{
constexpr int initialChannels = 8;
constexpr int initialSamples = 16384;
constexpr double maxSecondsDismissed = 30.0;
} // namespace

// At least one entry is created even for 0 or less, because dismiss() relies on finding a place to
// overwrite.
PluginSetupDismisser::PluginSetupDismisser(int numEntries)
    : entries((size_t)juce::jmax(1, numEntries)), silenceInput(initialChannels, initialSamples),
      work(initialChannels, initialSamples), inputPointers((size_t)initialChannels),
      bufferChannels(initialChannels), bufferSamples(initialSamples)
{
    // A new AudioBuffer holds undefined samples, so the silence has to be written explicitly.
    silenceInput.clear();
    work.clear();
}

PluginSetupDismisser::~PluginSetupDismisser()
{
    // Comes before the deletions, as handleNotification() works on the same entries and list.
    clearPending();
    for (auto& entry : entries)
        delete entry.setup;
    for (auto* setup : toDelete)
        delete setup;
}

void PluginSetupDismisser::prepare(int numChannels, int maxBlockSize)
{
    const juce::ScopedLock guard(lock);
    if (numChannels <= bufferChannels && maxBlockSize <= bufferSamples)
        return;
    // The sizes only grow: prepare(2, 32768) after construction gives 8 channels of 32768 samples.
    bufferChannels = juce::jmax(bufferChannels, numChannels);
    bufferSamples = juce::jmax(bufferSamples, maxBlockSize);
    silenceInput.setSize(bufferChannels, bufferSamples);
    // Resizing doesn't keep the contents or clear them, so the silence is written again.
    silenceInput.clear();
    work.setSize(bufferChannels, bufferSamples);
    inputPointers.resize((size_t)bufferChannels);
}

void PluginSetupDismisser::dismiss(std::unique_ptr<PluginSetup> setup)
{
    if (setup == nullptr)
        return;
    setup->markDismissed();
    // Built before the lock is taken, which keeps the calls into the setup out of the time the
    // audio thread could be shut out.
    Entry entry{setup.get(), runningSeconds.load(), setup->canBeRetired()};

    {
        const juce::ScopedLock guard(lock);
        auto place =
            std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.setup == nullptr; });
        if (place == entries.end())
            place = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.finished; });
        // Last resort, cutting off a setup that may still sound: of entries dismissed at 3.0, 7.5
        // and 5.2 seconds, the one from 3.0 goes.
        if (place == entries.end())
            place = std::min_element(entries.begin(), entries.end(),
                                     [](const Entry& a, const Entry& b)
                                     { return a.dismissedAtSeconds < b.dismissedAtSeconds; });
        if (place->setup != nullptr)
            toDelete.push_back(place->setup);
        *place = entry;
        // Ownership is given up last. Should push_back() throw, the unique_ptr still holds the
        // setup and no entry points to it.
        setup.release();
    }

    // The list can be read without the lock because process() never touches it.
    if (!toDelete.empty() || entry.finished)
        trigger();
}

// Setups already moved to toDelete aren't counted.
int PluginSetupDismisser::getNumHeld() const
{
    const juce::ScopedLock guard(lock);
    return (int)std::count_if(entries.begin(), entries.end(),
                              [](const Entry& e) { return e.setup != nullptr; });
}

void PluginSetupDismisser::process(const float* const* inputs, float* const* outputs, int numSamples,
                                   const juce::AudioProcessor::BusesLayout& layout, float sampleRate) noexcept
{
    bool newlyFinished = false;
    {
        const juce::ScopedTryLock guard(lock);
        if (guard.isLocked())
        {
            int offset = 0;
            do
            {
                // With room for 16384 samples, a block of 40000 runs as 16384, 16384 and 7232. The
                // loop body runs once even for an empty block.
                const int piece = juce::jmin(numSamples - offset, bufferSamples);
                newlyFinished |= processPiece(inputs, outputs, offset, piece, layout, sampleRate);
                offset += piece;
            } while (offset < numSamples);
        }
    }
    // The clock advances even when the lock was missed, so the time limit keeps counting. It is
    // updated after the pieces, which therefore see the time at the block's start.
    if (sampleRate > 0.0f)
        runningSeconds.store(runningSeconds.load() + (double)numSamples / sampleRate);
    if (newlyFinished)
        trigger();
}

bool PluginSetupDismisser::processPiece(const float* const* inputs, float* const* outputs, int offset,
                                        int numSamples, const juce::AudioProcessor::BusesLayout& layout,
                                        float sampleRate) noexcept
{
    const int numIn = countBusChannels(layout, true);
    const int numOut = countBusChannels(layout, false);
    if (juce::jmax(numIn, numOut) > bufferChannels)
        return false; // not prepared for this layout: the dismissed setups wait for a block they fit

    const float* const* input = silenceInput.getArrayOfReadPointers();
    if (!feedSilence.load())
    {
        // The pointers are moved on by the offset so that each piece reads its own part of the
        // input; silence needs no such step.
        for (int channel = 0; channel < numIn; ++channel)
            inputPointers[(size_t)channel] = inputs[channel] + offset;
        input = inputPointers.data();
    }

    bool newlyFinished = false;
    for (auto& entry : entries)
    {
        if (entry.setup == nullptr || entry.finished)
            continue;
        // The engine was prepared for another layout or rate and can't render this block, so its
        // tail ends here.
        if (entry.setup->getBusesLayout() != layout || entry.setup->getSampleRate() != sampleRate)
        {
            entry.finished = newlyFinished = true;
            continue;
        }
        // Rendered into the work buffer first, because the outputs already hold a signal that must
        // be added to, not overwritten.
        entry.setup->process(work.getArrayOfWritePointers(), input, numSamples);
        if (numSamples > 0)
            for (int channel = 0; channel < numOut; ++channel)
                juce::FloatVectorOperations::add(outputs[channel] + offset, work.getReadPointer(channel),
                                                 numSamples);
    }

    // Retirement is checked about ten times a second instead of at every block. At 48000 Hz the
    // countdown starts at 4800, and blocks of 512 bring it below 0 at the tenth. It begins at 0,
    // so the first non-empty piece checks at once.
    countdown -= numSamples;
    if (countdown < 0)
    {
        const double now = runningSeconds.load();
        for (auto& entry : entries)
        {
            if (entry.setup == nullptr || entry.finished)
                continue;
            if (entry.setup->canBeRetired() || now - entry.dismissedAtSeconds > maxSecondsDismissed)
                entry.finished = newlyFinished = true;
        }
        countdown = (int)(sampleRate / 10.0f);
    }
    return newlyFinished;
}

void PluginSetupDismisser::handleNotification()
{
    std::vector<PluginSetup*> deleting;
    {
        const juce::ScopedLock guard(lock);
        for (auto& entry : entries)
        {
            if (entry.setup != nullptr && entry.finished)
            {
                toDelete.push_back(entry.setup);
                // Frees the place for the next dismissal and keeps process() from reaching a setup
                // about to be deleted.
                entry = Entry{};
            }
        }
        // Swapping empties the shared list under the lock, so each setup is deleted exactly once.
        deleting.swap(toDelete);
    }
    for (auto* setup : deleting)
        delete setup;
}

} // namespace vj
