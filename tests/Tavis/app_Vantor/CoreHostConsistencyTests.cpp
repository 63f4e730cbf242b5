// What a host reads back is what it set, through each way a value reaches the core: a host value,
// a host state, and the loads the plug-in makes itself (preset, undo, A/B switch). The host's calls
// come from a thread of its own while this test's message thread either waits for it (busy) or
// runs its loop (idle).

#include "ProductFixture.h"

#include "vj/core/PluginResources.h"
#include "vj/presets/PresetManager.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The same parameter under its two addresses: by name for the core, and by position for the host,
// where power, threshold and overeasy take 0 to 2.
const vj::ParameterRef compression{0, "compression"};
constexpr int kCompressionIndex = 3;

enum class MessageThread
{
    busy,
    idle,
};

/** Runs a host call on a thread of its own; the message thread meanwhile waits or runs its loop. */
void onHostThread(MessageThread messageThread, const std::function<void()>& call)
{
    // Written by the host thread and polled by this one, hence atomic.
    std::atomic<bool> done{false};
    std::thread host(
        [&]
        {
            call();
            done = true;
        });
    // The loop runs in slices of 1 ms so that it notices the end of the call soon. In the busy
    // case it is skipped and the join blocks this thread, so nothing posted to the message thread
    // can be handled before the call has returned.
    if (messageThread == MessageThread::idle)
        while (!done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    host.join();
}

// Gives work that was posted to the message thread 60 ms to be carried out; checks of the core's
// final value come after it.
void runMessageThread()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(60);
}

// Holds two processors: the one under test, and a reference used as a measuring device. The
// reference turns a number into its held form and decodes state blobs, so neither step disturbs
// the processor being tested.
class CoreHostConsistencyFixture : public ProductTest
{
protected:
    void SetUp() override
    {
        ProductTest::SetUp();
        processor = createProcessor();
        reference = createProcessor();
        core = coreOf(*processor);
        ASSERT_NE(core, nullptr);
        ASSERT_NE(coreOf(*reference), nullptr);
    }

    // Both processors are destroyed before the base fixture is torn down. `core` points into the
    // first one and must not be used after this.
    void TearDown() override
    {
        processor.reset();
        reference.reset();
        ProductTest::TearDown();
    }

    juce::AudioProcessorParameter& hostParameter() { return *processor->getParameters()[kCompressionIndex]; }

    /** The value as the core holds it once set: what a state stores and a host reads back. */
    float asHeld(float normalised)
    {
        // Setting and reading back on the reference takes in whatever rounding the core applies,
        // so the tests compare with a value the core can really hold.
        auto* other = coreOf(*reference);
        other->setParameterNormalised(compression, normalised, true);
        return other->getParameterNormalised(compression);
    }

    /** The value a state blob gives the parameter. */
    float valueIn(const juce::MemoryBlock& state)
    {
        // Replaces the reference's whole state. That does not upset a later asHeld(), which sets
        // its value before it reads.
        reference->setStateInformation(state.getData(), (int)state.getSize());
        return coreOf(*reference)->getParameterNormalised(compression);
    }

    // Leaves the core under test at the given value as a side effect, so a caller that wants to
    // see the state being loaded has to move the parameter away first.
    juce::MemoryBlock stateWith(float normalised)
    {
        core->setParameterNormalised(compression, normalised, true);
        juce::MemoryBlock state;
        processor->getStateInformation(state);
        return state;
    }

    std::unique_ptr<juce::AudioProcessor> processor, reference;
    Core* core = nullptr;
};

class CoreHostConsistencyTest : public CoreHostConsistencyFixture,
                                public ::testing::WithParamInterface<MessageThread>
{
};

TEST_P(CoreHostConsistencyTest, HostValue)
{
    const float set = asHeld(0.83f);
    juce::MemoryBlock state;
    // Lies outside the 0..1 range, so a read that never took place cannot pass for a value.
    float read = -1.0f;
    onHostThread(GetParam(),
                 [&]
                 {
                     // Set, read and save follow each other on the host's thread. In the busy case
                     // the message thread has had no chance to run between them, so both results
                     // must come from what the host's call itself left behind.
                     hostParameter().setValue(set);
                     read = hostParameter().getValue();
                     processor->getStateInformation(state);
                 });
    EXPECT_FLOAT_EQ(read, set);
    EXPECT_NEAR(valueIn(state), set, 1e-6) << "a state taken after the host set a value holds it";
    runMessageThread();
    EXPECT_NEAR(core->getParameterNormalised(compression), set, 1e-6);
}

