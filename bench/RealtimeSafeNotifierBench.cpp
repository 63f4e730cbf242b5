#include "vj/core/base/RealtimeSafeNotifier.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <thread>

namespace
{

/** Makes the calling thread the message thread again when it goes, after a spell during which
    another thread held that role. */
struct MessageThreadElsewhere
{
    MessageThreadElsewhere()
    {
        std::thread([] { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }).join();
    }

    ~MessageThreadElsewhere() { juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread(); }
};

// Raising a notifier where the audio thread does: off the message thread, with the dispatcher
// running. It should cost two atomic exchanges plus the message-thread test.
void RaiseANotifierOffTheMessageThread(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    vj::RealtimeSafeNotifier notifier;

    {
        const MessageThreadElsewhere elsewhere;

        for (auto _ : state)
            notifier.trigger();
    }

    notifier.clearPending();
}

BENCHMARK(RaiseANotifierOffTheMessageThread);

} // namespace
