#include "Tavis/app_Vantor/MeterCalibrationCarer.h"

#include <cmath>

int encodeMeterCalibration(float calibrationDb)
{
    return 1000000 + (int)std::nearbyint((double)calibrationDb * 1000.0);
}

float decodeMeterCalibration(int storedValue)
{
    return (float)(storedValue - 1000000) / 1000.0f;
}

MeterCalibrationCarer::MeterCalibrationCarer(vj::PreferencesSet& preferences, TPublicEffect* publicEffect)
    : SinglePreferenceCarer(preferences, kPreferenceId), effect(publicEffect)
{
}

void MeterCalibrationCarer::update()
{
    effect->setParameter(kEffectParameter, decodeMeterCalibration((int)set.getValue(id)));
}
