/*
 * Tests the queue that carries MIDI and state from the pushing thread to a delegate, normally on
 * the message thread, which here is the thread running the tests. Workers push, then the test
 * drains by hand, pushes something itself or pumps the message loop, and compares the delegate's
 * text log with the expected order. The log has no lock, so tests join their workers or wait for
 * the pump before they rely on its final contents. Pool sizes and drop counters are read from the
 * receiver, which lets the tests fill the pools exactly.
 */
#include "vj/core/HostEventsReceiver.h"

#include "StubAudioProcessor.h"
#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using vj::HostEventsReceiver;

/** Records what the receiver performs, as "m<first byte>@<time>" and "s<first byte>". */
struct RecordingDelegate : HostEventsReceiver::Delegate
{
    std::vector<juce::String> events;
    std::vector<std::thread::id> threads;
    // Optional hook, run after the state has been logged, so a test can push again from inside a
    // handler.
    std::function<void()> onState;

    void handleMidiFromHost(const juce::MidiMessage& m) override
    {
        // Index 1 of the raw message is the note or controller number, and the time stamp is the
        // sample position: note 60 at position 0 becomes "m60@0".
        events.push_back("m" + juce::String(m.getRawData()[1]) + "@" + juce::String(m.getTimeStamp()));
        threads.push_back(std::this_thread::get_id());
    }
    void handleStateFromHost(const juce::MemoryBlock& b, std::uint32_t) override
    {
        // Reads the first byte without checking the size, so this delegate needs states of at
        // least one byte.
        events.push_back("s" +
                         juce::String(static_cast<int>(static_cast<const juce::uint8*>(b.getData())[0])));
        threads.push_back(std::this_thread::get_id());
        if (onState)
            onState();
    }
};

juce::MidiBuffer noteBuffer(int note, std::initializer_list<int> positions = {0})
{
    juce::MidiBuffer buffer;
    for (int p : positions)
        buffer.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), p);
    return buffer;
}

// Values must stay within 0 to 255, since the cast would turn 256 into 0. The byte lives only
// until this function returns, so a later drain relies on the receiver not holding on to its
// address.
void pushStateByte(HostEventsReceiver& receiver, int value)
{
    const auto byte = static_cast<juce::uint8>(value);
    receiver.pushState(&byte, 1);
}

// Joins before returning, so everything the worker did is visible to the caller and the test needs
// no further synchronisation.
template <typename F> void onWorker(F&& f)
{
    std::thread worker(std::forward<F>(f));
    worker.join();
}

class HostEventsReceiverTest : public ::testing::Test
{
protected:
    void SetUp() override { receiver.setDelegate(&delegate); }

    // Returns the whole log since the test began, not just what this drain added, so expected
    // counts add up over repeated calls.
    std::vector<juce::String> drainedEvents()
    {
        receiver.drain();
        return delegate.events;
    }

    // Declared before the receiver and therefore destroyed after it, so the pointer given in SetUp
    // stays valid for the receiver's whole life.
    RecordingDelegate delegate;
    HostEventsReceiver receiver;
};

TEST_F(HostEventsReceiverTest, PushOnTheMessageThreadIsPerformedBeforeItReturnsAfterEarlierEvents)
{
    onWorker([this] { pushStateByte(receiver, 1); });
    // The worker's push has returned, yet nothing is performed until the message thread takes
    // part. The push below first works off this waiting state and then its own MIDI.
    EXPECT_TRUE(delegate.events.empty());

    auto midi = noteBuffer(60);
    receiver.pushMidi(midi);
    EXPECT_EQ(delegate.events, (std::vector<juce::String>{"s1", "m60@0"}));
}

