#include "AllocationWatch.h"
#include "vj/core/TestSetup.h"
#include "vj/core/base/MessageLoopHelpers.h"

#include "vj/core/HostEventsReceiver.h"
#include "vj/core/PluginSetupDismisser.h"
#include "vj/core/SetupSlotMixer.h"

#include <thread>

namespace vj::test
{
namespace
{
constexpr float rate = 48000.0f;

struct NoHooks : SetupSlotMixer::SwapHooks
{
    void setupWillBeSwapped(int, PluginSetup*) override {}
    void setupSwapped(int, PluginSetup*) override {}
};

/** Runs the function on a thread of its own, as the host's audio thread; answers what it allocated. */
template <typename Function> int allocationsOnAudioThread(Function&& function)
{
    int allocations = -1;
    std::thread audio(
        [&]
        {
            AllocationWatch watch;
            function();
            allocations = watch.count();
        });
    audio.join();
    return allocations;
}

TEST(AllocationWatch, CountsTheWatchedThreadsAllocations)
{
    AllocationWatch watch;
    delete new int(1);
    ASSERT_EQ(watch.count(), 1) << "the allocation counter is not in use";
}

/** A stereo setup at the rate that never answers that it may be retired. */
std::unique_ptr<TestSetup> lingeringSetup(float offset, float sampleRate)
{
    auto setup = makeStereoSetup(offset, sampleRate);
    setup->retirable = false;
    return setup;
}

// On the audio thread: two installations, the second displacing the first replaced setup from the
// only spillover slot; host blocks longer than the buffers; a rate change that retires the
// spillover setup. Every replaced setup is queued for deletion on the way.
TEST(SetupSlotMixerRealtimeSafety, InstallingProcessingAndRetiringSetupsAllocateNothing)
{
    NoHooks hooks;
    SetupSlotMixer mixer(&hooks, 1);
    mixer.setPendingSetup(lingeringSetup(0.0f, rate));
    mixer.installPendingSetup(nullptr);
    mixer.prepare(2, 512);

    const int blockSize = 20000;
    std::vector<float> left((size_t)blockSize), right((size_t)blockSize);
    float* channels[] = {left.data(), right.data()};
    const auto layout = stereoLayout();

    mixer.setPendingSetup(lingeringSetup(1.0f, rate));
    const int firstInstallation = allocationsOnAudioThread(
        [&]
        {
            mixer.installPendingSetup(&hooks);
            mixer.process(channels, 2, blockSize, layout, rate);
        });
    ASSERT_NE(mixer.getSpilloverSlot(0).getSetup(), nullptr);

    mixer.setPendingSetup(lingeringSetup(2.0f, rate));
    const int secondInstallation = allocationsOnAudioThread(
        [&]
        {
            mixer.installPendingSetup(&hooks);
            for (int block = 0; block < 10; ++block)
                mixer.process(channels, 2, blockSize, layout, rate);
            mixer.process(channels, 2, 512, layout, 44100.0f);
        });

    EXPECT_EQ(firstInstallation, 0);
    EXPECT_EQ(secondInstallation, 0);
    EXPECT_EQ(mixer.getSpilloverSlot(0).getSetup(), nullptr);
    EXPECT_TRUE(pumpUntil([] { return SetupLifetimes::get().numAlive() == 1; }));
}

// On the audio thread: host blocks longer than the buffers, fed with the input; one dismissed
// setup finishes at once for its rate, the other 30 seconds after its dismissal.
TEST(PluginSetupDismisserRealtimeSafety, ProcessingAndFinishingDismissedSetupsAllocateNothing)
{
    PluginSetupDismisser dismisser(2);
    dismisser.setSilenceFlag(false);
    dismisser.dismiss(lingeringSetup(1.0f, rate));
    dismisser.dismiss(lingeringSetup(2.0f, 44100.0f));

    const int blockSize = 20000;
    std::vector<float> in((size_t)blockSize), outLeft((size_t)blockSize), outRight((size_t)blockSize);
    const float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    const auto layout = stereoLayout();

    const int allocations = allocationsOnAudioThread(
        [&]
        {
            for (int block = 0; block < 80; ++block)
                dismisser.process(inputs, outputs, blockSize, layout, rate);
        });

    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(pumpUntil([&] { return dismisser.getNumHeld() == 0; }));
}

// A host block of MIDI exactly as large as a slot holds is copied into the slot's own storage.
TEST(HostEventsReceiverRealtimeSafety, AFullSlotOfMidiAllocatesNothing)
{
    HostEventsReceiver receiver;
    receiver.prepare(48000.0, 512);

    juce::MidiBuffer host;
    host.ensureSize(2 * HostEventsReceiver::kMidiSlotBytes);
    // 113 controllers of 9 bytes each and one clock message of 7 bytes.
    for (int i = 0; i < 113; ++i)
        host.addEvent(juce::MidiMessage::controllerEvent(1, 7, i), i);
    host.addEvent(juce::MidiMessage::midiClock(), 200);
    ASSERT_EQ(host.data.size(), HostEventsReceiver::kMidiSlotBytes);

    EXPECT_EQ(allocationsOnAudioThread([&] { receiver.pushMidi(host); }), 0);
    EXPECT_EQ(receiver.getDroppedMidiCount(), 0);
}

} // namespace
} // namespace vj::test
