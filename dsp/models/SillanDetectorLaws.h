#pragma once

#include <algorithm>
#include <cmath>

// Laws shared by the vocal strip's dynamics blocks.
namespace sillan_detector
{
/** Per-sample attack coefficient 1 - 10^(-2 / (1.05 x seconds x rate)); 0 s is instantaneous. */
inline float attackCoefficient(float seconds, float sampleRate) noexcept
{
    return 1.0f - std::pow(10.0f, -2.0f / (std::max(seconds, 0.0f) * 1.05f * sampleRate));
}

/** Per-sample release coefficient 1 - 10^(-2 / (seconds x rate)); 0 s is instantaneous. */
inline float releaseCoefficient(float seconds, float sampleRate) noexcept
{
    return 1.0f - std::pow(10.0f, -2.0f / (std::max(seconds, 0.0f) * sampleRate));
}

/** Envelopes and gains below this are flushed to 0 after a block, so silence never leaves
    subnormal numbers in a detector. */
constexpr float kFlushBelow = 1e-20f;

template <typename T> inline T flushed(T value) noexcept
{
    return std::fabs(value) < T(kFlushBelow) ? T(0) : value;
}

/** A section's cue (listening to what it detects) fades in or out over this time, and ends
    exactly on its target once within kCueSnap of it. */
constexpr float kCueSeconds = 0.1f;
constexpr float kCueSnap = 0.001f;

/** The meter values' floor in a dB read (-200 dB). */
constexpr float kMeterFloor = 1e-10f;

/** 20 log10 of the meter value (floored), then the value moves 4 % of the way towards 1. */
inline float readRelaxingDb(float& meterValue) noexcept
{
    const float db = 20.0f * std::log10(std::max(meterValue, kMeterFloor));
    meterValue += (1.0f - meterValue) * 0.04f;
    return db;
}
} // namespace sillan_detector
