#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vj
{

/** Makes the processor the host receives for a core that cannot work: it
    owns the core, outputs silence, hands back the last state the host set
    unchanged, and its editor shows the resources' initialisation error. */
std::unique_ptr<juce::AudioProcessor> createFailedAudioProcessor(std::unique_ptr<juce::AudioProcessor> core);

} // namespace vj