TEST_P(CoreHostConsistencyTest, HostState)
{
    // Three values well apart, so that a failure shows which of the writes won.
    const float loaded = asHeld(0.21f), before = asHeld(0.64f), after = asHeld(0.92f);
    const auto state = stateWith(loaded);
    // stateWith() left the core at `loaded`; moving it to 0.5 makes sure that finding `loaded`
    // later is the work of the state load.
    core->setParameterNormalised(compression, 0.5f, true);

    juce::MemoryBlock rightAfter, withLater;
    float readAfterLoad = -1.0f, readLater = -1.0f;
    onHostThread(GetParam(),
                 [&]
                 {
                     // The value comes first and the state second, so the state must win, both at
                     // once and after the message thread has run. A value still waiting to be
                     // applied must be dropped by the load.
                     hostParameter().setValue(before);
                     processor->setStateInformation(state.getData(), (int)state.getSize());
                     readAfterLoad = hostParameter().getValue();
                     processor->getStateInformation(rightAfter);
                 });
    EXPECT_NEAR(readAfterLoad, loaded, 1e-6) << "the host reads the state's value when the call returns";
    EXPECT_EQ(rightAfter, state) << "a state taken right after a load is the loaded state";
    runMessageThread();
    EXPECT_NEAR(core->getParameterNormalised(compression), loaded, 1e-6)
        << "a value set before the state is not applied after it";
    EXPECT_NEAR(hostParameter().getValue(), loaded, 1e-6);

    onHostThread(GetParam(),
                 [&]
                 {
                     // The reverse order: now the value is the later write and must survive the
                     // load, even if parts of that load are finished on the message thread
                     // afterwards.
                     processor->setStateInformation(state.getData(), (int)state.getSize());
                     hostParameter().setValue(after);
                     readLater = hostParameter().getValue();
                     processor->getStateInformation(withLater);
                 });
    EXPECT_FLOAT_EQ(readLater, after);
    EXPECT_NEAR(valueIn(withLater), after, 1e-6);
    runMessageThread();
    EXPECT_NEAR(core->getParameterNormalised(compression), after, 1e-6)
        << "a value set after a state load is not lost to it";
    EXPECT_NEAR(hostParameter().getValue(), after, 1e-6);
}

// An editor gesture is open on the parameter while the host automates it from a thread of its own:
// the host's value is stored, not applied, and every state taken meanwhile holds it, whichever
// thread takes it.
TEST_F(CoreHostConsistencyFixture, AStateTakenDuringAGestureOfThePlugInHoldsTheHostsValue)
{
    const float set = asHeld(0.83f);
    // The gesture stays open until both states have been taken, one on this thread and one on
    // another. Ending it earlier would let the stored value be applied and the test would no
    // longer cover the waiting one.
    core->beginParameterGesture(compression, false);
    onHostThread(MessageThread::busy, [&] { hostParameter().setValue(set); });
    juce::MemoryBlock onMessageThread, offMessageThread;
    processor->getStateInformation(onMessageThread);
    onHostThread(MessageThread::busy, [&] { processor->getStateInformation(offMessageThread); });
    core->endParameterGesture(compression, false);
    EXPECT_NEAR(valueIn(offMessageThread), set, 1e-6);
    EXPECT_NEAR(valueIn(onMessageThread), set, 1e-6);
}

/** The loads the plug-in makes on its message thread: each brings back `loaded` over `other`. */
struct CoreLoad
{
    // `arrange` must leave the core at `other` with `loaded` one step away, and `load` then takes
    // that step. The name becomes part of the test's name.
    const char* name;
    std::function<void(Core&, float loaded, float other)> arrange;
    std::function<void(Core&)> load;
};

// GoogleTest finds this by argument type and prints the name in messages; without it, a struct
// holding std::function objects would be shown as raw bytes.
void PrintTo(const CoreLoad& load, std::ostream* os)
{
    *os << load.name;
}

