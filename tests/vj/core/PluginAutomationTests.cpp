/*
 * Checks how parameter values travel between a host, a TestCore and its TestAutomation, and on
 * which thread they are applied. A value set on the message thread is applied at once; from
 * another thread it is stored and applied when the message thread next runs. The tests run on the
 * message thread themselves, so a waiting value is not applied there until they call pumpUntil or
 * flushMessages. Gestures hold values back, offline rendering also applies them on the render
 * thread, and the processing tests read the output to see which value a block used.
 */
#include "CoreTestSupport.h"

#include <thread>
#include <utility>

namespace
{

using namespace vj::test;

struct GestureCounter : juce::AudioProcessorListener
{
    int begins = 0, ends = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++ends; }
};

class AutomationTest : public CoreTest
{
protected:
    void SetUp() override
    {
        core = &makeCore();
        automation = new TestAutomation(*core, ref("offset"));
        core->addAutomation(automation);
    }

    void setFromAudioThread(float value)
    {
        // The join blocks the message thread until the value is handed over, so in real time the
        // value is waiting and not yet applied when this returns.
        std::thread audio([&] { automation->setValue(value); });
        audio.join();
    }

    TestCore* core = nullptr;
    TestAutomation* automation = nullptr;
};

TEST_F(AutomationTest, HostValueOffTheMessageThreadIsAppliedOnceOnTheMessageThread)
{
    setFromAudioThread(0.3f);
    setFromAudioThread(0.3f);
    EXPECT_EQ(automation->applied.load(), 0);
    ASSERT_TRUE(pumpUntil([&] { return automation->applied.load() > 0; }));
    // Handles what is still queued, so a second application of the same value would show in the
    // count below.
    flushMessages();
    EXPECT_EQ(automation->applied.load(), 1);
    EXPECT_TRUE(automation->appliedOnMessageThread.load());
    EXPECT_FLOAT_EQ(core->getParameterNormalised(ref("offset")), 0.3f);
}

TEST_F(AutomationTest, SeveralHostValuesBeforeTheMessageThreadRunsApplyTheLatest)
{
    setFromAudioThread(0.2f);
    setFromAudioThread(0.6f);
    ASSERT_TRUE(pumpUntil([&] { return automation->applied.load() > 0; }));
    EXPECT_FLOAT_EQ(core->getParameterNormalised(ref("offset")), 0.6f);
}

TEST_F(AutomationTest, OnTheMessageThreadTheValueIsAppliedBeforeSetValueReturns)
{
    automation->setValue(0.45f);
    EXPECT_EQ(automation->applied.load(), 1);
    EXPECT_FLOAT_EQ(core->getParameterNormalised(ref("offset")), 0.45f);
}

TEST_F(AutomationTest, HostValuesDuringAPluginGestureAreStoredNotApplied)
{
    automation->beginGesture();
    setFromAudioThread(0.3f);
    // During a gesture even a value set on the message thread is kept for getValue and not
    // applied.
    automation->setValue(0.35f);
    EXPECT_FLOAT_EQ(automation->getValue(), 0.35f);
    flushMessages();
    EXPECT_EQ(automation->applied.load(), 0);
    automation->endGesture();

    // The first host value after the gesture passes even when unchanged.
    automation->setValue(0.35f);
    EXPECT_EQ(automation->applied.load(), 1);
    // From here on the usual rule holds again: an unchanged value is not applied a second time.
    automation->setValue(0.35f);
    EXPECT_EQ(automation->applied.load(), 1);
}

TEST_F(AutomationTest, NestedGesturesOpenAndCloseTheHostGestureOnce)
{
    GestureCounter counter;
    static_cast<juce::AudioProcessor*>(core)->addListener(&counter);
    // The depth goes 1, 2, 1, 0, and the host hears just the step up from 0 and the step back to
    // it. The extra end leaves the depth at 0, not at -1.
    automation->beginGesture();
    automation->beginGesture();
    automation->endGesture();
    automation->endGesture();
    automation->endGesture(); // without an open gesture: nothing
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_EQ(automation->getGestureDepth(), 0);
    // The counter lives on the stack and must be removed before it goes out of scope, or the core
    // would keep a dangling pointer.
    static_cast<juce::AudioProcessor*>(core)->removeListener(&counter);
}

