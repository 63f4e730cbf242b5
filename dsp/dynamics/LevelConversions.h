#pragma once

#include <cmath>

// Level values are linear; readings in dB floor at -10000 below 1e-4.
constexpr float kSilentLevelDb = -10000.0f;

/** 20 log10(level), or -10000 below 1e-4. */
inline float levelToDb(float level) noexcept
{
    return level < 1e-4f ? kSilentLevelDb : 20.0f * std::log10(level);
}

/** The dB reading of a peak that restarts after every read: returns
    levelToDb (the logarithm in double precision) and sets the level to 0. */
inline float levelToDbAndClear(float& level) noexcept
{
    const float reading =
        level < 1e-4f ? kSilentLevelDb : 20.0f * static_cast<float>(std::log10(static_cast<double>(level)));
    level = 0.0f;
    return reading;
}

/** The per-sample coefficient of a level follower with time constant
    `seconds`: 1 - 2.7185^(-1 / (seconds * rate)). The base 2.7185 (not e) is
    part of the calibrated ballistics. */
inline float followerCoefficient(float seconds, float rate) noexcept
{
    return 1.0f - std::pow(2.7185f, -1.0f / (seconds * rate));
}