const CoreLoad coreLoads[] = {
    {"PresetLoad",
     [](Core& core, float loaded, float other)
     {
         // A failed ASSERT here leaves just this lambda, so the test has to look for fatal
         // failures itself after calling arrange.
         auto* presets = vj::PluginResources::getInstance()->getPresetManager();
         ASSERT_NE(presets, nullptr);
         core.setParameterNormalised(compression, loaded, true);
         ASSERT_TRUE(core.storeStateInPreset(*presets, 0, 0, "loaded"));
         core.setParameterNormalised(compression, other, true);
     },
     [](Core& core)
     { EXPECT_EQ(core.loadPreset(*vj::PluginResources::getInstance()->getPresetManager(), 0, 0), ""); }},
    {"Undo",
     [](Core& core, float loaded, float other)
     {
         // Two undo states are pushed, `loaded` and then `other`, so a single undo() steps back to
         // `loaded`.
         core.setParameterNormalised(compression, loaded, true);
         core.pushUndoState("loaded", true);
         core.setParameterNormalised(compression, other, true);
         core.pushUndoState("other", true);
     },
     [](Core& core) { core.undo(); }},
    {"ABSwitch",
     [](Core& core, float loaded, float other)
     {
         // A new core starts in slot A. `loaded` is left there, `other` is set in slot B, and
         // selecting A again brings `loaded` back.
         core.setParameterNormalised(compression, loaded, true);
         core.selectABSlot(false);
         core.setParameterNormalised(compression, other, true);
     },
     [](Core& core) { core.selectABSlot(true); }},
};

// Runs three loads with two message thread modes, six tests in all.
class CoreLoadTest : public CoreHostConsistencyFixture,
                     public ::testing::WithParamInterface<std::tuple<CoreLoad, MessageThread>>
{
};

TEST_P(CoreLoadTest, HostValuesAroundALoadOfThePlugInItself)
{
    const auto& [path, messageThread] = GetParam();
    const float loaded = asHeld(0.27f), other = asHeld(0.58f), before = asHeld(0.74f), after = asHeld(0.12f);
    path.arrange(*core, loaded, other);
    ASSERT_FALSE(HasFatalFailure());

    // A host value waits for the message thread when the plug-in loads over it.
    onHostThread(MessageThread::busy, [&] { hostParameter().setValue(before); });
    // Called directly on the message thread while the host's value `before` may still be waiting
    // there, as no loop has run since it was set. The load has to cancel that value, not just
    // overwrite the current one.
    path.load(*core);
    EXPECT_NEAR(hostParameter().getValue(), loaded, 1e-6) << "the host reads what was loaded";
    runMessageThread();
    EXPECT_NEAR(core->getParameterNormalised(compression), loaded, 1e-6)
        << "a host value set before the load is not applied after it";
    EXPECT_NEAR(hostParameter().getValue(), loaded, 1e-6);

    juce::MemoryBlock state;
    onHostThread(messageThread,
                 [&]
                 {
                     // The mode from the test parameter matters from here on: the host sets a new
                     // value after the load and saves at once, with the message thread blocked or
                     // running.
                     hostParameter().setValue(after);
                     processor->getStateInformation(state);
                 });
    EXPECT_NEAR(valueIn(state), after, 1e-6);
    runMessageThread();
    EXPECT_NEAR(core->getParameterNormalised(compression), after, 1e-6)
        << "a host value set after the load is applied";
}

std::string nameOf(MessageThread messageThread)
{
    return messageThread == MessageThread::busy ? "Busy" : "Idle";
}

INSTANTIATE_TEST_SUITE_P(MessageThreads, CoreHostConsistencyTest,
                         ::testing::Values(MessageThread::busy, MessageThread::idle),
                         [](const auto& info) { return nameOf(info.param); });

// Yields names such as "PresetLoad_Busy". GoogleTest requires the names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, CoreLoadTest,
                         ::testing::Combine(::testing::ValuesIn(coreLoads),
                                            ::testing::Values(MessageThread::busy, MessageThread::idle)),
                         [](const auto& info)
                         { return std::get<0>(info.param).name + ("_" + nameOf(std::get<1>(info.param))); });
} // namespace
