/*
 * Drives SetupSlotMixer through swaps, block processing and deletion, with test setups that add a
 * constant offset to their input, so that one output sample tells which setups ran. A setup is
 * queued with setPendingSetup and made current by installPendingSetup; the one it replaces sounds
 * on in a spillover slot until it is retired and queued as garbage for the message thread. The
 * process-wide SetupLifetimes records births and deaths, which the leak checks read.
 * AudioThreadCall is tested alone, and a stress run then uses it to carry swaps to a running audio
 * thread.
 */
#include "StubAudioProcessor.h"
#include "TestSetup.h"

#include "vj/core/SetupSlotMixer.h"

#include <cmath>
#include <thread>

namespace vj::test
{
namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

constexpr float rate = 48000.0f;

/** Records the swap hooks; they may run on the audio thread, hence the atomics. */
struct RecordingHooks : SetupSlotMixer::SwapHooks
{
    void setupWillBeSwapped(int mode, PluginSetup* newSetup) override
    {
        ++willSwap;
        lastMode = mode;
        lastNew = newSetup;
    }
    void setupSwapped(int, PluginSetup* oldSetup) override
    {
        ++swapped;
        lastOld = oldSetup;
    }

    std::atomic<int> willSwap{0}, swapped{0}, lastMode{0};
    std::atomic<PluginSetup*> lastNew{nullptr}, lastOld{nullptr};
};

/** Lets the message loop run, so that garbage notifications raised off the message thread fire. */
void drainMessages()
{
    // Dispatches for 60 ms and must be called on the message thread. Callers that need the garbage
    // gone repeat it, since one turn need not be enough.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(60);
}

class SetupSlotMixerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The mixer has to go before the checks, because its destructor deletes the setups it
        // still holds. Nothing here resets the death counters, so a bad death in one test also
        // shows in later tests of the same run.
        mixer.reset();
        EXPECT_EQ(SetupLifetimes::get().numAlive(), 0u);
        EXPECT_EQ(SetupLifetimes::get().unknownDeaths, 0);
        EXPECT_EQ(SetupLifetimes::get().deathsOffMessageThread, 0);
    }

    void makeMixer(int spilloverSlots)
    {
        // The first setup adds 1.0 and goes in with null as hooks, which keeps the hook counters
        // at 0 until replace() is called.
        mixer = std::make_unique<SetupSlotMixer>(&hooks, spilloverSlots);
        auto first = makeStereoSetup(1.0f, rate);
        firstSetup = first.get();
        mixer->setPendingSetup(std::move(first));
        mixer->installPendingSetup(nullptr);
    }

    /** Installs a setup as the audio thread would, with the hooks. */
    TestSetup* replace(float offset, float sampleRate = rate)
    {
        auto setup = makeStereoSetup(offset, sampleRate);
        // Taken before the move, since the mixer owns the setup afterwards. Once a setup may have
        // been deleted, the pointer serves only for comparison and for isAlive().
        auto* raw = setup.get();
        mixer->setPendingSetup(std::move(setup));
        mixer->installPendingSetup(&hooks);
        return raw;
    }

    /** Runs one stereo block whose input is a constant; answers the first output sample of each channel. */
    std::pair<float, float> runBlock(int numSamples, float input = 0.0f, float sampleRate = rate)
    {
        // At least one element is kept so that left[0] and right[0] exist for a block of 0 samples
        // too.
        left.assign((size_t)juce::jmax(1, numSamples), input);
        right.assign((size_t)juce::jmax(1, numSamples), input);
        float* channels[] = {left.data(), right.data()};
        mixer->process(channels, 2, numSamples, stereoLayout(), sampleRate);
        return {left[0], right[0]};
    }

    const SetupSlotMixer::Slot& spillover(int index) { return mixer->getSpilloverSlot(index); }

    RecordingHooks hooks;
    std::unique_ptr<SetupSlotMixer> mixer;
    TestSetup* firstSetup = nullptr;
    std::vector<float> left, right;
};
} // namespace

