/*
 * Checks how a plugin core behaves towards its host, its listeners and the resources object it
 * shares with other cores. The fixture's makeCore() keeps its cores in `cores`, so erasing an
 * entry there ends that core; the failure tests allocate cores by hand because the fallback
 * processor takes them over. Audio usually enters as a ramp and is compared after processBlock(),
 * while engine(), listeners and undo names show what the core passed on. Where audio runs on its
 * own thread, the test synchronises with it and then pumps the message loop, which delivers tempo
 * notices and latency changes.
 */
#include "CoreTestSupport.h"

#include <thread>

namespace
{

using namespace vj::test;
using vj::PluginCore;
using vj::PluginResources;

// Sample i of channel c becomes 0.001 * (i + 100 * c), so channel 1 starts at 0.1 where channel 0
// starts at 0. With at most 64 samples, as used here, the channels share no value (channel 0 ends
// at 0.063), so a copied or cleared channel shows.
juce::AudioBuffer<float> ramp(int channels, int samples)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, 0.001f * static_cast<float>(i + 100 * c));
    return buffer;
}

TEST_F(CoreTest, CoresShareOneResourcesObjectAndTheLastOneFreesIt)
{
    auto& first = makeCore();
    auto* resources = PluginResources::getInstance();
    ASSERT_NE(resources, nullptr);
    auto& second = makeCore();
    EXPECT_EQ(PluginResources::getInstance(), resources);
    EXPECT_NE(first.getSetup(), second.getSetup());

    // Destroys the first core, so `first` dangles from here on. The resources must survive because
    // the second core still uses them; clearing the container removes their last user.
    cores.erase(cores.begin());
    EXPECT_EQ(PluginResources::getInstance(), resources);
    cores.clear();
    EXPECT_EQ(PluginResources::getInstance(), nullptr);
}

TEST_F(CoreTest, CoreBuiltWhileResourcesFailBecomesTheSilentFallbackProcessor)
{
    // The error is static and could be left over from an earlier failure, so it is emptied before
    // the factory reports its own.
    PluginResources::setInitialisationError({});
    auto settings = TestCore::testSettings().withResourcesFactory(
        [] { PluginResources::setInitialisationError("Installation seems to be corrupted."); });
    // Allocated by hand instead of with makeCore(): after a failed initialisation the effective
    // processor is a different object that owns this core, and a second owner would delete it
    // again.
    auto* core = new TestCore(settings);
    core->markInitialised();
    std::unique_ptr<juce::AudioProcessor> host(core->getEffectiveProcessor());
    ASSERT_NE(host.get(), core);
    EXPECT_EQ(core->getEffectiveProcessor(), host.get());
    EXPECT_EQ(core->getSetup(), nullptr);

    host->prepareToPlay(48000, 64);
    auto buffer = ramp(2, 64);
    juce::MidiBuffer midi;
    host->processBlock(buffer, midi);
    // The ramp went in with non-zero samples, so zeros prove that the fallback clears the buffer
    // instead of passing the input through.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(buffer.getSample(c, i), 0.0f);

    juce::MemoryBlock state;
    host->getStateInformation(state);
    EXPECT_EQ(state.getSize(), 0u);
    // No expectation is tied to this call; without a setup to load into, the fallback just has to
    // take the bytes and return.
    host->setStateInformation("VC2!", 4);
    EXPECT_TRUE(host->hasEditor());
    EXPECT_EQ(host->getName(), "");

    // A failed core never parameters nor loads: its getters answer defaults.
    EXPECT_EQ(core->getParameterValue(ref("offset")), 0.0f);
    EXPECT_FALSE(core->setParameterValue(ref("offset"), 1.0f, true, nullptr));
    EXPECT_EQ(core->readState("x", 1, 0), "Invalid data");
    host.reset(); // deletes the core
    EXPECT_EQ(PluginResources::getInstance(), nullptr);
}

TEST_F(CoreTest, AfterAFailureTheNextCoreTriesAgain)
{
    // Counts the factory calls. Each scope destroys its core through the effective processor
    // before the next core is built, so a count of 2 shows that a failed start is not remembered.
    // makeCore() then succeeds with the ordinary settings.
    int attempts = 0;
    auto failing = TestCore::testSettings().withResourcesFactory([&] { ++attempts; });
    {
        auto* core = new TestCore(failing);
        core->markInitialised();
        std::unique_ptr<juce::AudioProcessor> fallback(core->getEffectiveProcessor());
    }
    {
        auto* core = new TestCore(failing);
        core->markInitialised();
        std::unique_ptr<juce::AudioProcessor> fallback(core->getEffectiveProcessor());
    }
    EXPECT_EQ(attempts, 2);
    makeCore();
    EXPECT_TRUE(PluginResources::isReady());
}

