/*
 * Builds impulses in place in one buffer of 2n floats. Both design functions fill it with a packed
 * log spectrum, run minimumPhaseFromLogSpectrum on it and copy out the first n samples, fading the
 * second half. The class reuses its transform and buffer between calls, so two design calls on one
 * object must not overlap; the free function builds its own. A separate helper fills a fade-in
 * table.
 */
#include "dsp/spectral/MinimumPhaseDesigner.h"

#include "dsp/blocks/BlockOperations.h"
#include "dsp/filters/FirstOrderSection.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Close to ln(10) / 20: -20 dB becomes -2.3, and exp turns that into about 0.1003.
constexpr float kDbToLog = 2.3f / 20.0f;
constexpr float kMinimumMagnitude = 1e-10f;

float fadeOut(int j, int half) noexcept
{
    return 0.5f * (std::cos(static_cast<float>(j) * 3.1415f / static_cast<float>(half)) + 1.0f);
}

// From a log magnitude spectrum of 2n floats in the packed layout: the real
// cepstrum, folded onto positive times, back to an exponentiated spectrum and
// on to the impulse, which ends in the first n floats (optionally smoothed).
void minimumPhaseFromLogSpectrum(FFTransform& transform, float* x, int n, bool smooth) noexcept
{
    const int size = 2 * n;
    transform.inverse(x);
    // The cepstrum of a real log magnitude is even, so doubling times 1 to n - 1 and clearing
    // those above n keeps the magnitude and creates the phase. Times 0 and n are their own mirror
    // images and stay single.
    for (int i = 1; i < n; ++i)
        x[i] *= 2.0f;
    std::fill(x + n + 1, x + size, 0.0f);
    transform.forward(x);
    // The first two floats are the real bins at DC and half the rate, which carry no phase.
    x[0] = std::exp(x[0]);
    x[1] = std::exp(x[1]);
    for (int k = 2; k < size; k += 2)
    {
        const float magnitude = std::exp(x[k]);
        const float phase = x[k + 1];
        x[k] = magnitude * std::cos(phase);
        x[k + 1] = magnitude * std::sin(phase);
    }
    transform.inverse(x);
    if (smooth)
    {
        FirstOrderSection lowpass;
        lowpass.sampleRate = 44100.0f;
        lowpass.designLowpass(100000.0f);
        for (int b = 0; b < n; b += kBlockSize)
            lowpass.processBlock(x + b);
    }
}
} // namespace

MinimumPhaseDesigner::MinimumPhaseDesigner()
    : transform_(std::make_unique<FFTransform>(2 * kSize)), buffer_(2 * kSize, 0.0f), fade_(kSize / 2, 0.0f)
{
    for (int j = 0; j < kSize / 2; ++j)
        fade_[static_cast<size_t>(j)] = fadeOut(j, kSize / 2);
}

void MinimumPhaseDesigner::design(float* out, const float* levelsDb, bool smooth) noexcept
{
    float* x = buffer_.data();
    x[0] = levelsDb[0] * kDbToLog;
    // The last level fills both bin 255 and the bin at half the rate.
    x[1] = levelsDb[kSize - 1] * kDbToLog;
    for (int k = 1; k < kSize; ++k)
    {
        x[2 * k] = levelsDb[k] * kDbToLog;
        x[2 * k + 1] = 0.0f;
    }
    minimumPhaseFromLogSpectrum(*transform_, x, kSize, smooth);
    for (int i = 0; i < kSize / 2; ++i)
        out[i] = x[i];
    for (int j = 0; j < kSize / 2; ++j)
        out[kSize / 2 + j] = x[kSize / 2 + j] * fade_[static_cast<size_t>(j)];
}

bool designMinimumPhase(float* out, int n, const float* magnitudes)
{
    if (n < 64 || (n & (n - 1)) != 0)
        return false;
    std::unique_ptr<FFTransform> transform;
    std::vector<float> buffer;
    try
    {
        transform = std::make_unique<FFTransform>(2 * n);
        buffer.assign(static_cast<size_t>(2 * n), 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    float* x = buffer.data();
    // The floor keeps a zero magnitude finite: ln(1e-10) is about -23.03.
    const auto logMagnitude = [](float m) { return std::log(std::max(m, kMinimumMagnitude)); };
    x[0] = logMagnitude(magnitudes[0]);
    x[1] = logMagnitude(magnitudes[n - 1]);
    for (int k = 1; k < n; ++k)
    {
        x[2 * k] = logMagnitude(magnitudes[k]);
        x[2 * k + 1] = 0.0f;
    }
    minimumPhaseFromLogSpectrum(*transform, x, n, true);
    for (int i = 0; i < n / 2; ++i)
        out[i] = x[i];
    for (int j = 0; j < n / 2; ++j)
        out[n / 2 + j] = x[n / 2 + j] * fadeOut(j, n / 2);
    return true;
}

void makeFadeInTable(float* table)
{
    // The table needs room for 257 values; entry 128 is 0.5.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<float>(0.5 * (1.0 - std::cos(M_PI * i / 256.0)));
    table[256] = 1.0f;
}