TEST_F(SetupSlotMixerTest, ConstructionInstallsTheFirstSetupWithoutHooksOrSpillover)
{
    makeMixer(4);
    EXPECT_EQ(mixer->getCurrentSetup(), firstSetup);
    EXPECT_TRUE(mixer->getCurrentSlot().isActive());
    EXPECT_EQ(mixer->getCurrentSlot().getName(), "currentSlot");
    EXPECT_FALSE(mixer->hasPendingSetup());
    EXPECT_EQ(hooks.willSwap.load(), 0);
    EXPECT_EQ(hooks.swapped.load(), 0);
    ASSERT_EQ(mixer->getNumSpilloverSlots(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(spillover(i).isActive());
        EXPECT_EQ(spillover(i).getName(), "spilloverSlot" + juce::String(i));
    }
    EXPECT_FALSE(firstSetup->isDismissed());
}

TEST_F(SetupSlotMixerTest, AReplacedSetupIsDismissedAndMovesToTheFirstSpilloverSlot)
{
    makeMixer(4);
    mixer->setSwapMode(2);
    auto* second = replace(2.0f);

    EXPECT_EQ(mixer->getCurrentSetup(), second);
    EXPECT_EQ(hooks.willSwap.load(), 1);
    EXPECT_EQ(hooks.lastMode.load(), 2);
    EXPECT_EQ(hooks.lastNew.load(), second);
    EXPECT_EQ(hooks.lastOld.load(), firstSetup);
    EXPECT_TRUE(firstSetup->isDismissed());
    EXPECT_EQ(firstSetup->dismissals.load(), 1);
    EXPECT_FALSE(second->isDismissed());
    EXPECT_EQ(spillover(0).getSetup(), firstSetup);
    // The slot's serial may lag the current one by at most 1: with a current serial of 5 the slot
    // needs more than 3. A slot assigned long before the swap would fail.
    EXPECT_GT(spillover(0).getSerial(), mixer->getCurrentSlot().getSerial() - 2);
}

TEST_F(SetupSlotMixerTest, FiveReplacementsFillTheSlotsThenDisplaceTheEarliestAssigned)
{
    makeMixer(4);
    std::vector<TestSetup*> setups{firstSetup};
    for (int i = 1; i <= 5; ++i)
        setups.push_back(replace((float)i));

    // Replacement i retires setups[i - 1]: the first four fill slots 0 to 3 with setups[0] to
    // setups[3]. The fifth finds no free slot, pushes setups[0] out of slot 0 and puts setups[4]
    // there.
    EXPECT_FALSE(SetupLifetimes::get().isAlive(setups[0]));
    EXPECT_EQ(spillover(0).getSetup(), setups[4]);
    EXPECT_EQ(spillover(1).getSetup(), setups[1]);
    EXPECT_EQ(spillover(2).getSetup(), setups[2]);
    EXPECT_EQ(spillover(3).getSetup(), setups[3]);
    EXPECT_EQ(mixer->getCurrentSetup(), setups[5]);

    // The next replacement displaces the earliest assigned remaining slot, index 1.
    auto* seventh = replace(6.0f);
    EXPECT_FALSE(SetupLifetimes::get().isAlive(setups[1]));
    EXPECT_EQ(spillover(1).getSetup(), setups[5]);
    EXPECT_EQ(mixer->getCurrentSetup(), seventh);
}

TEST_F(SetupSlotMixerTest, WithoutSpilloverSlotsAReplacedSetupIsDeletedAtOnce)
{
    makeMixer(0);
    replace(2.0f);
    // isAlive() compares addresses only, so it is asked before another setup is created that could
    // be given the freed address.
    EXPECT_FALSE(SetupLifetimes::get().isAlive(firstSetup));
    EXPECT_EQ(mixer->getGarbage().getNumQueued(), 0);
}

TEST_F(SetupSlotMixerTest, InstallingWithoutAPendingSetupDoesNothing)
{
    makeMixer(4);
    mixer->installPendingSetup(&hooks);
    EXPECT_EQ(mixer->getCurrentSetup(), firstSetup);
    EXPECT_EQ(hooks.willSwap.load(), 0);
}

TEST_F(SetupSlotMixerTest, ASpilloverSetupSoundsWithSilentInputUntilTheNextRetirementTest)
{
    for (const bool feedSilence : {true, false})
    {
        SCOPED_TRACE(feedSilence ? "fed with silence" : "fed with the input");
        makeMixer(4);
        mixer->setFeedSpilloverWithSilence(feedSilence);
        // The first block runs the retirement test at once and sets the countdown to 4800 samples.
        EXPECT_EQ(runBlock(32, 0.5f).first, 1.5f);

        replace(2.0f);
        const float spilloverInput = feedSilence ? 0.0f : 0.5f;
        // With offsets 1.0 and 2.0 and an input of 0.5 this is 2.5 + 1.0 = 3.5 when spillover gets
        // silence, and 2.5 + 1.5 = 4.0 when it gets the input. These values are exact in binary,
        // so the sums can be compared for equality.
        const float bothSounding = (0.5f + 2.0f) + (spilloverInput + 1.0f);
        // 150 blocks bring the countdown to 0; the 151st takes it below 0 and retires after running.
        for (int block = 0; block < 150; ++block)
            ASSERT_EQ(runBlock(32, 0.5f), std::make_pair(bothSounding, bothSounding)) << block;
        // 32 samples as the current setup and 4800 in the spillover slot make 4832.
        EXPECT_EQ(firstSetup->getSamplesProcessed(), 32 + 150 * 32);
        // The setup is still heard in the block that retires it; the drop to 2.5 comes one block
        // later.
        ASSERT_EQ(runBlock(32, 0.5f).first, bothSounding);

        // Retired: queued for deletion, which on the message thread happens at once.
        EXPECT_FALSE(spillover(0).isActive());
        EXPECT_FALSE(SetupLifetimes::get().isAlive(firstSetup));
        EXPECT_EQ(runBlock(32, 0.5f).first, 2.5f);
        mixer.reset();
    }
}

TEST_F(SetupSlotMixerTest, ASetupThatCannotBeRetiredStaysUpToTenSeconds)
{
    makeMixer(4);
    // Uses up the retirement test of the first block, so that the countdown is already running
    // when the setup moves to spillover.
    runBlock(32);
    firstSetup->retirable = false;
    replace(2.0f);

    // At 48 kHz this is 0.1 s, so 99 blocks bring the age to 9.9 s, just short of the limit.
    const int block = 4800;
    for (int i = 0; i < 99; ++i)
        runBlock(block);
    EXPECT_TRUE(spillover(0).isActive());
    EXPECT_NEAR(spillover(0).getSecondsAlive(), 9.9f, 1e-3f);

    // Two blocks, because a block of 4800 samples takes a countdown of 4800 only to 0 and the next
    // one takes it below 0. One of the two therefore includes a retirement test.
    runBlock(block);
    runBlock(block);
    EXPECT_FALSE(spillover(0).isActive());
}

TEST_F(SetupSlotMixerTest, ASpilloverSetupForAnotherSampleRateIsRetiredInTheFirstBlockAtTheNewRate)
{
    makeMixer(4);
    runBlock(32, 0.0f, 44100.0f);
    replace(2.0f, 44100.0f);
    ASSERT_TRUE(spillover(0).isActive());

    // The first setup was prepared for 48 kHz: a block at 44.1 kHz retires it before it runs.
    EXPECT_EQ(runBlock(32, 0.0f, 44100.0f).first, 2.0f);
    EXPECT_FALSE(spillover(0).isActive());
    EXPECT_FALSE(SetupLifetimes::get().isAlive(firstSetup));
}

TEST_F(SetupSlotMixerTest, ASpilloverSetupForAnotherLayoutIsRetiredInTheFirstBlock)
{
    makeMixer(4);
    replace(2.0f);
    Layout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    // The layout changes only after the setup has moved to its slot, so the mismatch has to be
    // noticed when a block arrives, not at the swap.
    firstSetup->setBusesLayout(mono);

    EXPECT_EQ(runBlock(32).first, 2.0f);
    EXPECT_FALSE(spillover(0).isActive());
}

TEST_F(SetupSlotMixerTest, ABlockWithoutSamplesChangesNoDataAndAdvancesNoCountdown)
{
    makeMixer(4);
    replace(2.0f);
    float data[2] = {7.0f, 7.0f};
    float* channels[] = {&data[0], &data[1]};
    mixer->process(channels, 2, 0, stereoLayout(), rate);
    EXPECT_EQ(data[0], 7.0f);
    EXPECT_TRUE(spillover(0).isActive());

    // No block with samples has run yet, so the retirement test is still due and a single sample
    // triggers it. Had the empty block run the test, the slot would already have been inactive
    // above.
    runBlock(1);
    EXPECT_FALSE(spillover(0).isActive());
}

TEST_F(SetupSlotMixerTest, BlocksLongerThanTheBuffersAreProcessedInPieces)
{
    makeMixer(4);
    const int length = 40000;
    std::vector<float> l((size_t)length), r((size_t)length);
    for (int i = 0; i < length; ++i)
        l[(size_t)i] = r[(size_t)i] = (float)i;
    float* channels[] = {l.data(), r.data()};
    mixer->process(channels, 2, length, stereoLayout(), rate);

    // Rounds up, so that a shorter last piece counts. If kInitialSamples were 16384, this would be
    // 56383 / 16384, which is 3 pieces.
    const int pieces = (length + SetupSlotMixer::kInitialSamples - 1) / SetupSlotMixer::kInitialSamples;
    EXPECT_EQ(firstSetup->engine.processCalls.load(), pieces);
    EXPECT_EQ(firstSetup->getSamplesProcessed(), length);
    // The first and last samples, and both sides of a piece boundary at 16384. A piece that was
    // skipped or run twice would be off by 1.
    for (int i : {0, 16383, 16384, 39999})
        EXPECT_EQ(l[(size_t)i], (float)i + 1.0f) << i;

    // Once the buffers are prepared for the whole length, the same block takes a single call.
    mixer->prepare(2, length);
    mixer->process(channels, 2, length, stereoLayout(), rate);
    EXPECT_EQ(firstSetup->engine.processCalls.load(), pieces + 1);
}

TEST_F(SetupSlotMixerTest, ALayoutTheBuffersCannotHoldGivesSilenceWithoutRunningSetups)
{
    makeMixer(4);
    Layout wide;
    wide.inputBuses.add(juce::AudioChannelSet::discreteChannels(20));
    wide.outputBuses.add(juce::AudioChannelSet::discreteChannels(20));
    std::vector<std::vector<float>> data(20, std::vector<float>(8, 1.0f));
    std::vector<float*> channels;
    for (auto& channel : data)
        channels.push_back(channel.data());

    mixer->process(channels.data(), 20, 8, wide, rate);
    EXPECT_EQ(firstSetup->engine.processCalls.load(), 0);
    // The data starts at 1.0, so a zero in the last sample of the last channel shows that the
    // mixer cleared the block right to its end.
    EXPECT_EQ(data[19][7], 0.0f);

    // A host buffer with fewer channels than the layout is not read past its end either.
    mixer->process(channels.data(), 1, 8, stereoLayout(), rate);
    EXPECT_EQ(firstSetup->engine.processCalls.load(), 0);

    mixer->prepare(20, 8);
    mixer->process(channels.data(), 20, 8, wide, rate);
    EXPECT_EQ(firstSetup->engine.processCalls.load(), 1);
}

TEST_F(SetupSlotMixerTest, AFullGarbageQueueKeepsRetiredSetupsAndQueuesThemLater)
{
    makeMixer(0);
    // Has to exceed garbageCapacity - 1, the most the queue holds, or no setup would be left
    // waiting. With a capacity of 64, for instance, 63 would be queued and 7 would wait.
    const int replacements = 70;

    // Off the message thread the notifications only wait for the dispatcher: the queue fills up.
    std::thread audio(
        [this]
        {
            for (int i = 0; i < replacements; ++i)
                replace((float)i);
        });
    // The message thread dispatches nothing while it waits here, so no garbage is deleted and the
    // counts below are exact.
    audio.join();

    EXPECT_EQ(mixer->getGarbage().getNumQueued(), SetupSlotMixer::garbageCapacity - 1);
    EXPECT_EQ(mixer->getNumWaitingForGarbage(), replacements - (SetupSlotMixer::garbageCapacity - 1));
    // The 70 replacements and the first setup, none of them deleted yet.
    EXPECT_EQ(SetupLifetimes::get().numAlive(), (size_t)replacements + 1);

    // Gives up after 50 turns of 60 ms, about 3 seconds, so that a stuck queue fails the test and
    // does not hang it.
    for (int attempt = 0; attempt < 50 && mixer->getGarbage().getNumQueued() > 0; ++attempt)
        drainMessages();
    EXPECT_EQ(mixer->getGarbage().getNumQueued(), 0);

    // Waiting setups move to the queue only when the mixer is used again, here by a block. It runs
    // off the message thread like the swaps, and the loop below then deletes what it queued.
    std::thread nextBlock([this] { runBlock(32); });
    nextBlock.join();
    EXPECT_EQ(mixer->getNumWaitingForGarbage(), 0);

    for (int attempt = 0; attempt < 50 && SetupLifetimes::get().numAlive() > 1; ++attempt)
        drainMessages();
    EXPECT_EQ(SetupLifetimes::get().numAlive(), 1u);
}

TEST(SetupSlotMixer, DestructionDeletesEverySetupItHolds)
{
    RecordingHooks hooks;
    {
        SetupSlotMixer mixer(&hooks, 2);
        mixer.setPendingSetup(makeStereoSetup(1.0f, rate));
        mixer.installPendingSetup(nullptr);
        std::thread audio(
            [&mixer, &hooks]
            {
                for (int i = 0; i < 5; ++i)
                {
                    mixer.setPendingSetup(makeStereoSetup((float)i, rate));
                    mixer.installPendingSetup(&hooks);
                }
            });
        audio.join();
        // The destructor now meets every kind of holding: one pending setup, one current, two in
        // the spillover slots and the three that later swaps pushed out of them.
        mixer.setPendingSetup(makeStereoSetup(9.0f, rate));
        EXPECT_GT(mixer.getGarbage().getNumQueued(), 0);
    }
    EXPECT_EQ(SetupLifetimes::get().numAlive(), 0u);
    EXPECT_EQ(SetupLifetimes::get().deathsOffMessageThread, 0);
}

//==============================================================================
TEST(AudioThreadCall, RunsOnTheAudioThreadWhileBlocksArrive)
{
    StubAudioProcessor processor;
    SetupSlotMixer::AudioThreadCall call;
    std::atomic<bool> stop{false};
    // Not atomic, since it is read only after join() has ordered the callback's write before the
    // read.
    std::thread::id ranOn;
    call.callback = [&ranOn](juce::AudioProcessor*) { ranOn = std::this_thread::get_id(); };

    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                {
                    // Held for the service call only and released before the yield, so that other
                    // threads can take the lock between blocks.
                    const juce::ScopedLock lock(processor.getCallbackLock());
                    call.serviceFromAudioThread(&processor, true);
                }
                std::this_thread::yield();
            }
        });
    call.callAndWait(&processor);
    stop = true;
    // Has to be read before join(), after which the thread object has only the id that stands for
    // no thread.
    const auto audioId = audio.get_id();
    audio.join();

    EXPECT_EQ(ranOn, audioId);
    EXPECT_TRUE(call.isAudioRunning());
}