TEST_F(CoreTest, AudioRunsThroughTheCurrentSetup)
{
    auto& core = makeCore();
    core.prepareToPlay(48000, 64);
    ASSERT_TRUE(core.setParameterValue(ref("offset"), 0.5f, true, nullptr));

    auto buffer = ramp(2, 64);
    // processBlock() works in place, so the input is copied first. With the offset at 0.5, sample
    // 10 of channel 1 goes from 0.11 to 0.61.
    const auto input = buffer;
    juce::MidiBuffer midi;
    core.processBlock(buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_FLOAT_EQ(buffer.getSample(c, i), input.getSample(c, i) + 0.5f) << c << " " << i;
    EXPECT_TRUE(core.wasProcessedWithin(60000));
}

TEST_F(CoreTest, BypassedProcessingCopiesTheMonoInputIntoEveryOutput)
{
    const auto props = PluginCore::BusesProperties()
                           .withInput("Input", juce::AudioChannelSet::mono(), true)
                           .withOutput("Output", juce::AudioChannelSet::stereo(), true);
    auto& core = makeCore(TestCore::testSettings().withBusesProperties(props));
    // The buffer has as many channels as the larger bus, with the mono input in channel 0. Channel
    // 1 holds different ramp values beforehand, so equality afterwards means it was overwritten.
    auto buffer = ramp(2, 16);
    juce::MidiBuffer midi;
    core.processBlockBypassed(buffer, midi);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(buffer.getSample(1, i), buffer.getSample(0, i));
}

TEST_F(CoreTest, PrepareGivesTheSetupLayoutAndRateAndNotifiesOnce)
{
    auto& core = makeCore();
    CountingListener listener;
    core.addListener(&listener);
    core.prepareToPlay(96000, 128);
    // Repeats the same rate and block size: the counts below stay at 1 because listeners hear of
    // changes, not of calls.
    core.prepareToPlay(96000, 128);
    EXPECT_EQ(core.engine().preparedRate, 96000.0f);
    EXPECT_EQ(core.engine().outputChannels, 2);
    EXPECT_EQ(listener["rate"], 1);
    EXPECT_EQ(listener["layout"], 1);
    // The core belongs to the fixture and outlives this local listener, so the listener has to be
    // removed before the test returns.
    core.removeListener(&listener);
}

// A host transport that is playing at a fixed position with an adjustable tempo. The tempo is
// atomic because the test may change it on a different thread from the one that created it.
struct FixedPlayHead : juce::AudioPlayHead
{
    std::atomic<double> bpm{120.0};
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm.load());
        info.setIsPlaying(true);
        info.setPpqPosition(8.0);
        return info;
    }
};

TEST_F(CoreTest, HostTempoChangesOnTheAudioThreadReachListenersOnTheMessageThreadCoalesced)
{
    auto& core = makeCore();
    core.prepareToPlay(48000, 32);
    FixedPlayHead playHead;
    core.setPlayHead(&playHead);
    CountingListener listener;
    core.addListener(&listener);

    std::thread audio(
        [&]
        {
            auto buffer = ramp(2, 32);
            juce::MidiBuffer midi;
            // Ten blocks carry the tempos 121 to 130, each set before its block, so the last value
            // the core sees is 130.
            for (int i = 1; i <= 10; ++i)
            {
                playHead.bpm = 120.0 + i;
                core.processBlock(buffer, midi);
            }
        });
    audio.join();
    // The audio thread has finished, yet nothing was delivered, because the message loop has not
    // run since. After pumping, one to ten calls are accepted: changes may be merged, but the
    // final tempo must not be lost.
    EXPECT_EQ(listener["bpm"], 0);
    ASSERT_TRUE(pumpUntil([&] { return listener["bpm"] > 0; }));
    EXPECT_LE(listener["bpm"], 10);
    EXPECT_EQ(core.getBpm(), 130.0f);
    EXPECT_EQ(core.engine().tempo, 130.0);
    // The play head reports 8.0 quarter notes and the core answers a quarter of that, 8.0 / 4 =
    // 2.0.
    EXPECT_DOUBLE_EQ(core.getHostPosition(), 2.0);

    core.removeListener(&listener);
    core.setPlayHead(nullptr);
}

