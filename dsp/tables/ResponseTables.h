#pragma once

#include <array>

// Grid axes and value tables of the biquad response corrections. The values
// are fitted by tools/response_tables and compiled from the generated source;
// the axes are fixed here and shared with the generator.

namespace response_tables
{

template <int N> constexpr std::array<double, N> makeAxis(double first, double step)
{
    std::array<double, N> axis{};
    for (int i = 0; i < N; ++i)
        axis[i] = first + i * step;
    return axis;
}

// u: frequency coordinate; v: damping; z: zero damping; g: zero gain in dB.
inline constexpr auto uFine = makeAxis<51>(0.0, 0.02);
inline constexpr auto uCoarse = makeAxis<26>(0.0, 0.04);
inline constexpr auto vHighpass = makeAxis<25>(0.0, 0.05);
inline constexpr auto vLowpass = makeAxis<31>(0.0, 0.05);
inline constexpr auto vCoarse = makeAxis<11>(0.0, 0.1);
inline constexpr auto gZero = makeAxis<25>(-24.0, 2.0);
inline constexpr auto zGeneral = makeAxis<13>(0.0, 0.1);
inline constexpr auto vGeneral = makeAxis<13>(0.0, 0.1);

inline constexpr int kHighpassSize = 51 * 25;
inline constexpr int kLowpassSize = 51 * 31;
inline constexpr int kBandpassSize = 26 * 11;
inline constexpr int kThreeAxisSize = 26 * 25 * 11;
inline constexpr int kGeneralSize = 26 * 25 * 13 * 13;

// Row-major, the first coordinate outermost. Table 0: natural-frequency factor;
// the high-pass table 1: damping factor; otherwise table 1: the new zero
// damping (the zero-damping factor for the general set) and table 2: the
// damping factor.
extern const double highpass[2][kHighpassSize];             // (u fine, v high-pass)
extern const double lowpass[3][kLowpassSize];               // (u fine, v low-pass)
extern const double bandpass[3][kBandpassSize];             // (u, v)
extern const double notch[3][kThreeAxisSize];               // (u, g, v)
extern const double linearPlusConstant[3][kThreeAxisSize];  // (u, g, v)
extern const double quadraticPlusLinear[3][kThreeAxisSize]; // (u, g, v)
extern const double general[3][kGeneralSize];               // (u, g, z, v)

} // namespace response_tables
