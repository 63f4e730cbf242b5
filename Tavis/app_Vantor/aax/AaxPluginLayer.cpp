/*
 * Counts host startups and live processors in one shared object, so the first startup initialises
 * JUCE and the last matching shutdown releases it. Processors must come back through
 * releaseProcessor, as the unload answer rests on their count.
 */
#include "Tavis/app_Vantor/aax/AaxPluginLayer.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

AaxPluginLayer& AaxPluginLayer::instance()
{
    static AaxPluginLayer layer;
    return layer;
}

std::int32_t AaxPluginLayer::startup()
{
    // The count rises before the probe is tried, so a startup that answers failed is counted too.
    if (startupCount++ == 0)
        juce::initialiseJuce_GUI();

    auto probe = createProcessor();
    if (probe == nullptr)
        return AcfResult::failed;

    releaseProcessor(std::move(probe));
    return AcfResult::ok;
}

std::int32_t AaxPluginLayer::shutdown()
{
    if (startupCount == 0)
        return AcfResult::failed;

    if (--startupCount == 0)
        juce::shutdownJuce_GUI();

    return AcfResult::ok;
}

std::int32_t AaxPluginLayer::canUnloadNow() const
{
    return liveProcessors == 0 ? AcfResult::ok : AcfResult::okButBusy;
}

std::unique_ptr<juce::AudioProcessor> AaxPluginLayer::createProcessor()
{
    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    if (processor != nullptr)
    {
        processor->setRateAndBufferSizeDetails(48000.0, 512);
        ++liveProcessors;
    }
    return processor;
}

void AaxPluginLayer::releaseProcessor(std::unique_ptr<juce::AudioProcessor> processor)
{
    if (processor == nullptr)
        return;

    // Destroyed first, so the count still includes the processor while its destructor runs.
    processor.reset();
    --liveProcessors;
}