TEST_F(CoreTest, TheHostsRenderModeReachesTheEngineBeforeTheNextBlockOnlyWhenItChanges)
{
    auto& core = makeCore();
    core.prepareToPlay(48000, 32);
    auto buffer = ramp(2, 32);
    juce::MidiBuffer midi;
    core.processBlock(buffer, midi);
    EXPECT_TRUE(core.engine().nonRealtimeCalls.empty()) << "real time is where every engine starts";
    // The new mode reaches the engine with the next block. The second block in the same mode adds
    // no call, so going offline for two blocks and back for one records exactly true, false.
    core.setNonRealtime(true);
    core.processBlock(buffer, midi);
    core.processBlock(buffer, midi);
    core.setNonRealtime(false);
    core.processBlock(buffer, midi);
    EXPECT_EQ(core.engine().nonRealtimeCalls, (std::vector<bool>{true, false}));
}

TEST_F(CoreTest, LatencyFollowsTheHostBlockSizeAndIsReportedFromTheMessageThread)
{
    auto& core = makeCore(TestCore::testSettings().withLatencyReporting());
    core.prepareToPlay(48000, 64);
    EXPECT_EQ(core.getLatencySamples(), 3);

    std::thread audio(
        [&]
        {
            // A block of 50 samples differs from the 64 announced in prepareToPlay(), which moves
            // the latency from 3 to 35. The audio thread only notes this; the host-visible value
            // changes once the message loop runs.
            auto buffer = ramp(2, 50);
            juce::MidiBuffer midi;
            core.processBlock(buffer, midi);
        });
    audio.join();
    EXPECT_EQ(core.getLatencySamples(), 3); // not changed on the audio thread
    ASSERT_TRUE(pumpUntil([&] { return core.getLatencySamples() == 35; }));

    // Same block size of 50, but without withLatencyReporting(): the core keeps reporting 0.
    auto& silent = makeCore();
    silent.prepareToPlay(48000, 50);
    EXPECT_EQ(silent.getLatencySamples(), 0);
}

TEST_F(CoreTest, TempoSourcesAndSetters)
{
    auto& core = makeCore();
    // The initial source is neither the internal nor the setup tempo, so setBpm() is refused, 120
    // stays, and no undo entry is made.
    EXPECT_FALSE(core.setBpm(90.0f, true));
    EXPECT_EQ(core.getBpm(), 120.0f);

    core.setBpmSource(PluginCore::kInternalBpm, true);
    EXPECT_TRUE(core.setBpm(90.0f, true));
    EXPECT_EQ(core.getBpm(), 90.0f);
    EXPECT_EQ(core.engine().tempo, 90.0);
    // The internal tempo is kept outside the saved state: it has an undo entry but does not make
    // the state dirty, unlike the setup tempo below.
    EXPECT_FALSE(core.isStateDirty());

    core.setBpmSource(PluginCore::kSetupBpm, true);
    EXPECT_TRUE(core.setBpm(100.0f, true));
    EXPECT_EQ(core.getBpm(), 100.0f);
    EXPECT_TRUE(core.isStateDirty()); // the setup's tempo is part of the state

    // The list starts with the default state and then holds one entry for each accepted change, in
    // order; the refused setBpm() is absent.
    const auto names = core.getUndoEntryNames();
    EXPECT_EQ(names,
              juce::StringArray({"Default state", "BPM source", "Internal BPM", "BPM source", "Setup BPM"}));
}

