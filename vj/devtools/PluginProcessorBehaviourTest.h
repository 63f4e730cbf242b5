#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vj
{

/** Built-in check that a processor starts with its automatable parameters at their defaults, all
    within 0..1, and that no single value is shared by too many of them (a sign of parameters
    left unset). Registered as "vj::Plugin AudioProcessor behaviour".

    The processor comes from a factory, so the framework layer runs it on the product's processor
    without knowing the product: the product constructs the instance with its plug-in entry. The
    body runs on the message thread, since it builds a processor; a test runner on another thread
    waits for it there. */
class PluginProcessorBehaviourTest : public juce::UnitTest
{
public:
    /** Creates a new processor that the caller owns. */
    using ProcessorFactory = std::function<juce::AudioProcessor*()>;

    explicit PluginProcessorBehaviourTest(ProcessorFactory factory);
    ~PluginProcessorBehaviourTest() override = default;

    void runTest() override;

private:
    void runOnMessageThread_();

    ProcessorFactory createProcessor;
};

} // namespace vj