TEST_F(HostEventsReceiverTest, EventsFromAnotherThreadReachTheMessageThreadInPushOrder)
{
    onWorker(
        [this]
        {
            auto a = noteBuffer(60);
            receiver.pushMidi(a);
            pushStateByte(receiver, 7);
            auto b = noteBuffer(61);
            receiver.pushMidi(b);
        });
    // Pumps instead of calling drain, so the events arrive only if the receiver itself gets the
    // message loop to deliver them.
    ASSERT_TRUE(vj::test::pumpUntil([this] { return delegate.events.size() == 3; }));
    EXPECT_EQ(delegate.events, (std::vector<juce::String>{"m60@0", "s7", "m61@0"}));
    for (auto id : delegate.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(HostEventsReceiverTest, MidiBufferIsTakenAndEachMessageKeepsItsSamplePosition)
{
    auto midi = noteBuffer(62, {0, 10, 31});
    onWorker([&] { receiver.pushMidi(midi); });
    EXPECT_TRUE(midi.isEmpty());
    EXPECT_EQ(drainedEvents(), (std::vector<juce::String>{"m62@0", "m62@10", "m62@31"}));
}

TEST_F(HostEventsReceiverTest, FullMidiPoolDropsAndCountsThenAcceptsAgainAfterDrain)
{
    const int slots = receiver.getMidiSlotCount();
    onWorker(
        [this, slots]
        {
            // Each push takes one slot, so slots + 1 pushes leave exactly one too many. The
            // remainder keeps the note number within the MIDI range of 0 to 127.
            for (int i = 0; i < slots + 1; ++i)
            {
                auto midi = noteBuffer(i % 128);
                receiver.pushMidi(midi);
            }
        });
    EXPECT_EQ(receiver.getDroppedMidiCount(), 1);
    EXPECT_EQ(drainedEvents().size(), static_cast<size_t>(slots));

    onWorker(
        [this]
        {
            auto midi = noteBuffer(5);
            receiver.pushMidi(midi);
        });
    // The counter is cumulative: still 1 means that the push after the drain found a free slot.
    EXPECT_EQ(receiver.getDroppedMidiCount(), 1);
    EXPECT_EQ(drainedEvents().size(), static_cast<size_t>(slots) + 1);
}

TEST_F(HostEventsReceiverTest, MidiSlotsCoverFiveSecondsOfHostBlocksWithinTheLimitsAndNeverShrink)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        int slots;
    };
    // The rows run in order on one receiver, so each starts from the pool the previous one left.
    // Five seconds at 48000 Hz in blocks of 512 are 468.75 blocks, rounded up to 469. At 44100 Hz
    // and 1024 only 216 are wanted, so 469 stay. At 96000 Hz and 32 it would be 15000, which the
    // maximum caps.
    const Case cases[] = {
        {0.0, 512, HostEventsReceiver::kMinMidiSlots},      // before any prepare
        {48000.0, 8192, HostEventsReceiver::kMinMidiSlots}, // 30 blocks: the minimum
        {48000.0, 512, 469},
        {44100.0, 1024, 469}, // fewer wanted than held: kept
        {96000.0, 32, HostEventsReceiver::kMaxMidiSlots},
        {48000.0, 0, HostEventsReceiver::kMaxMidiSlots},
    };
    for (const auto& c : cases)
    {
        receiver.prepare(c.sampleRate, c.blockSize);
        EXPECT_EQ(receiver.getMidiSlotCount(), c.slots) << c.sampleRate << " Hz, block " << c.blockSize;
    }

    // Every slot of the grown pool takes a block's MIDI; one more is dropped.
    onWorker(
        [this]
        {
            for (int i = 0; i < HostEventsReceiver::kMaxMidiSlots + 1; ++i)
            {
                auto midi = noteBuffer(i % 128);
                receiver.pushMidi(midi);
            }
        });
    EXPECT_EQ(receiver.getDroppedMidiCount(), 1);
    EXPECT_EQ(drainedEvents().size(), static_cast<size_t>(HostEventsReceiver::kMaxMidiSlots));
}

