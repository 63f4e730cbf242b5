#pragma once

#include "dsp/effect/TPublicEffect.h"
#include "vj/core/PreferencesSet.h"

/**
    Carries the "oversamplingEnable" preference (id 2: 0 off, 1 standard 2x, 2 ultra 4x) into the
    effect's oversampling parameter (19) of one setup, whether or not an editor is open.
*/
class TPublicEffectDiscretePreferenceActuator : public vj::PreferencesSet::SinglePreferenceCarer
{
public:
    static constexpr int kPreferenceId = 2;
    static constexpr int kEffectParameter = 19;

    TPublicEffectDiscretePreferenceActuator(vj::PreferencesSet& preferences, TPublicEffect* effect);
    void update() override;

private:
    TPublicEffect* effect;
};
