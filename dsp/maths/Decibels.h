#pragma once

#include <cmath>
#include <type_traits>

/** The linear gain of a level in dB, 10^(gainDb / 20), in the precision of
    its argument. */
template <typename T> inline T decibelsToGain(T gainDb) noexcept
{
    static_assert(std::is_floating_point_v<T>, "decibelsToGain takes a float or a double");
    return std::pow(T(10), gainDb / T(20));
}
