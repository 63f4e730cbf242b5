/*
 * Clips each sample after subtracting a capacitor voltage, which the resulting current then
 * charges; voltage and current carry over from call to call.
 */
#include "dsp/saturation/DiodeClipper.h"

DiodeClipper::DiodeClipper() noexcept : capacitorVoltage_(0.0f), previousCurrent_(0.0f)
{
    configure(1, 200.0f, -110.0f, 90.0f, -60.0f);
    setCircuit(22000.0f, 4.7e-6f, 220000.0f);
}

void DiodeClipper::setCircuit(float r1Ohms, float capacitanceFarads, float r2Ohms) noexcept
{
    r1_ = r1Ohms;
    // With the constructor's values this is 0.5 / (4.7e-6 * 44100), about 2.41.
    integrationFactor_ = 0.5f / (capacitanceFarads * sampleRate_);
    dividerRatio_ = r2Ohms / (r1Ohms + r2Ohms);
}

void DiodeClipper::reset() noexcept
{
    capacitorVoltage_ = 0.0f;
    previousCurrent_ = 0.0f;
}

void DiodeClipper::process(float* samples, int count) noexcept
{
    float vc = capacitorVoltage_;
    float previous = previousCurrent_;
    for (int n = 0; n < count; ++n)
    {
        const float x = samples[n];
        // vc still holds the voltage left by the previous sample, so y and i follow directly
        // without solving for all three together.
        const float y = clipSample((x - vc) * dividerRatio_);
        const float i = (x - vc - y) / r1_;
        vc += (previous + i) * integrationFactor_;
        previous = i;
        samples[n] = y;
    }
    capacitorVoltage_ = vc;
    previousCurrent_ = previous;
}
