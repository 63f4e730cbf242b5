/*
 * Runs the complete processor the way a host does and counts the memory allocations and locks that
 * occur on its audio thread. The first test proves that the watches notice such events, since a
 * count of zero in the second would otherwise mean nothing. There a separate thread processes
 * blocks while the test thread runs the message loop and changes a preference. The results are
 * compared after the threads have joined.
 */
#include "AllocationWatch.h"
#include "LockWatch.h"
#include "ProductFixture.h"

#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using vj::test::AllocationWatch;
using vj::test::LockWatch;

constexpr int kOversamplingPreference = 2;

/** A host transport whose tempo changes every block. */
struct ChangingTempo : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // Runs through 100 to 106 BPM, so consecutive blocks never share a tempo.
        info.setBpm(100.0 + (double)(block.load() % 7));
        info.setIsPlaying(true);
        return info;
    }

    std::atomic<int> block{0};
};

TEST(RealtimeWatches, SeeAnAllocationOfEachKindAndALock)
{
    AllocationWatch allocations;
    delete new int(1);
    juce::HeapBlock<float> heap(16); // JUCE's containers allocate with malloc
    // Where malloc is not counted, only the operator new above is seen.
    EXPECT_GE(allocations.count(), VJ_ALLOCATION_WATCH_COUNTS_MALLOC ? 2 : 1);

    LockWatch locks;
    juce::CriticalSection section;
    {
        const juce::ScopedLock sl(section);
    }
    // Taking a free lock counts too, and releasing it does not.
    EXPECT_EQ(locks.count(), 1);
}

// The product as a host drives it: blocks with MIDI, every host parameter automated from the audio
// thread, the power switched on and off, one block of odd length, and the oversampling preference
// changed on the message thread meanwhile.
TEST_F(ProductTest, TheAudioThreadNeitherAllocatesNorLocks)
{
    auto processor = createProcessor();
    ASSERT_NE(coreOf(*processor), nullptr) << vj::PluginResources::getInitialisationError();
    ChangingTempo transport;
    processor->setPlayHead(&transport);
    processor->prepareToPlay(48000.0, 512);
    const auto& parameters = processor->getParameters();
    ASSERT_EQ(parameters.size(), 18);

    // Sized before the audio thread starts, as hosts and plug-in wrappers do.
    juce::AudioBuffer<float> storage(2, 512);
    juce::MidiBuffer midi;
    // Reserves room so that addEvent need not allocate on the audio thread.
    midi.ensureSize(2048);

    constexpr int kBlocks = 600;
    std::atomic<int> blocksDone{0};
    // Starting at -1 makes the final checks fail if the thread never stores its counts.
    int allocations = -1, locks = -1;
    bool finite = true;
    std::thread audio(
        [&]
        {
            AllocationWatch allocationWatch;
            LockWatch lockWatch;
            for (int block = 0; block < kBlocks; ++block)
            {
                const int n = block == kBlocks / 2 ? 100 : 512;
                // Refers to the samples of storage, so the shorter block needs no new memory.
                juce::AudioBuffer<float> buffer(storage.getArrayOfWritePointers(), 2, n);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample(ch, i,
                                         0.7f * std::sin(0.05f * (float)(block * 512 + i) + (float)ch));
                for (int i = 0; i < 3; ++i)
                    midi.addEvent(juce::MidiMessage::controllerEvent(1, 20 + i, block % 128), i * 100);

                // fmod keeps the values within 0 to 1: block 100 gives parameter 1 the value 1.47,
                // wrapped to 0.47. Parameter 0 is the power and switches every 50 blocks.
                for (int p = 1; p < parameters.size(); ++p)
                    parameters[p]->setValue(std::fmod(0.013f * (float)block + 0.17f * (float)p, 1.0f));
                parameters[0]->setValue((block / 50) % 2 == 0 ? 1.0f : 0.0f);

                transport.block = block;
                processor->processBlock(buffer, midi);
                midi.clear();
                // Gathered in a flag, because reporting a failure here could itself allocate.
                for (int i = 0; i < n; ++i)
                    finite = finite && std::isfinite(buffer.getSample(0, i));
                blocksDone = block + 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            allocations = allocationWatch.count();
            locks = lockWatch.count();
        });

    auto* preferences = vj::PluginResources::getInstance()->getPreferences();
    bool changed = false;
    while (blocksDone.load() < kBlocks)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        // Waits until more than 200 of the 600 blocks are done, so the change falls in the middle
        // of playback.
        if (!changed && blocksDone.load() > kBlocks / 3)
            changed = preferences->setValue(kOversamplingPreference, 2, false, true);
    }
    audio.join();
    // transport is destroyed before processor, which must not keep a pointer to it.
    processor->setPlayHead(nullptr);

    EXPECT_TRUE(changed);
    EXPECT_TRUE(finite);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}
} // namespace