TEST(AudioThreadCall, WithoutBlocksTheMessageThreadRunsItAfterTheTimeoutAndThenAtOnce)
{
    StubAudioProcessor processor, other;
    SetupSlotMixer::AudioThreadCall call;
    int runs = 0;
    call.callback = [&runs](juce::AudioProcessor*) { ++runs; };

    call.callAndWait(&processor);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(call.isAudioRunning());

    // A block for another processor does not run the call, but shows that audio runs again.
    call.serviceFromAudioThread(&other, true);
    EXPECT_TRUE(call.isAudioRunning());
    EXPECT_EQ(runs, 1);

    // Audio counts as running again but no block comes for this processor; a timeout of 0 makes
    // the fallback follow without a wait.
    call.timeoutMs = 0;
    call.callAndWait(&processor);
    EXPECT_EQ(runs, 2);
}

//==============================================================================
TEST(SetupSlotMixerStress, SwapsAndParameterWritesWhileTheAudioThreadRuns)
{
    StubAudioProcessor processor;
    RecordingHooks hooks;
    auto mixer = std::make_unique<SetupSlotMixer>(&hooks, 4);
    mixer->setPendingSetup(makeStereoSetup(0.0f, rate));
    mixer->installPendingSetup(nullptr);
    // Setup and callback are in place before the audio thread starts, since nothing guards these
    // calls with the lock.
    mixer->prepare(2, 512);
    mixer->getSwapCall().callback = [&mixer, &hooks](juce::AudioProcessor*)
    { mixer->installPendingSetup(&hooks); };

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> badOutput{false};
    std::thread audio(
        [&]
        {
            std::vector<float> l(512), r(512);
            float* channels[] = {l.data(), r.data()};
            const auto layout = stereoLayout();
            while (!stop.load())
            {
                std::fill(l.begin(), l.end(), 0.25f);
                std::fill(r.begin(), r.end(), 0.25f);
                {
                    const juce::ScopedLock lock(processor.getCallbackLock());
                    // Servicing the call ahead of process() under the same lock puts the swap
                    // between two blocks.
                    mixer->getSwapCall().serviceFromAudioThread(&processor, true);
                    mixer->process(channels, 2, 512, layout, rate);
                }
                // The offsets in this test are 0 or more, so no mix of current and spillover
                // setups can fall below the input of 0.25.
                if (!std::isfinite(l[511]) || l[511] < 0.25f)
                    badOutput = true;
                ++blocks;
                juce::Thread::sleep(1);
            }
        });

    const int swaps = 120;
    for (int i = 0; i < swaps; ++i)
    {
        mixer->setPendingSetup(makeStereoSetup(0.01f * (float)(i % 10), rate));
        mixer->getSwapCall().callAndWait(&processor);

        // In-place parameter writes to the running current setup.
        auto* current = mixer->getCurrentSetup();
        // Writes 0.0 to 0.4 from this thread while the audio thread may be reading; TestEngine
        // passes the offset through an atomic.
        for (int k = 0; k < 5; ++k)
            current->setParameterValue({0, "offset"}, 0.1f * (float)k);

        // After swaps 20, 40 and so on up to 120, so that deletions also happen while audio is
        // running.
        if (i % 20 == 19)
            drainMessages();
    }
    stop = true;
    audio.join();

    // The very first install passed null as hooks and is not counted.
    EXPECT_EQ(hooks.swapped.load(), swaps);
    EXPECT_GT(blocks.load(), 0);
    EXPECT_FALSE(badOutput.load());

    mixer.reset();
    drainMessages();
    EXPECT_EQ(SetupLifetimes::get().numAlive(), 0u);
    EXPECT_EQ(SetupLifetimes::get().unknownDeaths, 0);
    EXPECT_EQ(SetupLifetimes::get().deathsOffMessageThread, 0);
}

} // namespace vj::test
