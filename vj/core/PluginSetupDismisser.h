#pragma once

#include "vj/core/PluginSetup.h"
#include "vj/core/base/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vj
{
/**
    A lock-guarded alternative to the slot mixer's spillover slots: dismissed setups go on sounding, fed
    with silence, until they may be retired (or 30 seconds after their dismissal), and are deleted on the
    message thread.

    A fixed number of entries holds the dismissed setups; a dismissal when all are taken replaces a
    finished entry, else the one dismissed earliest. The entries are guarded by a critical section that
    the audio thread only tries: a block that finds it held by the message thread goes without the
    dismissed setups, so the audio thread never waits. Finished setups leave through a real-time-safe
    notification. Buffers are sized at construction and by prepare(); longer blocks run in pieces.
*/
class PluginSetupDismisser : private RealtimeSafeNotifier
{
public:
    explicit PluginSetupDismisser(int numEntries);
    ~PluginSetupDismisser() override;

    /** Message thread, not while process() runs. */
    void prepare(int numChannels, int maxBlockSize);

    /** Message thread: takes the setup, marks it dismissed and lets it sound on. */
    void dismiss(std::unique_ptr<PluginSetup> setup);

    /** Audio thread: adds the output of every dismissed setup that still sounds to the output channels. */
    void process(const float* const* inputs, float* const* outputs, int numSamples,
                 const juce::AudioProcessor::BusesLayout& layout, float sampleRate) noexcept;

    /** False feeds the dismissed setups with the block's input instead of silence. */
    void setSilenceFlag(bool shouldFeedSilence) noexcept { feedSilence = shouldFeedSilence; }

    /** Message thread: the setups held, finished or not. */
    int getNumHeld() const;

private:
    struct Entry
    {
        PluginSetup* setup = nullptr;
        double dismissedAtSeconds = 0.0;
        bool finished = false;
    };

    /** Message thread: deletes the setups of finished entries. */
    void handleNotification() override;
    bool processPiece(const float* const* inputs, float* const* outputs, int offset, int numSamples,
                      const juce::AudioProcessor::BusesLayout& layout, float sampleRate) noexcept;

    juce::CriticalSection lock;
    std::vector<Entry> entries;
    std::vector<PluginSetup*> toDelete;
    juce::AudioBuffer<float> silenceInput;
    juce::AudioBuffer<float> work;
    std::vector<const float*> inputPointers;
    int bufferChannels;
    int bufferSamples;
    int countdown = 0;
    std::atomic<bool> feedSilence{true};
    std::atomic<double> runningSeconds{0.0};
};

} // namespace vj