TEST_F(HostEventsReceiverTest, StateBeyondTheSixteenSlotsSupersedesTheOldestWaitingState)
{
    onWorker(
        [this]
        {
            // With sixteen slots this pushes 1 to 18. The last two pushes displace 1 and 2, so 3
            // to 18 remain in order and the drop count is 2.
            for (int i = 1; i <= HostEventsReceiver::kStateSlots + 2; ++i)
                pushStateByte(receiver, i);
        });
    EXPECT_EQ(receiver.getDroppedStateCount(), 2);

    std::vector<juce::String> expected;
    for (int i = 3; i <= HostEventsReceiver::kStateSlots + 2; ++i)
        expected.push_back("s" + juce::String(i));
    EXPECT_EQ(drainedEvents(), expected);
}

TEST_F(HostEventsReceiverTest, WithoutDelegateEventsAreDrainedAndSlotsFreed)
{
    receiver.setDelegate(nullptr);
    onWorker(
        [this]
        {
            // Fills every state slot. If draining without a delegate did not free them, the later
            // push of 99 would displace a waiting state and the drop count would be 1.
            for (int i = 0; i < HostEventsReceiver::kStateSlots; ++i)
                pushStateByte(receiver, i);
        });
    receiver.drain();
    receiver.setDelegate(&delegate);
    onWorker([this] { pushStateByte(receiver, 99); });
    EXPECT_EQ(receiver.getDroppedStateCount(), 0);
    EXPECT_EQ(drainedEvents(), std::vector<juce::String>{"s99"});
}

TEST_F(HostEventsReceiverTest, EmptyInputIsIgnored)
{
    juce::MidiBuffer empty;
    receiver.pushMidi(empty);
    receiver.pushState(nullptr, 0);
    const juce::uint8 byte = 1;
    // The pointer is valid here, so it is the negative size alone that has to make the receiver
    // ignore the call.
    receiver.pushState(&byte, -5);
    EXPECT_TRUE(drainedEvents().empty());
}

// Hosts size their MIDI buffer once and fill it every block on the audio thread.
TEST_F(HostEventsReceiverTest, TheHostsBufferKeepsItsStorageAndABlockBeyondASlotIsDropped)
{
    juce::MidiBuffer host;
    host.ensureSize(2048);
    // Remembers the address of the host's storage. A receiver that swapped buffers would hand back
    // another block of memory, and the host would then have to allocate again on the audio thread.
    const auto* storage = host.data.getRawDataPointer();
    for (int round = 0; round < 3; ++round)
    {
        // The log shows the controller number 7 and not its value, so the three rounds give three
        // equal entries "m7@5".
        host.addEvent(juce::MidiMessage::controllerEvent(1, 7, round), 5);
        onWorker([&] { receiver.pushMidi(host); });
        EXPECT_TRUE(host.isEmpty());
        EXPECT_EQ(host.data.getRawDataPointer(), storage) << "round " << round;
    }

    // A JUCE MIDI buffer stores a 4-byte position and a 2-byte length before the 3 bytes of a
    // note. The division rounds down, so one more message always goes past the slot: if a slot
    // held 900 bytes, 101 messages would take 909.
    const int count = HostEventsReceiver::kMidiSlotBytes / 9 + 1; // 9 bytes hold one note message
    for (int i = 0; i < count; ++i)
        host.addEvent(juce::MidiMessage::noteOn(1, 40, (juce::uint8)100), i);
    ASSERT_GT(host.data.size(), HostEventsReceiver::kMidiSlotBytes);
    onWorker([&] { receiver.pushMidi(host); });
    EXPECT_TRUE(host.isEmpty());
    EXPECT_EQ(receiver.getDroppedMidiCount(), 1);

    EXPECT_EQ(drainedEvents(), (std::vector<juce::String>(3, "m7@5")))
        << "the oversized block is not performed";
}

