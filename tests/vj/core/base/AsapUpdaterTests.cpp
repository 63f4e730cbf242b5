/*
 * Checks whether an AsapUpdater runs its onUpdate callback inside trigger() or later through the
 * message loop. A table of callers, on or off the message thread and with or without an attached
 * processor, drives one parameterized test, and a second test covers a posted update overtaken by
 * a direct one. Both end by flushing the message loop, so that a leftover post would show up as a
 * second run.
 */
#include "vj/core/base/AsapUpdater.h"

#include "StubAudioProcessor.h"
#include "vj/core/base/MessageLoopHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using vj::test::flushMessages;
using vj::test::pumpUntil;
using vj::test::StubAudioProcessor;

enum class Attached
{
    none,
    realtimeProcessor,
    offlineProcessor
};

struct TriggerCase
{
    const char* name;
    bool fromOtherThread;
    Attached attached;
    bool runsBeforeTriggerReturns;
};

void PrintTo(const TriggerCase& c, std::ostream* os)
{
    *os << c.name;
}

class AsapUpdaterTrigger : public ::testing::TestWithParam<TriggerCase>
{
};

} // namespace

TEST_P(AsapUpdaterTrigger, RunsTheUpdateAtOnceOnlyWhereThatIsSafe)
{
    const auto& c = GetParam();

    StubAudioProcessor processor;
    // Matters only once the processor is attached below; with Attached::none the updater never
    // hears of it.
    processor.setNonRealtime(c.attached == Attached::offlineProcessor);

    vj::AsapUpdater updater;

    if (c.attached != Attached::none)
        updater.setProcessor(&processor);

    std::atomic<int> updates{0};
    std::atomic<bool> ranOnMessageThread{false};
    updater.onUpdate = [&]
    {
        ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++updates;
    };

    // Starts at -1 so that a trigger lambda that never ran fails both the expected 1 and the
    // expected 0.
    int updatesWhenTriggerReturned = -1;
    auto trigger = [&]
    {
        updater.trigger();
        updatesWhenTriggerReturned = updates.load();
    };

    if (c.fromOtherThread)
    {
        std::thread other(trigger);
        // Joining before any message is pumped keeps a posted update from running early, and
        // orders the write of the plain int before the reads below.
        other.join();
    }
    else
    {
        trigger();
    }

    if (c.runsBeforeTriggerReturns)
    {
        EXPECT_EQ(updatesWhenTriggerReturned, 1);
        // The only other-thread case that runs at once is offline rendering, and there the
        // callback stays on the calling thread.
        EXPECT_EQ(ranOnMessageThread.load(), !c.fromOtherThread);
    }
    else
    {
        EXPECT_EQ(updatesWhenTriggerReturned, 0);
        ASSERT_TRUE(pumpUntil([&] { return updates.load() > 0; }));
        EXPECT_TRUE(ranOnMessageThread.load());
    }

    ASSERT_TRUE(flushMessages());
    EXPECT_EQ(updates.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Callers, AsapUpdaterTrigger,
                         ::testing::Values(TriggerCase{"MessageThread", false, Attached::none, true},
                                           TriggerCase{"MessageThreadWithRealtimeProcessor", false,
                                                       Attached::realtimeProcessor, true},
                                           TriggerCase{"OtherThread", true, Attached::none, false},
                                           TriggerCase{"OtherThreadWithRealtimeProcessor", true,
                                                       Attached::realtimeProcessor, false},
                                           TriggerCase{"OtherThreadWhileRenderingOffline", true,
                                                       Attached::offlineProcessor, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AsapUpdater, TriggerOnTheMessageThreadReplacesAPostedUpdateWithOneRunNow)
{
    vj::AsapUpdater updater;
    int updates = 0;
    updater.onUpdate = [&] { ++updates; };

    std::thread other([&] { updater.trigger(); });
    // The message loop is not pumped after this, so the posted update is still waiting when the
    // direct trigger comes.
    other.join();
    ASSERT_TRUE(updater.isUpdatePending());

    updater.trigger();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(updater.isUpdatePending());

    // If the direct run had left the earlier post in place, this flush would raise the count to 2.
    ASSERT_TRUE(flushMessages());
    EXPECT_EQ(updates, 1);
}