TEST_F(CoreTest, ControllerValuesAreRecordedAndMidiReachesListeners)
{
    auto& core = makeCore();
    core.prepareToPlay(48000, 32);

    struct Recorder : PluginCore::MidiListener
    {
        std::vector<juce::MidiMessage> messages;
        void handleMidi(PluginCore&, const juce::MidiMessage& m) override { messages.push_back(m); }
    } recorder;
    core.addMidiListener(&recorder);

    auto buffer = ramp(2, 32);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 3);
    std::thread audio([&] { core.processBlock(buffer, midi); });
    audio.join();
    // The core consumes the incoming MIDI, so the host's buffer comes back empty.
    EXPECT_TRUE(midi.isEmpty());
    ASSERT_TRUE(pumpUntil([&] { return !recorder.messages.empty(); }));
    EXPECT_EQ(core.getLastControllerValue(7), 100);
    // Both a controller not yet received (8) and a number outside the MIDI range (500) answer -1,
    // which no real controller value can equal.
    EXPECT_EQ(core.getLastControllerValue(8), -1);
    EXPECT_EQ(core.getLastControllerValue(500), -1);
    // The time stamp is still the event's sample position within its block, 3.
    EXPECT_EQ(recorder.messages[0].getTimeStamp(), 3.0);
    core.removeMidiListener(&recorder);
}

TEST_F(CoreTest, DefaultEditorShowsThePlaceholderContent)
{
    auto& core = makeCore();
    std::unique_ptr<juce::AudioProcessorEditor> editor(core.createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getWidth(), 300);
    EXPECT_EQ(editor->getHeight(), 150);
    auto* label = dynamic_cast<juce::Label*>(editor->getChildComponent(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Editor Content");
    editor.reset();
}

TEST_F(CoreTest, ConfirmingLosingChangesFollowsThePreference)
{
    auto& core = makeCore();
    EXPECT_TRUE(core.shouldConfirmLosingChanges());
    PluginResources::getInstance()->getPreferences()->setValue(vj::PreferencesSet::kConfirmLosingChanges,
                                                               false, false, false);
    EXPECT_FALSE(core.shouldConfirmLosingChanges());
    // Puts the preference back, because it lives in the shared resources and not in this core.
    PluginResources::getInstance()->getPreferences()->setValue(vj::PreferencesSet::kConfirmLosingChanges,
                                                               true, false, false);
}

} // namespace

namespace
{

using namespace vj::test;

// Audio, host automation and MIDI on one thread while the message thread loads
// states (in place and by swapping setups) and sets parameters: run under
// ThreadSanitizer to see the hand-overs race-free.
TEST_F(CoreTest, AudioThreadRunsBesideMessageThreadLoadsAndAutomation)
{
    for (const bool inPlace : {true, false})
    {
        SCOPED_TRACE(inPlace);
        auto& core = makeCore();
        if (!inPlace)
            core.disableInPlaceStateLoading();
        core.prepareToPlay(48000, 64);
        auto* automation = new TestAutomation(core, ref("offset"));
        core.addAutomation(automation);

        // Two states with different offsets, one in host and one in preset format, so that
        // alternating loads really change the parameter under the audio thread.
        juce::MemoryBlock states[2];
        core.setParameterValue(ref("offset"), 0.1f, true, nullptr);
        core.writeState(states[0], PluginCore::kHostState);
        core.setParameterValue(ref("offset"), 0.9f, true, nullptr);
        core.writeState(states[1], PluginCore::kPresetState);

        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
        std::thread audio(
            [&]
            {
                juce::AudioBuffer<float> buffer(2, 64);
                juce::MidiBuffer midi;
                juce::Random rng(1);
                while (!stop.load())
                {
                    buffer.clear();
                    // The remainder keeps the controller value within MIDI's 0 to 127 however many
                    // blocks run.
                    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, blocks % 128), 0);
                    automation->setValue(rng.nextFloat());
                    core.processBlock(buffer, midi);
                    ++blocks;
                }
            });

        for (int i = 0; i < 40; ++i)
        {
            // Even passes load states[0] with kind 0, odd passes states[1] with kind 1. The short
            // dispatch at the end of the pass lets pending messages run between loads.
            const auto& blob = states[i % 2];
            EXPECT_EQ(core.readState(blob.getData(), blob.getSize(), i % 2), "");
            core.setParameterValue(ref("ratio"), static_cast<float>(i % 3), true, nullptr);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        // The loads may finish before the audio thread has done much, so the test waits until more
        // than 200 blocks have overlapped with message handling.
        ASSERT_TRUE(pumpUntil([&] { return blocks.load() > 200; }));
        stop = true;
        // The audio thread uses the core by reference, so it must be joined before the core is
        // destroyed. Messages are flushed before and after that, leaving none for the next pass.
        audio.join();
        flushMessages();
        cores.clear();
        flushMessages();
    }
}

} // namespace