TEST_F(HostEventsReceiverTest, DelegatePushingFromInsideAHandlerIsPerformedInTheSameDrain)
{
    delegate.onState = [this]
    {
        delegate.onState = nullptr;
        auto midi = noteBuffer(70);
        receiver.pushMidi(midi);
    };
    pushStateByte(receiver, 1);
    // There is no separate drain: the push on the message thread performs the state, and the MIDI
    // added by its handler follows before that push returns.
    EXPECT_EQ(delegate.events, (std::vector<juce::String>{"s1", "m70@0"}));
}

/** Takes MIDI, as the plug-in core the receiver serves does. */
struct MidiStubProcessor final : vj::test::StubAudioProcessor
{
    bool acceptsMidi() const override { return true; }
};

TEST_F(HostEventsReceiverTest, OfflineRenderingPerformsOnThePushingThreadBeforeReturning)
{
    MidiStubProcessor processor;
    processor.setNonRealtime(true);
    receiver.setProcessor(&processor);

    std::thread::id workerId;
    size_t seenInsidePush = 0;
    onWorker(
        [&]
        {
            workerId = std::this_thread::get_id();
            pushStateByte(receiver, 4);
            // Sampled on the worker straight after the push, before the message thread could have
            // helped, so a count of 1 means the push itself performed the state.
            seenInsidePush = delegate.events.size();
        });
    EXPECT_EQ(seenInsidePush, 1u);
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(delegate.threads.size(), 1u);
    EXPECT_EQ(delegate.threads[0], workerId);
}

TEST_F(HostEventsReceiverTest, ConcurrentProducersLoseNothingWhileTheMessageThreadDrains)
{
    constexpr int kBlocks = 3000;
    constexpr int kStates = 200;
    std::atomic<bool> done{false};

    std::thread audio(
        [&]
        {
            for (int i = 0; i < kBlocks; ++i)
            {
                juce::MidiBuffer midi;
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, i % 128), i % 32);
                receiver.pushMidi(midi);
            }
        });
    // A second state thread makes the pushes compete for the state slots
    // (and for taking back the oldest waiting one).
    std::atomic<bool> otherDone{false};
    std::thread other(
        [&]
        {
            // Sends a value the host thread never uses (it sends 0 to 199), so the final "s199"
            // can only come from the host thread.
            for (int i = 0; i < kStates; ++i)
                pushStateByte(receiver, 255);
            otherDone = true;
        });
    std::thread host(
        [&]
        {
            for (int i = 0; i < kStates - 1; ++i)
                pushStateByte(receiver, i);
            // Without this wait a 255 could be pushed after the last host state, which would then
            // no longer be the newest and might be displaced.
            while (!otherDone.load())
                std::this_thread::yield();
            pushStateByte(receiver, kStates - 1); // the newest of all
            done = true;
        });

    // Pumping keeps the message thread draining while the producers still push. The flag covers
    // the two state threads only, so audio may still be running and the final drain has to follow
    // the joins.
    ASSERT_TRUE(vj::test::pumpUntil([&] { return done.load(); }));
    audio.join();
    other.join();
    host.join();
    receiver.drain();

    size_t midi = 0, states = 0;
    for (const auto& e : delegate.events)
        (e.startsWith("m") ? midi : states)++;
    // Drops are allowed but must be counted: delivered plus dropped has to equal the 3000 MIDI
    // blocks pushed, and below it the 400 states, 200 from each thread.
    EXPECT_EQ(midi + static_cast<size_t>(receiver.getDroppedMidiCount()), static_cast<size_t>(kBlocks));
    EXPECT_EQ(states + static_cast<size_t>(receiver.getDroppedStateCount()),
              static_cast<size_t>(2 * kStates));
    // The newest state always survives.
    EXPECT_EQ(std::find(delegate.events.begin(), delegate.events.end(), "s" + juce::String(kStates - 1)) !=
                  delegate.events.end(),
              true);
}

} // namespace
