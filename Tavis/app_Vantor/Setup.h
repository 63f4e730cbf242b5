#pragma once

#include "Tavis/TavisSetup.h"
#include "Tavis/app_Vantor/MeterCalibrationCarer.h"
#include "Tavis/app_Vantor/TPublicEffectDiscretePreferenceActuator.h"

#include <array>

namespace vj
{
class PluginCatalog;
}

/** The ten meter values the editor reads: the main strip's gain reduction, input, output, LED below
    and LED above, then the side strip's in the same order. */
using MeterSnapshot = std::array<float, 10>;

/**
    The product's setup: the catalog's "TA_TAVI_VANTOR" effect driving one compressor model, the
    "setup" element of the state (version 2, upgrading version 1), and the two preference carers that
    keep meter calibration and oversampling in line with the preferences.
*/
class Setup : public TavisSetup
{
public:
    static constexpr int kStateVersion = 2;

    /** A setup for the process-wide catalog and preferences. */
    static std::unique_ptr<Setup> create();

    /** A setup of the catalog's effect; without preferences the two carers are not made. */
    Setup(const vj::PluginCatalog& catalog, vj::PreferencesSet* preferences);
    ~Setup() override;

    vj::Parameter* findParameter(const vj::ParameterRef& ref, bool create) override;
    /** Editor-only parameters (meter modes, "link_" names) never reach the engine. */
    void applyParameter(const vj::ParameterRef& ref) override;
    std::unique_ptr<juce::XmlElement> createXml() override;
    /** Checks the whole element before it changes anything: a refused element leaves the setup as it
        was. Mode 1 (presets and state files) leaves the power switch alone. */
    juce::String loadXml(const juce::XmlElement& element, int loadMode) override;
    /** Reads "setup" elements into a copy of the effect's parameters, with loadXml's checks. */
    std::unique_ptr<StateReader> createStateReader() const override;

    /** Sends every parameter's value to the engine, in catalog order. */
    void pushAllParameters();
    void getMeterSnapshot(MeterSnapshot& snapshot);
    int getDisplayData(int kind, float* buffer, int count);

    /** Rewrites a version-1 "clipper" parameter as the version-2 "clip_level". */
    static void upgradeClipperParameter(juce::XmlElement& setupElement);

    /** Checks a copy of a "setup" element for an effect and upgrades it to the current version;
        answers loadXml's error text when it refuses it. */
    static juce::String prepareStateElement(juce::XmlElement& copy, const vj::Effect& effect);

private:
    std::unique_ptr<TPublicEffectDiscretePreferenceActuator> oversamplingActuator;
    std::unique_ptr<MeterCalibrationCarer> meterCalibrationCarer;
};
