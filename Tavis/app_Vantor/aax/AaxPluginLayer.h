#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

// Result codes of the ACF entry points (COM-style: zero or positive is success).
namespace AcfResult
{
inline constexpr std::int32_t ok = 0;
inline constexpr std::int32_t okButBusy = 1;
inline constexpr std::int32_t notImplemented = static_cast<std::int32_t>(0x80004001u);
inline constexpr std::int32_t invalidPointer = static_cast<std::int32_t>(0x80004003u);
inline constexpr std::int32_t failed = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t noInterface = static_cast<std::int32_t>(0x80004002u);
} // namespace AcfResult

// The AAX library's side of the host life cycle. Startup initialises JUCE and proves that the
// product's processor can be created (created through createPluginFilter and freed again);
// shutdown releases JUCE; the library can unload once no processor is alive. Everything that
// needs the AAX SDK's component and plug-in definition interfaces answers notImplemented.
class AaxPluginLayer
{
public:
    static AaxPluginLayer& instance();

    std::int32_t startup();
    std::int32_t shutdown();
    std::int32_t canUnloadNow() const;

    std::unique_ptr<juce::AudioProcessor> createProcessor();
    void releaseProcessor(std::unique_ptr<juce::AudioProcessor> processor);

private:
    AaxPluginLayer() = default;

    int startupCount = 0;
    int liveProcessors = 0;
};
