/*
 * Tests how a processor moves work from host threads to the message thread. The recording subclass
 * notes each state, parameter change and MIDI message as it is delivered. The tests queue work,
 * sometimes from a second thread, then pump the message loop until the expected number has arrived
 * and check order, values and thread.
 */
#include "vj/core/ProAudioProcessor.h"

#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

class RecordingProcessor : public vj::ProAudioProcessor
{
public:
    // Six parameters give the host indexes 0 to 5. Index 9, used for the nested change below, has
    // no parameter behind it.
    RecordingProcessor() : ProAudioProcessor("Legacy", true, false)
    {
        for (int i = 0; i < 6; ++i)
            addParameter(new juce::AudioParameterFloat(juce::ParameterID("p" + juce::String(i), 1), "P", 0.0f,
                                                       1.0f, 0.0f));
    }

    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void handleMidiMessage(const juce::MidiMessage& m) override { midiTimes.push_back(m.getTimeStamp()); }
    void handleParameterChange(int index, float value, int kind) override
    {
        changes.push_back({index, value, kind});
        // The exchange sets echoIndex back to -1 before anything is queued, so one change causes
        // at most one nested change. Any value from 0 up switches this on; the nested index is 9
        // regardless.
        if (std::exchange(echoIndex, -1) >= 0 && index != 9)
            queueParameterChange(9, value, 2); // queued from inside a change: performed after it
    }
    // Copies only the first byte of the int, which on a little-endian machine is its low byte, so
    // kind 2 reads back as 2.
    void writeState(juce::MemoryBlock& block, int kind) override { block.append(&kind, 1); }
    void readState(const void* data, int size, int kind) override
    {
        states.push_back(juce::String(static_cast<const char*>(data), (size_t)size) + "/" +
                         juce::String(kind));
        onMessageThread.push_back(juce::MessageManager::getInstance()->isThisTheMessageThread());
    }

    struct Change
    {
        int index;
        float value;
        int kind;
    };
    std::vector<Change> changes;
    std::vector<double> midiTimes;
    std::vector<juce::String> states;
    std::vector<bool> onMessageThread;
    int echoIndex = -1;
};

struct ParameterListener : juce::AudioProcessorListener
{
    std::vector<int> changed;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        changed.push_back(index);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};

TEST(ProAudioProcessor, HostStatesAreReadOnTheMessageThreadInOrder)
{
    RecordingProcessor p;
    std::thread host(
        [&]
        {
            p.setStateInformation("one", 3);
            p.setStateInformation("two", 3);
            // A state of size 0 is dropped, which is why only two states are expected.
            p.setStateInformation("x", 0);
        });
    host.join();
    // The host thread has finished, but nothing may be read until the message loop runs.
    EXPECT_TRUE(p.states.empty());
    ASSERT_TRUE(vj::test::pumpUntil([&] { return p.states.size() == 2; }));
    EXPECT_EQ(p.states, (std::vector<juce::String>{"one/2", "two/2"}));
    EXPECT_EQ(p.onMessageThread, (std::vector<bool>{true, true}));

    juce::MemoryBlock written;
    p.getStateInformation(written);
    EXPECT_EQ(static_cast<const char*>(written.getData())[0], 2);
}

TEST(ProAudioProcessor, ParameterChangesRunOnTheMessageThreadAndOnlyForeignKindsEchoToTheHost)
{
    RecordingProcessor p;
    ParameterListener listener;
    p.addListener(&listener);

    p.queueParameterChange(3, 0.5f); // on the message thread: at once
    ASSERT_EQ(p.changes.size(), 1u);
    EXPECT_TRUE(listener.changed.empty());

    // This change has kind 1 and comes from another thread. It must wait for the message loop and
    // is also reported to the listener, unlike the one above.
    std::thread host([&] { p.queueParameterChange(4, 0.25f, 1); });
    host.join();
    ASSERT_TRUE(vj::test::pumpUntil([&] { return p.changes.size() == 2; }));
    EXPECT_EQ(p.changes[1].index, 4);
    EXPECT_EQ(p.changes[1].kind, 1);
    EXPECT_EQ(listener.changed, std::vector<int>{4});

    // The nested change runs before the outer call returns, so both are there without pumping:
    // first index 5, then 9.
    p.echoIndex = 9;
    p.queueParameterChange(5, 1.0f);
    ASSERT_EQ(p.changes.size(), 4u);
    EXPECT_EQ(p.changes[2].index, 5);
    EXPECT_EQ(p.changes[3].index, 9);
    p.removeListener(&listener);
}

TEST(ProAudioProcessor, MidiBuffersAreShiftedByTheRunningOffset)
{
    RecordingProcessor p;
    juce::MidiBuffer block;
    block.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)1), 5);
    // The event sits at 5 in each block of 64, so the second copy lands at 64 + 5 = 69. The single
    // message is placed after both blocks, at 128.
    p.addMidiBuffer(block, 64);
    p.addMidiBuffer(block, 64);
    p.addMidiMessage(juce::MidiMessage::noteOff(1, 60));
    ASSERT_TRUE(vj::test::pumpUntil([&] { return p.midiTimes.size() == 3; }));
    EXPECT_EQ(p.midiTimes, (std::vector<double>{5, 69, 128}));

    p.addMidiBuffer(block, 64); // the pending buffer was emptied: the offset starts again
    ASSERT_TRUE(vj::test::pumpUntil([&] { return p.midiTimes.size() == 4; }));
    EXPECT_EQ(p.midiTimes.back(), 5);
}

TEST(ProAudioProcessor, DescribesItselfFromItsSettings)
{
    RecordingProcessor p;
    EXPECT_EQ(p.getName(), "Legacy");
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);

    struct Listener : vj::ProAudioProcessorListener
    {
        int last = 0;
        // Keeps only the latest code, which is enough to show that the notification arrived.
        void proAudioProcessorNotification(vj::ProAudioProcessor&, int what) override { last = what; }
    } l;
    p.addProListener(&l);
    p.addProListener(&l);
    p.notifyProListeners(7);
    EXPECT_EQ(l.last, 7);
    p.removeProListener(&l);
}

} // namespace
