/*
 * Builds a fresh processor on the message thread, compares the normalised default and current
 * value of its automatable parameters, and counts how often each value occurs. The two tallies are
 * then checked against a limit that depends on the number of automatable parameters.
 */
#include "vj/devtools/PluginProcessorBehaviourTest.h"

#include <map>

namespace vj
{

PluginProcessorBehaviourTest::PluginProcessorBehaviourTest(ProcessorFactory factory)
    : juce::UnitTest("vj::Plugin AudioProcessor behaviour", {}), createProcessor(std::move(factory))
{
}

void PluginProcessorBehaviourTest::runTest()
{
    // Blocks until the function has run, so passing this as a raw pointer is enough. The lambda
    // captures nothing because JUCE expects a plain function pointer here.
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* test) -> void*
        {
            static_cast<PluginProcessorBehaviourTest*>(test)->runOnMessageThread_();
            return nullptr;
        },
        this);
}

void PluginProcessorBehaviourTest::runOnMessageThread_()
{
    beginTest("automated parameters initial and default values");
    std::unique_ptr<juce::AudioProcessor> processor(createProcessor());

    int automatable = 0;
    // Keys are exact floats: 0.5 and 0.501 count as two different values.
    std::map<float, int> defaultCounts, initialCounts;
    const auto& parameters = processor->getParameters();
    for (int j = 0; j < parameters.size(); ++j)
    {
        auto* parameter = parameters.getUnchecked(j);
        if (!parameter->isAutomatable())
            continue;
        ++automatable;
        const float d = parameter->getDefaultValue();
        const float v = parameter->getValue();
        expect(d >= 0.0f && d <= 1.0f,
               juce::String::formatted("parameter %d, default value is: %f", j, (double)d));
        expect(v >= 0.0f && v <= 1.0f,
               juce::String::formatted("parameter %d, initial value is: %f", j, (double)v));
        expect(d == v, juce::String::formatted("parameter %d, default (%f) and initial (%f) differ", j,
                                               (double)d, (double)v));
        ++defaultCounts[d];
        ++initialCounts[v];
    }

    // Integer arithmetic rounds the limit down, and a count must stay below it. With 10 parameters
    // the limit is 80 / 10 = 8, so 7 may share a value; with 20 it is 140 / 10 = 14, so 13 may.
    const int limit = (automatable <= 10 ? automatable * 8 : automatable * 7) / 10;
    const auto checkShares = [&](const std::map<float, int>& counts, const char* kind)
    {
        for (const auto& [value, count] : counts)
        {
            logMessage(juce::String::formatted("%d out of %d parameters have this %s value: %f", count,
                                               automatable, kind, (double)value));
            expect(count < limit,
                   juce::String::formatted(
                       "%d out of %d parameters have the same %s value: %f. Aren't they too many?", count,
                       automatable, kind, (double)value));
        }
    };
    checkShares(defaultCounts, "default");
    checkShares(initialCounts, "initial");
}

} // namespace vj
