/*
 * Converts the calibration between dB and its stored integer, and sends the decoded preference to
 * the effect on each update.
 */
#include "Tavis/app_Vantor/MeterCalibrationCarer.h"

#include <cmath>

// -14 dB is stored as 1000000 - 14000 = 986000, which decodes back to -14.
int encodeMeterCalibration(float calibrationDb)
{
    return 1000000 + (int)std::nearbyint((double)calibrationDb * 1000.0);
}

float decodeMeterCalibration(int storedValue)
{
    // In double: a stored value near the int limits must not overflow.
    return (float)(((double)storedValue - 1000000.0) / 1000.0);
}

MeterCalibrationCarer::MeterCalibrationCarer(vj::PreferencesSet& preferences, TPublicEffect* publicEffect)
    : SinglePreferenceCarer(preferences, kPreferenceId), effect(publicEffect)
{
}

void MeterCalibrationCarer::update()
{
    effect->setParameter(kEffectParameter, decodeMeterCalibration((int)set.getValue(id)));
}
