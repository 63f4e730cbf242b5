/*
 * Runs a recirculating delay sample by sample on the inherited ring, carrying the glide position
 * in delayQ12 between blocks.
 */
#include "dsp/delays/CombVariable.h"

CombVariable::CombVariable() : DelayItem(16384)
{
    clear();
}

void CombVariable::reset() noexcept
{
    delayQ12 = kStartDelayQ12;
    clear();
}

int CombVariable::processBlock(const float* in, float* out, float targetDelaySamples) noexcept
{
    // A move from 1600 to 1601 samples gives 4096 / 32 = 128 per sample. Division drops any
    // remainder, which the next block's difference picks up again.
    const int step = (static_cast<int>(targetDelaySamples * 4096.0f) - delayQ12) / kBlockSize;
    for (int n = 0; n < kBlockSize; ++n)
    {
        const int d = delayQ12 + n * step;
        const int i = (writePos_ - (d >> 12)) & mask_;
        const float t = static_cast<float>(d & 4095) * (1.0f / 4096.0f);
        const float y = buffer_[i] + (buffer_[(i - 1) & mask_] - buffer_[i]) * t;
        out[n] = y;
        buffer_[writePos_] = y * feedback + in[n];
        writePos_ = (writePos_ + 1) & mask_;
    }
    delayQ12 += kBlockSize * step;
    return writePos_;
}
