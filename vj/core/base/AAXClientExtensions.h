#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
#if JUCE_MAJOR_VERSION < 7 || (JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER < 6)
// JUCE releases before 7.0.6 have no AAX client extensions; processors that customise their AAX
// description derive from this class of the same shape.
struct AAXClientExtensions
{
    virtual ~AAXClientExtensions() = default;

    // The AAX plug-in id of one main bus configuration. The default derives a distinct id from
    // the channel counts of the two buses and whether the id is for an AudioSuite variant.
    virtual int32 getPluginIDForMainBusConfig(const AudioChannelSet& mainInputLayout,
                                              const AudioChannelSet& mainOutputLayout,
                                              bool idForAudioSuite) const
    {
        const auto in = jlimit(0, 15, mainInputLayout.size());
        const auto out = jlimit(0, 15, mainOutputLayout.size());
        return (idForAudioSuite ? 0x6a796100 : 0x6a636100) + in * 16 + out;
    }

    // The page-table file of the plug-in for control surfaces; none by default.
    virtual String getPageFileName() const { return {}; }
};
#endif
} // namespace juce
