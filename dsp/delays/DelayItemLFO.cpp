/*
 * Converts LFO values into a per-sample delay step. updateBlock leaves delayQ16 alone, so it has
 * to be advanced by delayStep 32 times before the next call.
 */
#include "dsp/delays/DelayItemLFO.h"

namespace
{

int toQ16(float samples) noexcept
{
    return static_cast<int>(samples * 65536.0f);
}

} // namespace

DelayItemLFO::DelayItemLFO(int maxDelay) : DelayItem(maxDelay)
{
    setSampleRate(44100.0f);
    lfo.configure(0, 0.015f, 0.5f);
    depth = 0.0f;
}

void DelayItemLFO::setRate(float hz) noexcept
{
    lfo.configure(0, hz, 0.5f);
    depth = 0.0f;
}

void DelayItemLFO::resetPhase(float startPhase) noexcept
{
    clear();
    delayQ16 = toQ16(lfo.setStartPhase(startPhase) * depth);
    delayStep = 0;
}

int DelayItemLFO::updateBlock() noexcept
{
    const float v = lfo.update();
    // A glide from 0 to 10 samples gives 655360 / 32 = 20480.
    delayStep = (toQ16(v * depth) - delayQ16) / kBlockSize;
    return delayStep;
}
