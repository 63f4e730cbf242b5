#pragma once

#include "Tavis/TavisCore.h"

/**
    The product's processor: mono or stereo in and out, latency reported to the host, the eighteen host
    parameters of the catalog, and the editor (or an error label when the graphic resources are
    damaged).
*/
class Core : public TavisCore
{
public:
    static constexpr int kBuildNumber = 2565;
    static constexpr const char* kBuildTag = "443e4d237";

    /** Forwards the plug-in id question to JUCE's default; everything else is the default. */
    class AAXExtensions : public juce::AAXClientExtensions
    {
    public:
        juce::int32 getPluginIDForMainBusConfig(const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;
    };

    Core();

    juce::AAXClientExtensions& getAAXClientExtensions() override { return aaxExtensions; }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    juce::Component* createEditorContent() override;
    /** Hosts and validators expect the one program to have a name. */
    const juce::String getProgramName(int) override { return "Default"; }

    juce::String getVersionNumber() const override;
    int getBuildNumber() const override { return kBuildNumber; }
    juce::String getBuildTag() const override { return kBuildTag; }

    /** The label shown instead of the editor when the graphic resources fail their check. */
    static std::unique_ptr<juce::Label> createResourceErrorLabel();

private:
    AAXExtensions aaxExtensions;
};
