#pragma once

#include "dsp/effect/TPublicEffect.h"
#include "vj/core/PreferencesSet.h"

/** Stored form of the meter calibration: 1000000 + dB x 1000, rounded half to even. */
int encodeMeterCalibration(float calibrationDb);
float decodeMeterCalibration(int storedValue);

/**
    Carries the "meterCalibration" preference (id 1) into the effect's meter calibration (effect
    parameter 10) of one setup, whether or not an editor is open.
*/
class MeterCalibrationCarer : public vj::PreferencesSet::SinglePreferenceCarer
{
public:
    static constexpr int kPreferenceId = 1;
    static constexpr int kEffectParameter = 10;

    MeterCalibrationCarer(vj::PreferencesSet& preferences, TPublicEffect* effect);
    void update() override;

private:
    TPublicEffect* effect;
};
