/*
 * Tests how a plugin core handles parameter changes: which ones dirty the state, who is told of
 * them, and what unknown references, control events and gestures do. The fixture makes a core
 * before each test; the test drives it through setters, events or state loads and then reads back
 * values and the counts that a CountingListener keeps by event name. The listeners live on the
 * stack of a test, so each is removed from the core before it goes out of scope.
 */
#include "CoreTestSupport.h"

namespace
{

using namespace vj::test;
using vj::PluginCore;

class CoreParameterTest : public CoreTest
{
protected:
    // The fixture keeps a plain pointer and deletes nothing; tests use it without a null check
    // because this runs first.
    void SetUp() override { core = &makeCore(); }
    TestCore* core = nullptr;
};

TEST_F(CoreParameterTest, PersistentChangesMarkTheStateDirtyExceptExcludedOrTransientOnes)
{
    struct Case
    {
        const char* name;
        bool usesPresets;
        bool dirty;
    };
    // Bypass depends on both columns: it dirties the state only while the core does not use
    // presets. Scratch leaves the state clean either way, and offset is the ordinary case.
    const Case cases[] = {{"offset", true, true},
                          {"bypass", true, false},
                          {"bypass", false, true},
                          {"scratch", true, false},
                          {"scratch", false, false}};
    for (const auto& c : cases)
    {
        core->presets = c.usesPresets;
        // Cleared for each row, since a flag left over from the row before would break the rows
        // that expect false.
        core->setStateDirty(false, false);
        const float now = core->getParameterValue(ref(c.name));
        // Goes to the end of the range away from the current value, so 0.3 becomes 1 and 1 becomes
        // 0. The call is then a real change, which is what makes it answer true.
        EXPECT_TRUE(core->setParameterValue(ref(c.name), now > 0.5f ? 0.0f : 1.0f, true, nullptr)) << c.name;
        EXPECT_EQ(core->isStateDirty(), c.dirty) << c.name << " presets " << c.usesPresets;
    }
}

TEST_F(CoreParameterTest, SettingTheCurrentValueAnswersFalseAndNotifiesNobody)
{
    CountingListener listener;
    core->addListener(&listener);
    // Brings the value to 0.5 whatever it was. The answer is not checked, and the dirty flag and
    // the count are taken only afterwards, so they concern the second call alone.
    core->setParameterValue(ref("offset"), 0.5f, true, nullptr);
    core->setStateDirty(false, true);
    const int before = listener["param"];

    EXPECT_FALSE(core->setParameterValue(ref("offset"), 0.5f, true, nullptr));
    EXPECT_EQ(listener["param"], before);
    EXPECT_FALSE(core->isStateDirty());
    core->removeListener(&listener);
}

TEST_F(CoreParameterTest, ListenersGetTheSourceAndSyncChangesSeparately)
{
    CountingListener listener;
    core->addListener(&listener);
    core->addListener(&listener); // a second add is ignored
    // Only the address matters: it tells listeners who made the change.
    int originator = 0;

    core->setParameterValue(ref("offset"), 0.1f, true, &originator);
    core->setParameterValue(ref("offset"), 0.2f, false, &originator);
    core->setParameterNormalised(ref("offset"), 0.7f, true);
    core->setParameterSynced(ref("rate"), true, &originator);
    // Of the three value changes, 0.1 and 0.7 are told and 0.2 is silent because it passes false.
    // The normalised setter takes no source, so its entry is null.
    EXPECT_EQ(listener["param"], 2);
    EXPECT_EQ(listener.sources, (std::vector<void*>{&originator, nullptr}));
    EXPECT_EQ(listener["sync"], 1);
    core->removeListener(&listener);
}

TEST_F(CoreParameterTest, UnknownReferenceReadsDefaultsAndChangesNothing)
{
    const auto unknown = ref("no_such_parameter");
    CountingListener listener;
    core->addListener(&listener);

    EXPECT_FALSE(core->hasParameter(unknown));
    EXPECT_TRUE(core->hasParameter(ref("offset")));
    EXPECT_EQ(core->getParameterKind(unknown), 0);
    EXPECT_EQ(core->getParameterValue(unknown), 0.0f);
    EXPECT_EQ(core->getParameterLabel(unknown), "");
    EXPECT_EQ(core->getParameterTextForIndex(unknown, 3), "");
    EXPECT_FALSE(core->setParameterBool(unknown, true, true, nullptr));
    EXPECT_FALSE(core->setParameterNormalised(unknown, 1.0f, true));
    EXPECT_FALSE(core->setParameterValue(unknown, 1.0f, true, nullptr));
    EXPECT_FALSE(core->setParameterIndex(unknown, 1, nullptr));
    EXPECT_FALSE(core->setParameterString(unknown, "x", nullptr));
    EXPECT_FALSE(core->setParameterSynced(unknown, true, nullptr));
    // This call returns nothing, so only the dirty flag and the listener count below can show that
    // it had no effect.
    core->applyControlEvent(unknown, {1.0f, true, false}, true);

    EXPECT_FALSE(core->isStateDirty());
    EXPECT_EQ(listener["param"], 0);
    core->removeListener(&listener);
}

TEST_F(CoreParameterTest, ControlEventsByKind)
{
    using Event = PluginCore::ControlEvent;
    // A trigger on a three-state list at its last index wraps to the first.
    core->setParameterIndex(ref("ratio"), 2, nullptr);
    // The event holds a value, a flag that a value is given and a flag for a trigger. Two triggers
    // step the index from 2 to 0 and then to 1.
    core->applyControlEvent(ref("ratio"), Event{0.0f, false, true}, true);
    EXPECT_EQ(core->getParameterNormalised(ref("ratio")), 0.0f);
    core->applyControlEvent(ref("ratio"), Event{0.0f, false, true}, true);
    EXPECT_EQ(core->getParameterIndex(ref("ratio")), 1);

    // Read first, so that the check of the flip does not rest on the default.
    const bool power = core->getParameterBool(ref("power"));
    core->applyControlEvent(ref("power"), Event{0.0f, false, true}, true);
    EXPECT_EQ(core->getParameterBool(ref("power")), !power);
    core->applyControlEvent(ref("power"), Event{0.7f, true, false}, true);
    EXPECT_TRUE(core->getParameterBool(ref("power")));

    core->applyControlEvent(ref("offset"), Event{0.25f, true, false}, true);
    EXPECT_FLOAT_EQ(core->getParameterNormalised(ref("offset")), 0.25f);
    core->applyControlEvent(ref("offset"), Event{0.0f, false, true}, true); // nothing for a trigger
    EXPECT_FLOAT_EQ(core->getParameterNormalised(ref("offset")), 0.25f);
}

TEST_F(CoreParameterTest, TapsOnAnUnsyncedRateSetNothingBeforeEnoughTaps)
{
    const float before = core->getParameterValue(ref("rate"));
    for (int i = 0; i < 2; ++i)
        core->applyControlEvent(ref("rate"), PluginCore::ControlEvent{0.0f, false, true}, true);
    EXPECT_EQ(core->getParameterValue(ref("rate")), before);
}

TEST_F(CoreParameterTest, GestureNotificationsAndAutomationsSeeEveryChangeOfTheGesture)
{
    // Handed to the core by addAutomation and not deleted here, though the test goes on using it.
    auto* automation = new TestAutomation(*core, ref("offset"));
    core->addAutomation(automation);
    // With this off, the second 0.4 reaches the host as well, which gives the count of 2 below.
    automation->setForwardOnlyChangesToHost(false);
    CountingListener listener;
    core->addListener(&listener);

    core->beginParameterGesture(ref("offset"), true);
    EXPECT_EQ(automation->getGestureDepth(), 1);
    core->setParameterValue(ref("offset"), 0.4f, true, nullptr);
    core->setParameterValue(ref("offset"), 0.4f, true, nullptr); // unchanged: still told
    core->endParameterGesture(ref("offset"), true);
    EXPECT_EQ(automation->getGestureDepth(), 0);

    EXPECT_EQ(automation->sentToHost, 2);
    EXPECT_FLOAT_EQ(automation->getValue(), core->getParameterNormalised(ref("offset")));
    EXPECT_EQ(automation->applied.load(), 0); // its own values are not applied back
    EXPECT_EQ(listener["began"], 1);
    EXPECT_EQ(listener["ended"], 1);
    core->removeListener(&listener);
}

TEST_F(CoreParameterTest, ListenerRemovingItselfDuringANotificationIsNotCalledAgain)
{
    // Changes the listener list from inside a callback, while the core is telling its listeners.
    // The listener added after it must still hear of that same load, hence its count of 2.
    struct SelfRemover : PluginCore::Listener
    {
        PluginCore* core = nullptr;
        int loaded = 0;
        void stateLoaded(PluginCore& c, int) override
        {
            ++loaded;
            c.removeListener(this);
        }
    } remover;
    CountingListener other;
    core->addListener(&remover);
    core->addListener(&other);

    auto xml = core->getSetup()->createXml();
    core->loadStateXml(*xml, PluginCore::kPresetState);
    core->loadStateXml(*xml, PluginCore::kPresetState);
    EXPECT_EQ(remover.loaded, 1);
    EXPECT_EQ(other["loaded"], 2);
    core->removeListener(&other);
}

TEST_F(CoreParameterTest, NestedLoadsReportLoadingOnceAtEachEnd)
{
    struct Nester : PluginCore::Listener
    {
        bool nested = false;
        void stateLoaded(PluginCore& c, int) override
        {
            // The flag is set before the inner load, so the stateLoaded of that load returns at
            // once. Without it each load would start another without end.
            if (std::exchange(nested, true))
                return;
            auto xml = c.getSetup()->createXml();
            c.loadStateXml(*xml, PluginCore::kPresetState);
        }
    } nester;
    CountingListener listener;
    core->addListener(&nester);
    core->addListener(&listener);

    auto xml = core->getSetup()->createXml();
    core->loadStateXml(*xml, PluginCore::kPresetState);
    // Two loads run, one inside the other, yet one pair of flags is recorded and not one pair per
    // load.
    EXPECT_EQ(listener.loadingFlags, (std::vector<bool>{false, true}));
    EXPECT_TRUE(core->isIdle());
    core->removeListener(&listener);
    core->removeListener(&nester);
}

} // namespace
