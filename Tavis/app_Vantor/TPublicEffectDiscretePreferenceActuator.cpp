/*
 * Reads the preference afresh on each update and hands it to the effect.
 */
#include "Tavis/app_Vantor/TPublicEffectDiscretePreferenceActuator.h"

TPublicEffectDiscretePreferenceActuator::TPublicEffectDiscretePreferenceActuator(
    vj::PreferencesSet& preferences, TPublicEffect* publicEffect)
    : SinglePreferenceCarer(preferences, kPreferenceId), effect(publicEffect)
{
}

void TPublicEffectDiscretePreferenceActuator::update()
{
    // The cast through int leaves a whole step, such as 2.0f.
    effect->setParameter(kEffectParameter, (float)(int)set.getValue(id));
}