TEST_F(AutomationTest, OfflineRenderAppliesOnTheRenderThreadAndAgainOnTheMessageThread)
{
    core->setNonRealtime(true);
    std::thread render(
        [&]
        {
            // Offline, setValue applies the value before it returns, even away from the message
            // thread. The message thread repeats it later, hence the count of 2 below.
            automation->setValue(0.8f);
            EXPECT_EQ(automation->applied.load(), 1);
            EXPECT_FALSE(automation->appliedOnMessageThread.load());
        });
    render.join();
    ASSERT_TRUE(pumpUntil([&] { return automation->applied.load() == 2; }));
    EXPECT_TRUE(automation->appliedOnMessageThread.load());
    core->setNonRealtime(false);
}

/** A core setup whose audio thread takes host values the setup does not hold yet, as the product's
    does. */
class AudioThreadTakingSetup : public CoreSetup
{
public:
    // The audio thread gets an instance of its own, so it can take a value without touching the
    // effect the message thread works on.
    std::unique_ptr<vj::Effect> createAudioThreadEffect() const override { return effect->createInstance(); }
};

// The message thread does not run between the host's call and the block: the block hears the value.
TEST_F(CoreTest, AHostValueSetOffTheMessageThreadIsHeardInTheNextBlock)
{
    for (const bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        auto& core = makeCore(TestCore::testSettings().withSetupFactory(
            [] { return std::make_unique<AudioThreadTakingSetup>(); }));
        auto* automation = new TestAutomation(core, ref("offset"));
        core.addAutomation(automation);
        core.setNonRealtime(offline);
        core.prepareToPlay(48000.0, 32);

        juce::AudioBuffer<float> buffer(2, 32);
        juce::MidiBuffer midi;
        // Joining at once keeps the message thread blocked through the whole block, so the value
        // can reach the output only by way of the audio thread.
        std::thread(
            [&]
            {
                automation->setValue(0.3f);
                buffer.clear();
                core.processBlock(buffer, midi);
            })
            .join();
        // The input was silence, so the last sample is the offset's plain value. 0.3 is its
        // normalised form, which is why the check below compares with getParameterValue.
        const float heard = buffer.getSample(0, 31);

        ASSERT_TRUE(pumpUntil([&] { return automation->applied.load() > 0; }));
        EXPECT_FLOAT_EQ(core.getParameterNormalised(ref("offset")), 0.3f);
        EXPECT_FLOAT_EQ(heard, core.getParameterValue(ref("offset")));
        core.setNonRealtime(false);
    }
}

// A host automates from its own thread while the audio thread processes and the message thread
// applies the values to the setup: each block hears the latest value handed over, never an older
// one, and the last one is where both end.
TEST_F(CoreTest, AutomationFromAHostThreadWhileProcessingEndsOnTheLastValue)
{
    auto& core = makeCore(
        TestCore::testSettings().withSetupFactory([] { return std::make_unique<AudioThreadTakingSetup>(); }));
    auto* automation = new TestAutomation(core, ref("offset"));
    core.addAutomation(automation);
    core.prepareToPlay(48000.0, 32);

    std::atomic<bool> hostDone{false}, running{true}, regressed{false};
    std::thread host(
        [&]
        {
            // The values rise from 0.0005 to 1, so a block that comes out lower than the one
            // before it used an older value.
            for (int i = 1; i <= 2000; ++i)
                automation->setValue((float)i / 2000.0f);
            hostDone = true;
        });
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 32);
            juce::MidiBuffer midi;
            float previous = 0.0f;
            while (running)
            {
                buffer.clear();
                core.processBlock(buffer, midi);
                const float heard = buffer.getSample(0, 31);
                if (heard < previous)
                    regressed = true;
                previous = heard;
            }
        });
    ASSERT_TRUE(pumpUntil([&] { return hostDone.load(); }));
    // 2000 / 2000 is exactly 1.0f, so the comparison needs no tolerance.
    EXPECT_TRUE(pumpUntil([&] { return core.getParameterNormalised(ref("offset")) == 1.0f; }));
    juce::AudioBuffer<float> last(2, 32);
    running = false;
    // The audio thread has to end before this thread calls processBlock, or two threads would
    // process the same core at once.
    audio.join();
    host.join();
    juce::MidiBuffer midi;
    last.clear();
    core.processBlock(last, midi);

    EXPECT_FALSE(regressed.load()) << "a block heard an older value than the one before it";
    EXPECT_FLOAT_EQ(last.getSample(0, 31), core.getParameterValue(ref("offset")));
}

TEST_F(AutomationTest, TextsAndDescription)
{
    EXPECT_FLOAT_EQ(automation->getValueForText("0.25"), 0.25f);
    EXPECT_EQ(automation->getParameterID(), "taoffset");
    EXPECT_TRUE(automation->describe().startsWith("auto:offset value:"));
}

TEST_F(AutomationTest, LoadingAStateSendsEveryValueToTheHostWithoutApplyingTheEcho)
{
    GestureCounter counter;
    static_cast<juce::AudioProcessor*>(core)->addListener(&counter);
    core->setParameterValue(ref("offset"), 0.3f, true, nullptr);
    auto xml = core->getSetup()->createXml();
    core->setParameterValue(ref("offset"), 0.6f, true, nullptr);

    // The calls above may have sent values too, so the load is measured against this count.
    const int before = automation->sentToHost;
    core->loadStateXml(*xml, vj::PluginCore::kPresetState);
    EXPECT_EQ(automation->sentToHost, before + 1);
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.3f);
    EXPECT_FLOAT_EQ(automation->getValue(), core->getParameterNormalised(ref("offset")));
    EXPECT_EQ(automation->applied.load(), 0);
    // The counter was listening during both setParameterValue calls as well, so they opened no
    // gesture; the one counted belongs to the load.
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
    static_cast<juce::AudioProcessor*>(core)->removeListener(&counter);
}

// A host thread's value can land inside the gesture with which a load hands its value to the host;
// the listener here sets it at that moment, as such a thread would.
TEST_F(AutomationTest, AHostValueSetWhileALoadSettlesTheParameterWinsOverTheLoadedValue)
{
    struct Interloper : juce::AudioProcessorParameter::Listener
    {
        TestAutomation* automation = nullptr;
        bool armed = true;
        void parameterValueChanged(int, float) override {}
        void parameterGestureChanged(int, bool starting) override
        {
            // Testing starting first keeps the end of a gesture from disarming the listener, and
            // clearing armed before setValue keeps a nested callback from setting the value twice.
            if (starting && std::exchange(armed, false))
                automation->setValue(0.9f);
        }
    } interloper;
    interloper.automation = automation;

    core->setParameterValue(ref("offset"), 0.3f, true, nullptr);
    auto xml = core->getSetup()->createXml();
    core->setParameterValue(ref("offset"), 0.6f, true, nullptr);
    // Added after the values are prepared, so the gesture of the load is the first it can meet.
    automation->addListener(&interloper);
    core->loadStateXml(*xml, vj::PluginCore::kPresetState);
    automation->removeListener(&interloper);

    // Shows that the load really opened a gesture; without one the host value would not have been
    // set.
    EXPECT_FALSE(interloper.armed);
    EXPECT_FLOAT_EQ(automation->getValue(), 0.9f);
    EXPECT_FLOAT_EQ(core->getParameterNormalised(ref("offset")), 0.9f);
}

} // namespace
